// Which conversions a file offers, what the result is called, and the re-encoding of pictures on
// this machine: every target decodes back to the same pixels where the format keeps them.
#include "content/core/conversion_options.h"
#include "services/conversion/image_conversion.h"
#include "support/run_to_end.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTest>
#include <QtEndian>

using namespace Qt::StringLiterals;
using namespace tavrin;

namespace {

// Builds a bare Attachment with a fixed id and the given name; mime stays unset when none is
// passed, so conversionOptionsFor has only the name's extension to go by, as in the "photo.JPG"
// row with an empty mime.
Attachment fileNamed(const QString &name, std::optional<std::string> mime = std::nullopt) {
    Attachment attachment;
    attachment.id = "a";
    attachment.name = name.toStdString();
    attachment.mime = std::move(mime);
    return attachment;
}

// Flattens the options into "label:target:local" or "label:target:service" parts joined by " | ",
// so a single compare checks order, labels, targets and where each runs; an empty vector gives an
// empty string, which is what the rows with no options expect.
QString describe(const std::vector<ConversionOption> &options) {
    QStringList parts;
    for (const ConversionOption &option : options) {
        parts << u"%1:%2:%3"_s.arg(option.label, option.target, option.local ? u"local"_s : u"service"_s);
    }
    return parts.join(u" | "_s);
}

// Encodes the image into memory in the named format; if the writer fails, the array stays empty,
// and the conversion then sees it as an unreadable picture.
QByteArray encoded(const QImage &image, const char *format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return bytes;
}

// Reads the bytes back into an image; when asked, the format is taken from the reader's own
// detection, so the test checks what the converted bytes really are, apart from the extension the
// conversion claims.
QImage decoded(const QByteArray &bytes, QByteArray *format = nullptr) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (format) {
        *format = reader.format();
    }
    return reader.read();
}

// A picture of a few flat colours and a gradient strip: 200 colours in all, so even a GIF keeps
// them exactly.
QImage fewColours(bool withTransparency) {
    // The top five rows get one colour per column, derived from x: x = 0 gives (0, 255, 0) and x =
    // 39 gives (234, 21, 163), since 39 * 37 = 1443 and 1443 % 256 = 163.
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(qRgb(250, 250, 250));
    for (int x = 0; x < 40; ++x) {
        for (int y = 0; y < 5; ++y) {
            image.setPixel(x, y, qRgb(x * 6, 255 - x * 6, (x * 37) % 256));
        }
    }
    QPainter painter(&image);
    painter.fillRect(QRect(5, 10, 10, 10), QColor(200, 30, 40));
    painter.fillRect(QRect(20, 10, 10, 10), QColor(20, 90, 200));
    painter.end();
    // The transparent block is set pixel by pixel after the painter has ended, so columns 30 to 39
    // of rows 20 to 29 hold exactly alpha 0; the JPEG test reads pixel (35, 25) inside it.
    if (withTransparency) {
        for (int x = 30; x < 40; ++x) {
            for (int y = 20; y < 30; ++y) {
                image.setPixel(x, y, qRgba(0, 0, 0, 0));
            }
        }
    }
    return image;
}

// Compares both images as ARGB32, so a picture that decodes as RGB32 or indexed still compares
// pixel for pixel; a difference in size fails at once.
bool samePixels(const QImage &a, const QImage &b) {
    if (a.size() != b.size()) {
        return false;
    }
    const QImage left = a.convertToFormat(QImage::Format_ARGB32);
    const QImage right = b.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < left.height(); ++y) {
        for (int x = 0; x < left.width(); ++x) {
            const QRgb l = left.pixel(x, y);
            const QRgb r = right.pixel(x, y);
            // Fully transparent pixels may carry any colour.
            if (qAlpha(l) == 0 && qAlpha(r) == 0) {
                continue;
            }
            // Any other difference, alpha included, fails, so the lossless rows need exact
            // equality.
            if (l != r) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

class TstConversion : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a name, a mime (empty means none), the expected options as describe writes
    // them, and whether the file counts as convertible; a picture is offered the four picture
    // formats locally, less its own format, whether that format is known from the mime or from the
    // extension in any case.
    void optionsBySource_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mime");
        QTest::addColumn<QString>("options");
        QTest::addColumn<bool>("convertible");
        const QString all = u"PNG:png:local | JPG:jpg:local | GIF:gif:local | BMP:bmp:local"_s;
        QTest::addRow("jpeg picture: no JPG") << u"photo.jpeg"_s << u"image/jpeg"_s
                                              << u"PNG:png:local | GIF:gif:local | BMP:bmp:local"_s << true;
        QTest::addRow("jpg picture: no JPG")
            << u"photo.JPG"_s << u""_s << u"PNG:png:local | GIF:gif:local | BMP:bmp:local"_s << true;
        QTest::addRow("png picture: no PNG")
            << u"scan.png"_s << u"image/png"_s << u"JPG:jpg:local | GIF:gif:local | BMP:bmp:local"_s << true;
        QTest::addRow("webp picture: all four") << u"a.webp"_s << u"image/webp"_s << all << true;
        // With no extension at all, the mime alone makes this a PNG picture, yet all four targets
        // are still offered, PNG included.
        QTest::addRow("picture by its type only") << u"без расширения"_s << u"image/png"_s << all << true;
        QTest::addRow("docx: PDF") << u"Отчёт.docx"_s << u""_s << u"PDF:pdf:service"_s << true;
        // Each listed extension gets a row named after it, such as "txt: PDF", with a one-word
        // file name and no mime.
        for (const QString &extension :
             {u"doc"_s, u"odt"_s, u"rtf"_s, u"txt"_s, u"csv"_s, u"html"_s, u"md"_s, u"epub"_s, u"fb2"_s}) {
            QTest::addRow("%s: PDF", qPrintable(extension))
                << (u"file."_s + extension) << u""_s << u"PDF:pdf:service"_s << true;
        }
        // The page-images option targets png although its label says ZIP; resultNames below shows
        // that the result is named as a zip.
        QTest::addRow("pdf: text and page images")
            << u"Книга.pdf"_s << u"application/pdf"_s
            << u"Текст (TXT):txt:service | Картинки страниц (ZIP):png:service"_s << true;
        QTest::addRow("zip: none") << u"archive.zip"_s << u"application/zip"_s << u""_s << false;
        QTest::addRow("json: none") << u"data.json"_s << u""_s << u""_s << false;
        QTest::addRow("no extension: none") << u"README"_s << u""_s << u""_s << false;
    }
    // canConvertAttachment is checked against the same rows, so it has to agree with whether
    // conversionOptionsFor returns any option.
    void optionsBySource() {
        QFETCH(QString, name);
        QFETCH(QString, mime);
        QFETCH(QString, options);
        QFETCH(bool, convertible);
        const Attachment attachment =
            fileNamed(name, mime.isEmpty() ? std::nullopt : std::optional<std::string>(mime.toStdString()));
        QCOMPARE(describe(conversionOptionsFor(attachment)), options);
        QCOMPARE(canConvertAttachment(attachment), convertible);
    }

    // convertedFileName takes the source name, the target and the extension of the result; a png
    // target adds the "_страницы" suffix even for a picture source, while other targets keep the
    // bare stem.
    void resultNames_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("name");
        QTest::addRow("picture to PNG keeps the page suffix")
            << u"photo.jpg"_s << u"png"_s << u"png"_s << u"photo_страницы.png"_s;
        QTest::addRow("picture to GIF has none") << u"photo.jpg"_s << u"gif"_s << u"gif"_s << u"photo.gif"_s;
        QTest::addRow("pdf page images are a zip")
            << u"Книга.pdf"_s << u"png"_s << u"zip"_s << u"Книга_страницы.zip"_s;
        QTest::addRow("pdf text") << u"Книга.pdf"_s << u"txt"_s << u"txt"_s << u"Книга.txt"_s;
        // Only the text after the last full stop is dropped: "v1.2.report.docx" becomes
        // "v1.2.report.pdf".
        QTest::addRow("only the last full stop")
            << u"v1.2.report.docx"_s << u"pdf"_s << u"pdf"_s << u"v1.2.report.pdf"_s;
        QTest::addRow("no full stop: the whole name")
            << u"README"_s << u"pdf"_s << u"pdf"_s << u"README.pdf"_s;
        // A trailing full stop leaves the stem "odd", so the result is "odd.pdf" and not
        // "odd..pdf".
        QTest::addRow("name ending in a full stop") << u"odd."_s << u"pdf"_s << u"pdf"_s << u"odd.pdf"_s;
    }
    void resultNames() {
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(QString, extension);
        QFETCH(QString, name);
        QCOMPARE(convertedFileName(source, target, extension), name);
    }

    // Rows: the format the source is encoded in, the target as asked, the extension and mime
    // expected, the format a reader detects in the result, whether the pixels must match exactly,
    // and whether the picture has its transparent block.
    void reencodesEachTarget_data() {
        QTest::addColumn<QByteArray>("sourceFormat");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("mime");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<bool>("lossless");
        QTest::addColumn<bool>("transparency");
        QTest::addRow("png to bmp") << QByteArray("png") << u"bmp"_s << u"bmp"_s << u"image/bmp"_s
                                    << QByteArray("bmp") << true << false;
        QTest::addRow("bmp to png") << QByteArray("bmp") << u"png"_s << u"png"_s << u"image/png"_s
                                    << QByteArray("png") << true << false;
        QTest::addRow("png with transparency to png") << QByteArray("png") << u"png"_s << u"png"_s
                                                      << u"image/png"_s << QByteArray("png") << true << true;
        QTest::addRow("png to gif") << QByteArray("png") << u"gif"_s << u"gif"_s << u"image/gif"_s
                                    << QByteArray("gif") << true << false;
        QTest::addRow("png with transparency to gif") << QByteArray("png") << u"gif"_s << u"gif"_s
                                                      << u"image/gif"_s << QByteArray("gif") << true << true;
        // JPEG is lossy, so this row checks only the format and the size, not the pixels.
        QTest::addRow("png to jpg") << QByteArray("png") << u"jpg"_s << u"jpg"_s << u"image/jpeg"_s
                                    << QByteArray("jpeg") << false << false;
        // Asking for "jpeg" yields the extension "jpg" and the mime image/jpeg, while the reader
        // names the format "jpeg".
        QTest::addRow("jpeg target reads as jpg") << QByteArray("png") << u"jpeg"_s << u"jpg"_s
                                                  << u"image/jpeg"_s << QByteArray("jpeg") << false << false;
    }
    // Encodes fewColours in the source format, converts it, and checks the claimed extension and
    // mime, then the detected format and the size; for the GIF row with transparency to pass, the
    // transparent block has to come out with alpha 0, because samePixels skips only pixels that
    // are transparent in both images.
    void reencodesEachTarget() {
        QFETCH(QByteArray, sourceFormat);
        QFETCH(QString, target);
        QFETCH(QString, extension);
        QFETCH(QString, mime);
        QFETCH(QByteArray, format);
        QFETCH(bool, lossless);
        QFETCH(bool, transparency);
        const QImage original = fewColours(transparency);
        const ConversionResult result =
            convertImageLocally(encoded(original, sourceFormat.constData()), target);
        QCOMPARE(result.extension, extension);
        QCOMPARE(result.mimeType, mime);
        QByteArray readFormat;
        const QImage back = decoded(result.bytes, &readFormat);
        QCOMPARE(readFormat, format);
        QCOMPARE(back.size(), original.size());
        if (lossless) {
            QVERIFY(samePixels(back, original));
        }
    }

    // More colours than a GIF holds: reduced to a palette, still the picture's size and close to
    // its colours.
    void manyColoursBecomeAPaletteGif() {
        // A 256 by 64 gradient: red follows x, green is y * 4 and blue is (x + y) % 256, which
        // gives far more colours than the 256 a GIF palette holds.
        QImage image(256, 64, QImage::Format_RGB32);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 256; ++x) {
                image.setPixel(x, y, qRgb(x, y * 4, (x + y) % 256));
            }
        }
        const ConversionResult result = convertImageLocally(encoded(image, "png"), u"gif"_s);
        const QImage back = decoded(result.bytes).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(back.size(), image.size());
        int worst = 0;
        // Samples every seventh row and every thirteenth column and keeps the largest difference
        // in any channel; the palette may be off by at most 48 in any of them.
        for (int y = 0; y < 64; y += 7) {
            for (int x = 0; x < 256; x += 13) {
                const QRgb a = image.pixel(x, y);
                const QRgb b = back.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
            }
        }
        QVERIFY2(worst <= 48, qPrintable(QString::number(worst)));
    }

    // JPEG keeps no transparency: a transparent corner comes out white, not black.
    void jpegFlattensTransparencyOntoWhite() {
        // Pixel (35, 25) lies inside the transparent block, so its flattened colour shows what the
        // transparency became.
        const ConversionResult result = convertImageLocally(encoded(fewColours(true), "png"), u"jpg"_s);
        const QRgb corner = decoded(result.bytes).pixel(35, 25);
        QVERIFY2(qRed(corner) > 240 && qGreen(corner) > 240 && qBlue(corner) > 240,
                 qPrintable(QString::number(corner, 16)));
    }

    // Each row holds the input bytes, the target, and the exact message the refusal must carry.
    void refusals_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("message");
        const QByteArray png = encoded(fewColours(false), "png");
        QTest::addRow("not a picture")
            << QByteArray("%PDF-1.4 not an image") << u"png"_s << u"Не удалось прочитать изображение"_s;
        QTest::addRow("nothing") << QByteArray() << u"gif"_s << u"Не удалось прочитать изображение"_s;
        QTest::addRow("a cut picture") << png.left(40) << u"bmp"_s << u"Не удалось прочитать изображение"_s;
        // A tiny file declaring a huge picture is refused before its pixels are allocated.
        QByteArray bomb = encoded(QImage(1, 1, QImage::Format_RGB32), "bmp");
        // Offsets 18 and 22 of a BMP file hold the info header's width and height, so the
        // one-pixel file now declares 9000 by 9000, that is 81 million pixels, while its data
        // still holds a single pixel.
        qToLittleEndian<qint32>(9000, bomb.data() + 18);
        qToLittleEndian<qint32>(9000, bomb.data() + 22);
        QTest::addRow("too many pixels") << bomb << u"png"_s << u"Не удалось прочитать изображение"_s;
        // Even a readable PNG is refused when the target is unknown, and the message names that
        // target.
        QTest::addRow("unknown target") << png << u"tiff"_s << u"Формат не поддерживается: tiff"_s;
    }
    // Each refusal is checked twice. The direct call has to throw ConversionException; if nothing
    // is thrown, caught stays empty and the compare fails. The background call has to give no
    // value and the same message as its error.
    void refusals() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, target);
        QFETCH(QString, message);
        QString caught;
        try {
            convertImageLocally(bytes, target);
        } catch (const ConversionException &error) {
            caught = error.message();
        }
        QCOMPARE(caught, message);
        // The worker gives the same refusal.
        const auto outcome = test::runToEnd(convertImageInBackground(bytes, target));
        QVERIFY(!outcome.value);
        QCOMPARE(QString::fromStdString(outcome.error), message);
    }

    // For every target, JPEG included, the background conversion has to produce exactly the bytes
    // of the direct call, so encoding the same input twice must give identical output.
    void workerGivesTheSameBytes() {
        const QByteArray png = encoded(fewColours(true), "png");
        for (const QString &target : {u"gif"_s, u"bmp"_s, u"jpg"_s}) {
            const auto outcome = test::runToEnd(convertImageInBackground(png, target));
            QVERIFY2(outcome.value, outcome.error.c_str());
            QCOMPARE(outcome.value->bytes, convertImageLocally(png, target).bytes);
        }
    }
};

QTEST_MAIN(TstConversion)
#include "tst_conversion.moc"
