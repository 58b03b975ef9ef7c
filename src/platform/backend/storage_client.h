#pragma once

// Files in storage buckets: upload (never overwriting unless asked), removal, and signed URLs
// that any plain GET can download without credentials.

#include "platform/backend/backend_errors.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <nlohmann/json.hpp>

namespace tavrin {

class BackendClient;

struct StorageObject {
    QString path;     // inside the bucket
    QString id;       // the object's id, may be empty
    QString fullPath; // "<bucket>/<path>"
};

class StorageClient {
public:
    explicit StorageClient(BackendClient &client);

    // Stores `data` at `path`; an existing object there is an error (StorageException with
    // isDuplicate()) unless `upsert`. `cacheControlSeconds` becomes "max-age=<n>".
    QCoro::Task<StorageObject> upload(QString bucket, QString path, QByteArray data, QString contentType,
                                      int cacheControlSeconds = 3600, bool upsert = false);
    // Removes the objects; the answer lists those actually removed (missing or forbidden paths
    // are simply absent).
    QCoro::Task<nlohmann::ordered_json> remove(QString bucket, QStringList paths);
    // An absolute URL that downloads the object for `expiresInSeconds` without credentials.
    QCoro::Task<QUrl> createSignedUrl(QString bucket, QString path, int expiresInSeconds);

private:
    BackendClient &m_client;
};

// The exception for an error answer of the storage service.
StorageException storageErrorFromResponse(int httpStatus, const QByteArray &body);

// "a//b/" -> "a/b": no leading, trailing or doubled slashes.
QString normalizeObjectPath(const QString &path);
// The object path as URL path segments, each percent-encoded, slashes kept.
QString encodeObjectPath(const QString &path);

} // namespace tavrin
