/*
 * Decodes a picture with Qt and re-encodes it as PNG, JPEG or BMP through QImageWriter, or as GIF
 * through giflib. The GIF path converts to ARGB32 and decides once whether any pixel needs a
 * transparent index. It tries exactPalette and falls back to reducedPalette only when the picture
 * has too many distinct colours. Both produce an IndexedImage, which writeGif streams into a
 * QByteArray through the writeToBytes callback. convertImageInBackground runs convertImageLocally
 * on a QtConcurrent worker and turns a returned message back into a ConversionException.
 */
#include "services/conversion/image_conversion.h"

#include <QBuffer>
#include <QCoro/QCoroFuture>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>
#include <gif_lib.h>
#include <memory>
#include <unordered_map>
#include <variant>
#include <vector>

namespace tavrin {

namespace {

// A GIF stores its width and height in 16 bits, so no side may exceed this.
constexpr int kGifMaxSide = 65535;
constexpr int kGifMaxColours = 256;
// A pixel at least this opaque is drawn; a more transparent one becomes the transparent colour.
constexpr int kGifOpaqueFrom = 128;

QString unreadableImageMessage() {
    return QStringLiteral("Не удалось прочитать изображение");
}

// Writes into an in-memory buffer. A codec failure throws with Qt's error text rather than
// returning empty bytes.
QByteArray encodeWithQt(const QImage &image, const char *format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image)) {
        throw ConversionException(QStringLiteral("Не удалось записать изображение: ") + writer.errorString());
    }
    return bytes;
}

// Indices into a palette of at most 256 colours, and the palette.
struct IndexedImage {
    std::vector<GifByteType> indices;
    std::vector<GifColorType> palette;
    // This is -1 when there is no transparent index; otherwise it is the palette slot that
    // writeGif marks as transparent.
    int transparentIndex = -1;
};

// The exact colours when there are few enough of them; none when there are more.
std::optional<IndexedImage> exactPalette(const QImage &argb, bool transparent) {
    // One slot is kept back for transparency: a picture with transparency may have 255 opaque
    // colours, and one without may have 256.
    const int limit = kGifMaxColours - (transparent ? 1 : 0);
    IndexedImage indexed;
    indexed.indices.reserve(std::size_t(argb.width()) * std::size_t(argb.height()));
    std::unordered_map<QRgb, GifByteType> seen;
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            // Alpha below 128 counts as transparent. The placeholder index is overwritten below,
            // once the real palette size is known.
            if (transparent && qAlpha(line[x]) < kGifOpaqueFrom) {
                indexed.indices.push_back(GifByteType(limit)); // the transparent index, set below
                continue;
            }
            // Alpha is dropped, so colours that differ only in opacity share one palette entry.
            const QRgb colour = qRgb(qRed(line[x]), qGreen(line[x]), qBlue(line[x]));
            auto found = seen.find(colour);
            if (found == seen.end()) {
                // A new colour with the palette already full means the picture needs reduction;
                // e.g. with transparency, the 256th distinct opaque colour returns nullopt.
                if (int(seen.size()) == limit) {
                    return std::nullopt;
                }
                found = seen.emplace(colour, GifByteType(seen.size())).first;
                indexed.palette.push_back(GifColorType{GifByteType(qRed(colour)), GifByteType(qGreen(colour)),
                                                       GifByteType(qBlue(colour))});
            }
            indexed.indices.push_back(found->second);
        }
    }
    if (transparent) {
        // The transparent index follows the colours actually used.
        indexed.transparentIndex = int(indexed.palette.size());
        for (int y = 0, i = 0; y < argb.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
            for (int x = 0; x < argb.width(); ++x, ++i) {
                if (qAlpha(line[x]) < kGifOpaqueFrom) {
                    indexed.indices[std::size_t(i)] = GifByteType(indexed.transparentIndex);
                }
            }
        }
        indexed.palette.push_back(GifColorType{0, 0, 0});
    }
    return indexed;
}

// A palette found by giflib's median cut, for pictures with more colours than a GIF holds.
std::optional<IndexedImage> reducedPalette(const QImage &argb, bool transparent) {
    // giflib's quantizer takes the three channels as separate planes, one byte per pixel in row
    // order.
    const std::size_t count = std::size_t(argb.width()) * std::size_t(argb.height());
    std::vector<GifByteType> red(count), green(count), blue(count);
    for (int y = 0, i = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x, ++i) {
            red[std::size_t(i)] = GifByteType(qRed(line[x]));
            green[std::size_t(i)] = GifByteType(qGreen(line[x]));
            blue[std::size_t(i)] = GifByteType(qBlue(line[x]));
        }
    }
    IndexedImage indexed;
    indexed.indices.resize(count);
    // On input this is the most colours wanted; on output it is how many the quantizer used. One
    // is kept back for transparency, as in exactPalette.
    int size = kGifMaxColours - (transparent ? 1 : 0);
    // Room for a full 256-entry palette for the quantizer to write into, before it is cut to the
    // used size.
    std::vector<GifColorType> palette(kGifMaxColours);
    if (GifQuantizeBuffer(unsigned(argb.width()), unsigned(argb.height()), &size, red.data(), green.data(),
                          blue.data(), indexed.indices.data(), palette.data()) != GIF_OK) {
        return std::nullopt;
    }
    palette.resize(std::size_t(size));
    indexed.palette = std::move(palette);
    if (transparent) {
        // Transparent pixels were quantized like the rest; their indices are now replaced by the
        // extra slot after the used colours.
        indexed.transparentIndex = size;
        indexed.palette.push_back(GifColorType{0, 0, 0});
        for (int y = 0, i = 0; y < argb.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
            for (int x = 0; x < argb.width(); ++x, ++i) {
                if (qAlpha(line[x]) < kGifOpaqueFrom) {
                    indexed.indices[std::size_t(i)] = GifByteType(size);
                }
            }
        }
    }
    return indexed;
}

// Output callback for EGifOpen: gif->UserData is the QByteArray given there. Returning the full
// length reports that every byte was taken.
int writeToBytes(GifFileType *gif, const GifByteType *data, int length) {
    static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(data), length);
    return length;
}

struct GifCloser {
    void operator()(GifFileType *gif) const {
        int error = 0;
        EGifCloseFile(gif, &error);
    }
};
struct MapFreer {
    void operator()(ColorMapObject *map) const { GifFreeMapObject(map); }
};

// Returns empty bytes on any giflib failure. The unique_ptrs free the colour map and the writer on
// every early return.
QByteArray writeGif(const IndexedImage &indexed, int width, int height) {
    // giflib wants a palette whose size is a power of two.
    int bits = 1;
    // Finds the smallest power of two that holds the palette, at least 2: e.g. 3 colours give bits
    // 2 (4 slots) and 256 give bits 8. The extra slots are filled with black.
    while ((1 << bits) < int(indexed.palette.size())) {
        ++bits;
    }
    std::vector<GifColorType> colours(indexed.palette);
    colours.resize(std::size_t(1) << bits, GifColorType{0, 0, 0});
    const std::unique_ptr<ColorMapObject, MapFreer> map(
        GifMakeMapObject(int(colours.size()), colours.data()));
    if (!map) {
        return {};
    }
    QByteArray bytes;
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(EGifOpen(&bytes, writeToBytes, &error));
    if (!gif) {
        return {};
    }
    // true selects the GIF89a header, which the transparency extension below needs.
    EGifSetGifVersion(gif.get(), true);
    if (EGifPutScreenDesc(gif.get(), width, height, bits, 0, map.get()) != GIF_OK) {
        return {};
    }
    if (indexed.transparentIndex >= 0) {
        // The graphic control block carries only the transparent index, with no delay and no
        // disposal mode.
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSAL_UNSPECIFIED;
        control.UserInputFlag = false;
        control.DelayTime = 0;
        control.TransparentColor = indexed.transparentIndex;
        GifByteType extension[4];
        const std::size_t length = EGifGCBToExtension(&control, extension);
        if (EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, int(length), extension) != GIF_OK) {
            return {};
        }
    }
    if (EGifPutImageDesc(gif.get(), 0, 0, width, height, false, nullptr) != GIF_OK) {
        return {};
    }
    // Each row is copied out of the flat index buffer at offset y × width and written as one line.
    std::vector<GifByteType> line(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        std::copy_n(indexed.indices.begin() + std::ptrdiff_t(y) * width, width, line.begin());
        if (EGifPutLine(gif.get(), line.data(), width) != GIF_OK) {
            return {};
        }
    }
    // The writer is released from the unique_ptr first so GifCloser does not close it a second
    // time. Closing writes the last data into bytes, so its result is checked.
    GifFileType *closing = gif.release();
    if (EGifCloseFile(closing, &error) != GIF_OK) {
        return {};
    }
    return bytes;
}

} // namespace

QImage decodeImage(const QByteArray &bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Pictures may say they are rotated; they are shown and converted the way they are seen.
    reader.setAutoTransform(true);
    // The size comes from the header before any pixel is decoded: e.g. 8192 × 8192 passes and 8193
    // × 8192 is refused. An invalid or unknown size is not checked here.
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > kMaxImagePixels) {
        return {};
    }
    return reader.read();
}

QByteArray encodeGif(const QImage &image) {
    if (image.isNull() || image.width() > kGifMaxSide || image.height() > kGifMaxSide) {
        return {};
    }
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    bool transparent = false;
    // The scan stops at the first pixel below the opacity threshold. An image whose pixels are all
    // opaque enough gets no transparent index.
    if (argb.hasAlphaChannel()) {
        for (int y = 0; y < argb.height() && !transparent; ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
            for (int x = 0; x < argb.width(); ++x) {
                if (qAlpha(line[x]) < kGifOpaqueFrom) {
                    transparent = true;
                    break;
                }
            }
        }
    }
    std::optional<IndexedImage> indexed = exactPalette(argb, transparent);
    if (!indexed) {
        indexed = reducedPalette(argb, transparent);
    }
    return indexed ? writeGif(*indexed, argb.width(), argb.height()) : QByteArray();
}

ConversionResult convertImageLocally(const QByteArray &bytes, const QString &target) {
    // The target is matched without regard to case. The returned extension is always lower case,
    // with jpeg written as jpg.
    const QString format = target.toLower();
    const bool known = format == QLatin1String("png") || format == QLatin1String("jpg") ||
                       format == QLatin1String("jpeg") || format == QLatin1String("gif") ||
                       format == QLatin1String("bmp");
    // Decoding comes before the format check, so bytes that are not a picture report unreadable
    // even when the target is also unknown.
    const QImage image = decodeImage(bytes);
    if (image.isNull()) {
        throw ConversionException(unreadableImageMessage());
    }
    if (!known) {
        throw ConversionException(QStringLiteral("Формат не поддерживается: ") + target);
    }
    if (format == QLatin1String("png")) {
        return {encodeWithQt(image, "png"), QStringLiteral("png"), QStringLiteral("image/png")};
    }
    if (format == QLatin1String("jpg") || format == QLatin1String("jpeg")) {
        // JPEG has no transparency: transparent parts become white, as on a page, not black.
        QImage flat = image;
        if (image.hasAlphaChannel()) {
            flat = QImage(image.size(), QImage::Format_RGB32);
            flat.fill(Qt::white);
            QPainter painter(&flat);
            painter.drawImage(0, 0, image);
        }
        return {encodeWithQt(flat, "jpeg"), QStringLiteral("jpg"), QStringLiteral("image/jpeg")};
    }
    if (format == QLatin1String("bmp")) {
        return {encodeWithQt(image, "bmp"), QStringLiteral("bmp"), QStringLiteral("image/bmp")};
    }
    QByteArray gif = encodeGif(image);
    if (gif.isEmpty()) {
        throw ConversionException(QStringLiteral("Не удалось записать изображение в GIF"));
    }
    return {std::move(gif), QStringLiteral("gif"), QStringLiteral("image/gif")};
}

QCoro::Task<ConversionResult> convertImageInBackground(QByteArray bytes, QString target) {
    // Exceptions do not cross QFuture: the message comes back as a value.
    using Outcome = std::variant<ConversionResult, QString>;
    QFuture<Outcome> future = QtConcurrent::run([bytes, target]() -> Outcome {
        try {
            return convertImageLocally(bytes, target);
        } catch (const ConversionException &error) {
            return error.message();
        } catch (const std::exception &) {
            return unreadableImageMessage();
        }
    });
    // Resumes when the worker finishes; a QString outcome is rethrown here as a
    // ConversionException.
    Outcome outcome = co_await future;
    if (auto *message = std::get_if<QString>(&outcome)) {
        throw ConversionException(*message);
    }
    ConversionResult result = std::move(std::get<ConversionResult>(outcome));
    co_return result;
}

} // namespace tavrin
