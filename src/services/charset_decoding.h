#pragma once

// Turning the bytes of a fetched page into text: the charset comes from the content-type
// header or, failing that, from the first 2048 bytes of the page itself.

#include <QByteArrayView>
#include <QString>

namespace tavrin {

// The charset named by `contentType` (the header's value, empty when absent) or by the start of
// `body`, lower-cased; empty when neither names one.
QString declaredCharset(QByteArrayView contentType, QByteArrayView body);

// windows-1251 → lossy decoding from windows-1251; other "utf" charsets and none → UTF-8 with
// U+FFFD for malformed sequences; anything else → strict UTF-8, or Latin-1 when that fails.
QString decodeResponseBody(QByteArrayView contentType, QByteArrayView body);

// One UTF-16 code unit per byte, after Windows code page 1251 (its undefined 0x98 → U+FFFD).
QString decodeWindows1251(QByteArrayView bytes);

} // namespace tavrin
