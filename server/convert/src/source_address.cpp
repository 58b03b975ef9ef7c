/*
 * Checks a caller's source_url against the configured storage base and returns either the parsed
 * address with its object's file name or the reason for refusal. The checks run in a fixed order:
 * length, absolute form, same scheme, host compared case-insensitively, effective port, no user
 * info or fragment, the signed-object path prefix, the parts after it, and a non-empty token query
 * item. The first failure decides the message.
 */
#include "source_address.h"

#include <QUrlQuery>

namespace tavrin::convert {

namespace {

int effectivePort(const QUrl &url) {
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

} // namespace

std::variant<SignedSource, QString> signedStorageSource(const QString &text, const QUrl &storageBase) {
    // The longest signed address the backend hands out is far shorter.
    if (text.isEmpty() || text.size() > 4096) {
        return QStringLiteral("source_url must be a signed storage address of this backend");
    }
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative()) {
        return QStringLiteral("source_url is not an absolute address");
    }
    if (url.scheme() != storageBase.scheme() ||
        url.host().compare(storageBase.host(), Qt::CaseInsensitive) != 0 ||
        effectivePort(url) != effectivePort(storageBase) || !url.userInfo().isEmpty() || url.hasFragment()) {
        return QStringLiteral("source_url must be an address of this backend's storage");
    }
    // Trailing slashes are dropped, so a base path of "/" or "/api/" yields
    // "/storage/v1/object/sign/" or "/api/storage/v1/object/sign/" with single slashes.
    QString prefix = storageBase.path(QUrl::FullyDecoded);
    while (prefix.endsWith(u'/')) {
        prefix.chop(1);
    }
    prefix += QLatin1String("/storage/v1/object/sign/");
    const QString path = url.path(QUrl::FullyDecoded);
    if (!path.startsWith(prefix)) {
        return QStringLiteral("source_url must be a signed storage address");
    }
    // Bucket, at least one folder-free object name, and no step out of the signed path.
    const QStringList parts = path.mid(prefix.size()).split(u'/');
    // The path is decoded before splitting, so "%2F" splits too and "b//x" gives an empty part
    // that is refused; "bucket/dir/a.pdf" gives three parts and the file name "a.pdf".
    if (parts.size() < 2 || parts.contains(QString()) || parts.contains(QStringLiteral(".")) ||
        parts.contains(QStringLiteral(".."))) {
        return QStringLiteral("source_url names no stored object");
    }
    const QUrlQuery query(url);
    if (query.queryItemValue(QStringLiteral("token")).isEmpty()) {
        return QStringLiteral("source_url carries no signature");
    }
    return SignedSource{url, parts.last()};
}

} // namespace tavrin::convert
