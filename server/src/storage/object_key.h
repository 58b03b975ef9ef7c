#pragma once

#include <QString>
#include <optional>

namespace tavrin::server {

// Whether an object key uses only the characters the hosted storage accepts and has no
// empty, "." or ".." segment. Such keys cannot name anything outside their bucket folder.
bool isValidObjectKey(const QString &key);
bool isValidBucketId(const QString &bucket);

// The file of an object under <root>/<bucket>/<key>, or nullopt when the names are invalid
// or the path would leave the root.
std::optional<QString> objectFilePath(const QString &root, const QString &bucket, const QString &key);

} // namespace tavrin::server
