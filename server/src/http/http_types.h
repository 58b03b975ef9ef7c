#pragma once

#include "db/query_canceller.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QIODevice>
#include <QString>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

namespace tavrin::server {

class SpooledBody;

using Json = nlohmann::ordered_json;

// A request copied out of the HTTP layer, so that it can be answered after the event loop
// has moved on.
struct HttpRequest {
    QByteArray method; // upper case
    QString path;      // percent-decoded
    QByteArray rawQuery;
    // Query items in order, '+' read as a space and %XX decoded (UTF-8).
    std::vector<std::pair<QString, QString>> query;
    // Header names in lower case; repeated headers keep every occurrence.
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // The body written to a file as it arrived, instead of `body`, for requests the server
    // spools (storage uploads). The file goes with the last copy of the request unless kept.
    std::shared_ptr<SpooledBody> bodyFile;
    QString peer;
    // Fires when the client goes away before its answer is ready.
    CancelHandle cancel = std::make_shared<QueryCanceller>();

    // The first value of a header, or empty.
    QByteArray header(const QByteArray &lowerName) const;
    // Every value of a header joined with ", " (how repeated list headers combine).
    QByteArray joinedHeader(const QByteArray &lowerName) const;
    bool hasHeader(const QByteArray &lowerName) const;
    std::optional<QString> queryValue(const QString &key) const;
};

struct HttpReply {
    int status = 200;
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // A body read from an open device as the client takes it (a stored file), instead of
    // `body`; bodyStreamSize bytes of it are sent.
    std::shared_ptr<QIODevice> bodyStream;
    qint64 bodyStreamSize = 0;

    void setHeader(const QByteArray &name, const QByteArray &value);
    QByteArray header(const QByteArray &name) const;
};

// Decodes %XX escapes (and '+' as a space when asked); malformed escapes stay as written.
QByteArray percentDecode(const QByteArray &in, bool plusAsSpace);
std::vector<std::pair<QString, QString>> parseQueryString(const QByteArray &raw);

HttpReply jsonReply(int status, const Json &body,
                    const QByteArray &contentType = QByteArrayLiteral("application/json; charset=utf-8"));
QByteArray toBytes(const Json &json);
QByteArray reasonPhrase(int status);

} // namespace tavrin::server
