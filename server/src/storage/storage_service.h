#pragma once

#include "config/server_config.h"
#include "db/pg_pool.h"
#include "http/api_gateway.h"

#include <QCoro/QCoroTask>

namespace tavrin::server {

struct StorageError {
    QByteArray statusCode; // the "real" status, carried in the body
    QByteArray code;
    QByteArray error;
    QString message;
};

HttpReply storageErrorReply(const StorageError &error);

// /storage/v1/object: files on disk under the data folder, their rows in storage.objects
// under row-level security, and signed URLs that need no headers.
class StorageService {
public:
    StorageService(const ServerConfig &config, const ApiGateway &gateway, PgPool &pool);

    QCoro::Task<HttpReply> handle(HttpRequest request, QString subPath);
    // The refusal of a request whose token does not verify, judged from its head alone.
    std::optional<HttpReply> checkCaller(const HttpRequest &request) const;
    // Where an upload's body is written as it arrives (next to the stored files, so that it
    // moves into place in one step); empty for requests whose bodies stay in memory.
    QString spoolFolder(const HttpRequest &request, const QString &subPath) const;

    struct Outcome {
        std::optional<StorageError> error;
        HttpReply reply;
        // A stored file sent as the reply's body, read as the client takes it.
        QString file;
    };

private:
    QCoro::Task<HttpReply> upload(HttpRequest request, QString bucket, QString key, bool upsert);
    QCoro::Task<HttpReply> download(HttpRequest request, QString bucket, QString key);
    QCoro::Task<HttpReply> sign(HttpRequest request, QString bucket, QString key);
    QCoro::Task<HttpReply> signedDownload(HttpRequest request, QString bucket, QString key);
    QCoro::Task<HttpReply> publicDownload(HttpRequest request, QString bucket, QString key);
    QCoro::Task<HttpReply> removeMany(HttpRequest request, QString bucket);
    QCoro::Task<HttpReply> removeOne(HttpRequest request, QString bucket, QString key);
    QCoro::Task<HttpReply> run(std::function<Outcome(PgConnection &)> job, CancelHandle cancel = {});

    std::variant<RequestContext, StorageError> callerContext(const HttpRequest &request) const;

    QString m_root;
    QString m_spoolFolder;
    qint64 m_sizeLimit;
    qint64 m_signedUrlMaxLifetime;
    const ApiGateway &m_gateway;
    PgPool &m_pool;
};

} // namespace tavrin::server
