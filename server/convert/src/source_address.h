#pragma once

// Which addresses the converter fetches for a caller: signed storage addresses of the backend it
// serves and nothing else, so the service cannot be turned into a fetcher of arbitrary pages or
// of hosts behind it.

#include <QString>
#include <QUrl>
#include <variant>

namespace tavrin::convert {

struct SignedSource {
    QUrl url;
    // The object's file name (the last part of its storage path), percent-decoded.
    QString fileName;
};

// A signed storage address under storageBase ("<base>/storage/v1/object/sign/<bucket>/<path>
// ?token=..."), or why the text is not one.
std::variant<SignedSource, QString> signedStorageSource(const QString &text, const QUrl &storageBase);

} // namespace tavrin::convert
