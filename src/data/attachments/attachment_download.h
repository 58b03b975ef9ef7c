#pragma once

// A plain GET of a signed storage address, bounded in time and size, that stops when the object
// it is done for goes away (a viewer closed before its file arrived).

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QUrl>
#include <chrono>

namespace tavrin {

struct DownloadLimits {
    std::chrono::milliseconds deadline{std::chrono::minutes(5)};
    // Twice the largest attachment: room for converted files, none for a runaway answer.
    qint64 maxBytes = qint64(50) * 1024 * 1024;
};

struct DownloadResult {
    int status = 0;
    QByteArray body; // only for status 200
};

// Throws NetworkException for a transport failure, the deadline or an answer over the cap, and
// DownloadCancelled when `stopWith` was given and is destroyed meanwhile.
QCoro::Task<DownloadResult> downloadSignedUrl(QUrl url, DownloadLimits limits,
                                              QPointer<QObject> stopWith = {});

class DownloadCancelled : public std::runtime_error {
public:
    DownloadCancelled()
        : std::runtime_error("The download was stopped") {}
};

} // namespace tavrin
