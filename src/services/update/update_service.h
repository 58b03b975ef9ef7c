#pragma once

// Talks to the update host: reads its manifest and downloads the installer it offers. Stateless
// but for the configuration; the network manager is the caller's and must outlive every call.

#include "services/update/update_config.h"
#include "services/update/update_manifest.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

class QNetworkAccessManager;
class QNetworkReply;

namespace tavrin {

// A download that failed; what() says why (for the log, never shown as it is).
class UpdateDownloadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Lets the user stop a running download; the download then fails and leaves no file behind.
class UpdateDownloadControl {
public:
    void cancel();
    bool cancelled() const noexcept { return m_cancelled; }
    void attach(QNetworkReply *reply);

private:
    bool m_cancelled = false;
    QPointer<QNetworkReply> m_reply;
};

struct UpdateServiceOptions {
    std::chrono::milliseconds manifestDeadline{std::chrono::seconds(10)};
    // A download that receives nothing for this long is given up.
    std::chrono::milliseconds downloadInactivity{std::chrono::seconds(60)};
    // Where installers are saved: the application cache folder unless told.
    QString cacheFolder;
    bool windows =
#ifdef Q_OS_WIN
        true;
#else
        false;
#endif
};

class UpdateService {
public:
    UpdateService(QNetworkAccessManager *network, UpdateConfig config, UpdateServiceOptions options = {});

    // Never throws: any failure is UpdateCheckStatus::Error.
    QCoro::Task<UpdateCheckResult> checkForUpdate();

    // Saves the installer and returns its path; `progress` gets fractions between 0 and 1 when the
    // size is known. Throws UpdateDownloadError; a failed or cancelled download leaves no file.
    QCoro::Task<QString> downloadInstaller(UpdateInfo info, std::function<void(double)> progress,
                                           std::shared_ptr<UpdateDownloadControl> control = {});

    // The installer's file name: "tavrin-setup.exe" on Windows, else the address's own file name
    // when it is a plain one.
    QString installerFileName(const QUrl &url) const;

private:
    QNetworkAccessManager *m_network;
    UpdateConfig m_config;
    UpdateServiceOptions m_options;
};

} // namespace tavrin
