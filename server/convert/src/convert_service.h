#pragma once

// The local document converter: POST /convert with its own bearer credential (not the AI
// service's) and a JSON body {"source_url": <signed storage address>, "to": "pdf"|"txt"|"png"}.
// It fetches the source itself, only from signed storage addresses of the backend it serves,
// converts it on a worker thread and answers with the converted file (a ZIP of page images for
// "png"). Failures answer a JSON {"error": ...} with 400 (bad request, foreign address, a
// conversion not offered), 401, 413 (source or result too large), 422 (a document the tools
// cannot read), 502 (storage unreachable), 503 (too many waiting), 504 (time limit).

#include "document_converter.h"
#include "http/http_types.h"

#include <QNetworkAccessManager>
#include <QString>
#include <QThreadPool>
#include <QUrl>
#include <atomic>
#include <qcoro/qcorotask.h>
#include <variant>

namespace tavrin::convert {

struct ConvertServiceSettings {
    QString token;    // the bearer credential requests must carry; never logged
    QUrl storageBase; // the backend whose signed storage addresses are fetched
    qint64 maxInputBytes = 25 * 1024 * 1024;
    std::chrono::seconds fetchTime{60};
    int workers = 2;     // conversions at once
    int maxWaiting = 16; // conversions queued behind them before 503
};

class ConvertService {
public:
    ConvertService(ConvertServiceSettings settings, const DocumentConverter &converter);

    std::variant<server::HttpReply, qint64> checkHead(const server::HttpRequest &request) const;
    QCoro::Task<server::HttpReply> handle(server::HttpRequest request);

private:
    struct Fetched {
        QByteArray bytes;
        int status = 200; // else the failure's status, with its message
        std::string error;
    };
    QCoro::Task<Fetched> fetch(QUrl url);

    ConvertServiceSettings m_settings;
    const DocumentConverter &m_converter;
    QNetworkAccessManager m_network;
    QThreadPool m_workers;
    std::atomic<int> m_running{0};
};

} // namespace tavrin::convert
