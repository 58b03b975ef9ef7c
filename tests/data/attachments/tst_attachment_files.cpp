// The rules of attached files as tables: extensions, MIME types, file kinds, icons, the storage
// path of a new object, the size message and the picker's dialog filter.

#include "data/attachments/attachment_files.h"
#include "platform/file_picker.h"
#include "support/run_to_end.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tavrin;
using namespace Qt::StringLiterals;

// FileKind has to be a registered metatype to be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(tavrin::FileKind)

namespace {

std::optional<QString> optionalMime(const QString &mime) {
    return mime == u"<none>" ? std::nullopt : std::optional<QString>(mime);
}

Attachment attachmentOf(const QString &name, const QString &mime) {
    Attachment attachment;
    attachment.name = name.toStdString();
    if (mime != u"<none>") {
        attachment.mime = mime.toStdString();
    }
    return attachment;
}

} // namespace

// Each *_data slot fills the table that QtTest then runs the slot of the same name over, once per
// row.
class TstAttachmentFiles : public QObject {
    Q_OBJECT

private slots:
    void extensions_data();
    void extensions();
    void mimeTypes_data();
    void mimeTypes();
    void kinds_data();
    void kinds();
    void images_data();
    void images();
    void icons_data();
    void icons();
    void storagePaths_data();
    void storagePaths();
    void twoUploadsGetTwoPaths();
    void sizeMessage_data();
    void sizeMessage();
    void pickerExtensionsInOrder();
    void dialogFilters();
    void pickedFileOnDisk();
    void dialogPickerAnswers();
};

void TstAttachmentFiles::extensions_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extension");
    // The extension is lower-cased and taken after the last full stop: "archive.tar.gz" gives
    // "gz", "notes." gives nothing, and ".bashrc" counts as having the extension "bashrc".
    QTest::addRow("plain") << u"book.pdf"_s << u"pdf"_s;
    QTest::addRow("capitals") << u"SCAN.PDF"_s << u"pdf"_s;
    QTest::addRow("two full stops: after the second") << u"archive.tar.gz"_s << u"gz"_s;
    QTest::addRow("no full stop") << u"README"_s << QString();
    QTest::addRow("ends with a full stop") << u"notes."_s << QString();
    QTest::addRow("only full stop first") << u".bashrc"_s << u"bashrc"_s;
    QTest::addRow("empty") << QString() << QString();
}

void TstAttachmentFiles::extensions() {
    QFETCH(QString, name);
    QFETCH(QString, extension);
    QCOMPARE(fileExtensionOf(name), extension);
    // Both functions agree on every row, so the upload path and the extension checks see the same
    // extension.
    QCOMPARE(extensionForUpload(name), extension);
}

void TstAttachmentFiles::mimeTypes_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mime");
    // The lookup ignores case ("Scan.PDF"); names with an unknown, missing or empty extension all
    // fall back to application/octet-stream.
    const QList<std::pair<QString, QString>> table = {
        {u"a.pdf"_s, u"application/pdf"_s},
        {u"a.epub"_s, u"application/epub+zip"_s},
        {u"a.png"_s, u"image/png"_s},
        {u"a.jpg"_s, u"image/jpeg"_s},
        {u"a.jpeg"_s, u"image/jpeg"_s},
        {u"a.gif"_s, u"image/gif"_s},
        {u"a.webp"_s, u"image/webp"_s},
        {u"a.doc"_s, u"application/msword"_s},
        {u"a.docx"_s, u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"_s},
        {u"a.txt"_s, u"text/plain"_s},
        {u"a.md"_s, u"text/markdown"_s},
        {u"a.bmp"_s, u"image/bmp"_s},
        {u"a.fb2"_s, u"application/x-fictionbook+xml"_s},
        {u"a.odt"_s, u"application/vnd.oasis.opendocument.text"_s},
        {u"a.rtf"_s, u"application/rtf"_s},
        {u"a.csv"_s, u"text/csv"_s},
        {u"a.json"_s, u"application/json"_s},
        {u"a.html"_s, u"text/html"_s},
        {u"a.zip"_s, u"application/zip"_s},
        {u"a.rar"_s, u"application/vnd.rar"_s},
        {u"Scan.PDF"_s, u"application/pdf"_s},
        {u"README"_s, u"application/octet-stream"_s},
        {u"a.heic"_s, u"application/octet-stream"_s},
        {u"a."_s, u"application/octet-stream"_s},
    };
    for (const auto &[name, mime] : table) {
        // Each row is named after its file name, so a failing row names the extension it tested.
        QTest::addRow("%s", qPrintable(name)) << name << mime;
    }
}

void TstAttachmentFiles::mimeTypes() {
    QFETCH(QString, name);
    QFETCH(QString, mime);
    QCOMPARE(mimeTypeForFileName(name), mime);
}

void TstAttachmentFiles::kinds_data() {
    QTest::addColumn<QString>("mime");
    QTest::addColumn<QString>("name");
    QTest::addColumn<FileKind>("kind");
    QTest::addRow("pdf by extension") << u"<none>"_s << u"a.pdf"_s << FileKind::Pdf;
    QTest::addRow("pdf by MIME, no extension") << u"application/pdf"_s << u"scan"_s << FileKind::Pdf;
    // The order of the rules matters: a PDF extension wins over an image MIME, and a JSON
    // extension wins over a text MIME.
    QTest::addRow("pdf wins over an image MIME") << u"image/png"_s << u"a.pdf"_s << FileKind::Pdf;
    QTest::addRow("heic picture") << u"image/heic"_s << u"a.heic"_s << FileKind::Image;
    QTest::addRow("image by extension") << u"<none>"_s << u"a.WEBP"_s << FileKind::Image;
    QTest::addRow("fb2") << u"application/x-fictionbook+xml"_s << u"a.fb2"_s << FileKind::Fb2;
    // FB2 is recognised by its extension only; the MIME type alone gives Unsupported.
    QTest::addRow("fb2 only by extension")
        << u"application/x-fictionbook+xml"_s << u"book"_s << FileKind::Unsupported;
    QTest::addRow("markdown by MIME") << u"text/markdown"_s << u"notes"_s << FileKind::Markdown;
    QTest::addRow("markdown by extension") << u"<none>"_s << u"a.md"_s << FileKind::Markdown;
    QTest::addRow("json before text") << u"text/plain"_s << u"a.json"_s << FileKind::Json;
    QTest::addRow("json by MIME") << u"application/json"_s << u"data"_s << FileKind::Json;
    QTest::addRow("csv") << u"text/csv"_s << u"a.csv"_s << FileKind::Csv;
    QTest::addRow("html is text") << u"text/html"_s << u"a.html"_s << FileKind::Text;
    // A ".log" name without MIME still counts as text, and so does a name with no extension when
    // the MIME is text/plain.
    QTest::addRow("log without MIME") << u"<none>"_s << u"server.log"_s << FileKind::Text;
    QTest::addRow("txt") << u"<none>"_s << u"a.txt"_s << FileKind::Text;
    QTest::addRow("epub") << u"application/epub+zip"_s << u"a.epub"_s << FileKind::Unsupported;
    QTest::addRow("docx") << u"<none>"_s << u"a.docx"_s << FileKind::Unsupported;
    QTest::addRow("zip") << u"application/zip"_s << u"a.zip"_s << FileKind::Unsupported;
    QTest::addRow("no extension, unknown MIME")
        << u"application/octet-stream"_s << u"README"_s << FileKind::Unsupported;
    QTest::addRow("no extension, text MIME") << u"text/plain"_s << u"README"_s << FileKind::Text;
    QTest::addRow("empty MIME as missing") << QString() << u"a.txt"_s << FileKind::Text;
}

void TstAttachmentFiles::kinds() {
    QFETCH(QString, mime);
    QFETCH(QString, name);
    QFETCH(FileKind, kind);
    QCOMPARE(fileKindOf(optionalMime(mime), name), kind);
    // On every row canOpenInApp is true exactly when the kind is not Unsupported.
    QCOMPARE(canOpenInApp(optionalMime(mime), name), kind != FileKind::Unsupported);
}

void TstAttachmentFiles::images_data() {
    QTest::addColumn<QString>("mime");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("image");
    QTest::addColumn<bool>("pdf");
    // An image is recognised by MIME ("image/heic") or by name regardless of case ("a.JPEG"), and
    // a PDF either way too.
    QTest::addRow("heic") << u"image/heic"_s << u"a.heic"_s << true << false;
    QTest::addRow("jpeg by name") << u"<none>"_s << u"a.JPEG"_s << true << false;
    QTest::addRow("pdf by MIME") << u"application/pdf"_s << u"a"_s << false << true;
    QTest::addRow("pdf by name") << u"<none>"_s << u"a.pdf"_s << false << true;
    QTest::addRow("text") << u"text/plain"_s << u"a.txt"_s << false << false;
}

void TstAttachmentFiles::images() {
    QFETCH(QString, mime);
    QFETCH(QString, name);
    QFETCH(bool, image);
    QFETCH(bool, pdf);
    QCOMPARE(isImageAttachment(attachmentOf(name, mime)), image);
    QCOMPARE(isPdfAttachment(attachmentOf(name, mime)), pdf);
}

void TstAttachmentFiles::icons_data() {
    QTest::addColumn<QString>("mime");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("icon");
    QTest::addRow("picture") << u"image/png"_s << u"a.png"_s << u"image"_s;
    QTest::addRow("pdf") << u"application/pdf"_s << u"a.pdf"_s << u"picture_as_pdf"_s;
    // Books and archives are recognised by name as well, regardless of case ("a.RAR").
    QTest::addRow("epub") << u"application/epub+zip"_s << u"a.epub"_s << u"menu_book"_s;
    QTest::addRow("fb2") << u"<none>"_s << u"a.fb2"_s << u"menu_book"_s;
    QTest::addRow("zip") << u"application/zip"_s << u"a.zip"_s << u"folder_zip"_s;
    QTest::addRow("rar") << u"<none>"_s << u"a.RAR"_s << u"folder_zip"_s;
    QTest::addRow("other") << u"text/plain"_s << u"a.txt"_s << u"insert_drive_file"_s;
    // The tile goes by the MIME type, not the name, for pictures and PDFs.
    QTest::addRow("pdf name without MIME") << u"<none>"_s << u"a.pdf"_s << u"insert_drive_file"_s;
}

void TstAttachmentFiles::icons() {
    QFETCH(QString, mime);
    QFETCH(QString, name);
    QFETCH(QString, icon);
    QCOMPARE(attachmentIcon(attachmentOf(name, mime)), icon);
}

void TstAttachmentFiles::storagePaths_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("suffix");
    // The suffix is the extension lower-cased with its full stop; a name without a usable
    // extension gets none.
    QTest::addRow("capital extension") << u"Report.PDF"_s << u".pdf"_s;
    QTest::addRow("no extension") << u"README"_s << QString();
    QTest::addRow("trailing full stop") << u"notes."_s << QString();
    // A name holding a path, a slash after its last full stop, a non-ASCII extension or a
    // 17-letter extension gives no suffix, so only the user folder and the generated name form the
    // path.
    QTest::addRow("path in the name") << u"../../etc/passwd"_s << QString();
    QTest::addRow("slash after the last full stop") << u"a.b/../../c"_s << QString();
    QTest::addRow("Cyrillic extension") << u"файл.док"_s << QString();
    QTest::addRow("overlong extension") << u"a.abcdefghijklmnopq"_s << QString();
}

void TstAttachmentFiles::storagePaths() {
    QFETCH(QString, name);
    QFETCH(QString, suffix);
    const QString user = u"8d0b7a3e-4c1f-4f63-9d0e-3b7e2a1c5f00"_s;
    const QString path = attachmentStoragePath(user, name);
    static const QRegularExpression shape(
        u"^8d0b7a3e-4c1f-4f63-9d0e-3b7e2a1c5f00/[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}(\\.[a-z0-9]+)?$"_s);
    QVERIFY2(shape.match(path).hasMatch(), qPrintable(path));
    QVERIFY(path.endsWith(suffix));
    // For "Report.PDF": 36 characters of user id, 1 slash, 36 of UUID and 4 of ".pdf" make 77.
    QCOMPARE(path.size(), user.size() + 1 + 36 + suffix.size());
}

void TstAttachmentFiles::twoUploadsGetTwoPaths() {
    // A fresh UUID per call gives the same file two different paths.
    QVERIFY(attachmentStoragePath(u"u"_s, u"a.pdf"_s) != attachmentStoragePath(u"u"_s, u"a.pdf"_s));
}

void TstAttachmentFiles::sizeMessage_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("message");
    // 26,214,401 bytes is one byte over 25 MiB; shown with one decimal in MiB, both sides read
    // 25.0.
    QTest::addRow("one byte over") << qint64(26'214'401)
                                   << u"Файл слишком большой: 25.0 МБ. Максимум — 25.0 МБ."_s;
    QTest::addRow("several gigabytes")
        << qint64(5) * 1024 * 1024 * 1024 << u"Файл слишком большой: 5120.0 МБ. Максимум — 25.0 МБ."_s;
}

void TstAttachmentFiles::sizeMessage() {
    QFETCH(qint64, size);
    QFETCH(QString, message);
    QCOMPARE(fileTooLargeMessage(size), message);
    // The limit is 25 × 1024 × 1024 bytes.
    QCOMPARE(kMaxAttachmentBytes, qint64(26'214'400));
}

void TstAttachmentFiles::pickerExtensionsInOrder() {
    // The picker offers the extensions in this fixed order.
    QCOMPARE(pickerExtensions().join(u' '),
             u"pdf epub fb2 png jpg jpeg gif webp bmp doc docx odt rtf txt md csv json html zip rar"_s);
}

void TstAttachmentFiles::dialogFilters() {
    // An empty filter adds no dialog filter; each extension appears in lower and upper case.
    QCOMPARE(dialogNameFilters(FileTypeFilter{}), QStringList());
    QCOMPARE(dialogNameFilters(FileTypeFilter{u"Книги"_s, {u"pdf"_s, u"fb2"_s}}),
             QStringList{u"Книги (*.pdf *.PDF *.fb2 *.FB2)"_s});
}

void TstAttachmentFiles::pickedFileOnDisk() {
    QTemporaryDir dir;
    QFile file(dir.filePath(u"Отчёт.PDF"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1234, 'x'));
    file.close();
    // The picked file keeps its name as on disk, case and Cyrillic included, and its size in
    // bytes.
    const std::optional<PickedFile> picked = pickedFileAt(QUrl::fromLocalFile(file.fileName()));
    QVERIFY(picked);
    QCOMPARE(picked->name, u"Отчёт.PDF"_s);
    QCOMPARE(picked->size, qint64(1234));
    // A directory, a missing file and an empty URL all give no picked file.
    QVERIFY(!pickedFileAt(QUrl::fromLocalFile(dir.path())));
    QVERIFY(!pickedFileAt(QUrl::fromLocalFile(dir.filePath(u"missing"_s))));
    QVERIFY(!pickedFileAt(QUrl()));
}

void TstAttachmentFiles::dialogPickerAnswers() {
    using tavrin::test::runToEnd;
    QTemporaryDir dir;
    QFile file(dir.filePath(u"a.txt"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("abc");
    file.close();

    // Without a view to show the dialog the pick ends at once.
    DialogFilePicker unseen;
    // With nothing connected to requested the task completes at once with a value holding no file.
    const auto alone = runToEnd(unseen.pickSingleFile(FileTypeFilter{}));
    QVERIFY(alone.value && !*alone.value);

    // A view that answers: accepted, cancelled, and a path that is not a file.
    DialogFilePicker picker;
    QUrl answer;
    QStringList filters;
    // The answer is sent on a later turn of the event loop, after the pick has started waiting; an
    // empty answer cancels.
    QObject::connect(&picker, &DialogFilePicker::requested, &picker, [&](const QStringList &nameFilters) {
        filters = nameFilters;
        QTimer::singleShot(0, &picker, [&] { answer.isEmpty() ? picker.cancel() : picker.accept(answer); });
    });
    answer = QUrl::fromLocalFile(file.fileName());
    const auto accepted = runToEnd(picker.pickSingleFile(FileTypeFilter{u"Текст"_s, {u"txt"_s}}));
    QVERIFY(accepted.value && *accepted.value);
    QCOMPARE((*accepted.value)->size, qint64(3));
    QCOMPARE(filters, QStringList{u"Текст (*.txt *.TXT)"_s});
    // Once answered the picker no longer waits, so the next pick can start.
    QVERIFY(!picker.waiting());
    answer = QUrl();
    const auto cancelled = runToEnd(picker.pickSingleFile(FileTypeFilter{}));
    QVERIFY(cancelled.value && !*cancelled.value);
    // A directory is accepted by the dialog but yields no file, as pickedFileAt does.
    answer = QUrl::fromLocalFile(dir.path());
    const auto folder = runToEnd(picker.pickSingleFile(FileTypeFilter{}));
    QVERIFY(folder.value && !*folder.value);

    // A picker that goes away while its dialog is open ends the pick as cancelled.
    auto leaving = std::make_unique<DialogFilePicker>();
    // The picker is destroyed from a timer while its pick is pending; the lambdas hold leaving by
    // reference, and the test checks the task still ends, with no file.
    QObject::connect(leaving.get(), &DialogFilePicker::requested, leaving.get(),
                     [&leaving] { QTimer::singleShot(0, [&leaving] { leaving.reset(); }); });
    const auto gone = runToEnd(leaving->pickSingleFile(FileTypeFilter{}));
    QVERIFY(gone.value && !*gone.value);
    QVERIFY(!leaving);
}

QTEST_GUILESS_MAIN(TstAttachmentFiles)
#include "tst_attachment_files.moc"
