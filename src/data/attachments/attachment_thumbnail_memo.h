#pragma once

// What the attachment thumbnails fetch, each path at most once per run: the signed address of an
// image, and the bytes of a small PDF (empty when they could not be had). Thumbnails are silent,
// so neither ever fails: a failure is simply no address or no bytes.

#include "platform/state/future_provider.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace tavrin {

class BackendClient;

class ThumbnailUrlProvider : public FutureProvider<QUrl> {
public:
    ThumbnailUrlProvider(BackendClient &backend, QString path, QObject *parent = nullptr);
};

// Needs the signed address of the same path, from the address memo.
class ThumbnailBytesProvider : public FutureProvider<QByteArray> {
public:
    ThumbnailBytesProvider(ThumbnailUrlProvider &url, QObject *parent = nullptr);
};

} // namespace tavrin
