/*
 * Checks bucket ids and object keys against fixed character sets and maps a valid pair to a file
 * under the storage root, refusing any path that would not stay inside the bucket's folder.
 */
#include "storage/object_key.h"

#include <QDir>
#include <QRegularExpression>

namespace tavrin::server {

bool isValidObjectKey(const QString &key) {
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_/!\\-.*'() &$@=;:+,?]+$"));
    if (key.isEmpty() || key.size() > 1024 || !allowed.match(key).hasMatch())
        return false;
    for (const QString &segment : key.split(QLatin1Char('/'))) {
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            return false;
    }
    return true;
}

bool isValidBucketId(const QString &bucket) {
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_\\-.]{1,100}$"));
    return allowed.match(bucket).hasMatch() && bucket != QLatin1String(".") && bucket != QLatin1String("..");
}

std::optional<QString> objectFilePath(const QString &root, const QString &bucket, const QString &key) {
    if (!isValidBucketId(bucket) || !isValidObjectKey(key))
        return std::nullopt;
    const QString base = QDir::cleanPath(root);
    const QString path = QDir::cleanPath(base + QLatin1Char('/') + bucket + QLatin1Char('/') + key);
    // After cleanPath collapses separators and dot segments, the result must still start with
    // root/bucket/, a second check on top of the name rules.
    if (!path.startsWith(base + QLatin1Char('/') + bucket + QLatin1Char('/')))
        return std::nullopt;
    return path;
}

} // namespace tavrin::server
