#pragma once

// The one way out to the backend over HTTP: every request gets the API key, the client's name
// and a total deadline; transport failures come back as NetworkException with any credential
// cut out of the text.

#include "platform/backend/backend_config.h"
#include "platform/http/http_deadline.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QUrl>
#include <chrono>

class QNetworkAccessManager;

namespace tavrin {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

struct BackendCall {
    QByteArray method = QByteArrayLiteral("GET");
    QUrl url;
    HeaderList headers; // besides apikey and X-Client-Info, which are always added
    QByteArray body;
    std::chrono::milliseconds deadline{std::chrono::seconds(60)};
};

class BackendHttp {
public:
    // Answers above this size are refused rather than held in memory.
    static constexpr qint64 maxAnswerBytes = qint64(256) * 1024 * 1024;

    BackendHttp(QNetworkAccessManager *network, BackendConfig config);

    const BackendConfig &config() const noexcept { return m_config; }
    QNetworkAccessManager *network() const noexcept { return m_network; }

    // <base><servicePath>?<encodedQuery>; servicePath is already percent-encoded.
    QUrl url(const QString &servicePath, const QByteArray &encodedQuery = {}) const;

    // Any HTTP status comes back as a response. `secrets` (tokens the caller used) are
    // redacted from failure texts, as is the anon key. Parameters by value: the frame owns them.
    QCoro::Task<HttpResponse> send(BackendCall call, QStringList secrets = {}) const;

private:
    QNetworkAccessManager *m_network;
    BackendConfig m_config;
};

// "Bearer <token>"
QByteArray bearer(const QString &token);

} // namespace tavrin
