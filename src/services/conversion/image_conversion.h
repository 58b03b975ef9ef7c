#pragma once

// Re-encoding a picture on this machine: the bytes are decoded with whatever image format Qt
// knows and written as PNG, JPEG (the codec's default quality) or BMP through Qt, or as GIF
// through giflib, since Qt writes no GIF. A GIF keeps the exact colours of a picture with at most
// 256 of them (one of them fully transparent when the picture has transparency); a picture with
// more is reduced to a 256-colour palette.

#include "services/conversion/conversion_result.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QString>

namespace tavrin {

// A picture of at most this many pixels is decoded; a hostile file declaring more is refused
// before its pixels are allocated.
inline constexpr qint64 kMaxImagePixels = qint64(8192) * 8192;

// The picture in `bytes` (any format Qt reads, turned upright as it says); null when it is not
// one or is larger than kMaxImagePixels.
QImage decodeImage(const QByteArray &bytes);

// Throws ConversionException "Не удалось прочитать изображение" for bytes no codec decodes and
// "Формат не поддерживается: <target>" for a target other than png, jpg, jpeg, gif and bmp.
ConversionResult convertImageLocally(const QByteArray &bytes, const QString &target);

// The same work on a worker thread, so a large picture does not hold up the window; the result
// is the same bytes.
QCoro::Task<ConversionResult> convertImageInBackground(QByteArray bytes, QString target);

// A GIF of the image (palette reduction above); empty when giflib fails.
QByteArray encodeGif(const QImage &image);

} // namespace tavrin
