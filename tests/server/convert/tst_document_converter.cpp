// The document converter itself, without the service around it: the time limit (the whole
// process group is stopped), the cap on what it writes, the page limit, clean-up of its working
// folders, and the sandbox that keeps a document's links to local files from reaching them.
#include "convert_fixtures.h"
#include "document_converter.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPdfDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <csignal>

using namespace Qt::StringLiterals;
using namespace tavrin;
using tavrin::test::fixture;

class TstDocumentConverter : public QObject {
    Q_OBJECT

private slots:
    // The pdftotext tool is swapped for a script that outlives the 1-second limit; the converter
    // must answer 504 well before 20 seconds and leave neither the tool nor files behind.
    void stopsAToolAtTheTimeLimit() {
        QTemporaryDir tools;
        QVERIFY(
            QFile::copy(QStringLiteral(TAVRIN_CONVERT_TEST_DATA "/slow-tool.sh"), tools.filePath(u"slow"_s)));
        // Owner read and execute only, enough for the runner to start it.
        QFile::setPermissions(tools.filePath(u"slow"_s), QFile::ReadOwner | QFile::ExeOwner);
        QTemporaryDir work;
        convert::Tools slow;
        slow.pdftotext = tools.filePath(u"slow"_s);
        convert::ConverterLimits limits;
        limits.time = std::chrono::seconds(1);
        const convert::DocumentConverter converter(slow, limits, convert::ToolRunner::Isolation::None,
                                                   work.path());
        QElapsedTimer clock;
        clock.start();
        // PDF to text is the conversion that runs pdftotext, so it reaches the slow script.
        const convert::Converted result =
            converter.convert(fixture(u"sample.pdf"_s), convert::SourceKind::Pdf, convert::Target::Txt);
        QCOMPARE(result.status, 504);
        QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
        // The script's process id, read from the file beside it in the tools folder.
        QFile pidFile(tools.filePath(u"slow-tool.pid"_s));
        QVERIFY(pidFile.open(QIODevice::ReadOnly));
        const pid_t pid = pid_t(pidFile.readAll().trimmed().toInt());
        QVERIFY(pid > 0);
        // Signal 0 only checks that the process exists; the check is retried until it fails, that
        // is until the process is gone.
        QTRY_VERIFY(::kill(pid, 0) != 0);
        // Hidden entries are listed too, so no leftover working folder of any kind escapes the
        // check.
        QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
    }

    // The same limits are checked under each of the three isolation levels.
    void capsTheResultAndCleansUp_data() {
        using Isolation = convert::ToolRunner::Isolation;
        QTest::addColumn<Isolation>("isolation");
        QTest::addRow("no isolation") << Isolation::None;
        QTest::addRow("no network") << Isolation::Network;
        QTest::addRow("sandbox") << Isolation::Sandbox;
    }
    void capsTheResultAndCleansUp() {
        QFETCH(convert::ToolRunner::Isolation, isolation);
        QTemporaryDir work;
        convert::ConverterLimits limits;
        // 20 bytes is less than the sample's text, so the text conversion must be refused.
        limits.maxOutputBytes = 20;
        const convert::DocumentConverter tight({}, limits, isolation, work.path());
        const convert::Converted capped =
            tight.convert(fixture(u"sample.pdf"_s), convert::SourceKind::Pdf, convert::Target::Txt);
        QCOMPARE(capped.status, 413);
        // A refused result carries no partial output.
        QVERIFY(capped.body.isEmpty());
        limits.maxOutputBytes = 1024 * 1024;
        // The sample has two pages, so a limit of one page must refuse rendering it to PNG.
        limits.maxPages = 1;
        const convert::DocumentConverter fewPages({}, limits, isolation, work.path());
        QCOMPARE(
            fewPages.convert(fixture(u"sample.pdf"_s), convert::SourceKind::Pdf, convert::Target::Png).status,
            413);
        // Bytes that are not a PDF answer 400.
        QCOMPARE(fewPages.convert("not a pdf", convert::SourceKind::Pdf, convert::Target::Txt).status, 400);
        // Under the same one-page limit the text conversion still succeeds.
        QCOMPARE(
            fewPages.convert(fixture(u"sample.pdf"_s), convert::SourceKind::Pdf, convert::Target::Txt).status,
            200);
        // All converters shared one working folder, and each run must have emptied it again.
        QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
    }

    // A document that links to files of the machine it is converted on: in the sandbox the
    // converter sees none of them (here a picture outside the system folders).
    void linkedLocalFilesStayOutside() {
        // A 40 by 40 red picture in a temporary folder that is not a system folder.
        QTemporaryDir secrets;
        QImage secret(40, 40, QImage::Format_RGB32);
        secret.fill(Qt::red);
        QVERIFY(secret.save(secrets.filePath(u"secret.png"_s)));
        // The page's only picture links to that file by a file URL.
        const QByteArray page = "<html><body><p>Проверка конвертации</p><img src=\"" +
                                QUrl::fromLocalFile(secrets.filePath(u"secret.png"_s)).toEncoded() +
                                "\"></body></html>";
        QTemporaryDir work;
        // The test needs the sandbox to be available on this machine, and fails otherwise.
        QVERIFY(convert::ToolRunner::strongestIsolation() == convert::ToolRunner::Isolation::Sandbox);
        for (const auto isolation :
             {convert::ToolRunner::Isolation::None, convert::ToolRunner::Isolation::Sandbox}) {
            const convert::DocumentConverter converter({}, {}, isolation, work.path());
            const convert::Converted pdf =
                converter.convert(page, convert::SourceKind::Html, convert::Target::Pdf);
            QCOMPARE(pdf.status, 200);
            QBuffer buffer;
            buffer.setData(pdf.body);
            buffer.open(QIODevice::ReadOnly);
            QPdfDocument document;
            document.load(&buffer);
            QCOMPARE(document.pageCount(), 1);
            // The page rendered at 600 by 800 pixels, a fixed size to scan.
            const QImage rendered = document.render(0, QSize(600, 800));
            // Without the sandbox the picture is there (the check sees it), with it it is not.
            bool red = false;
            // Every second row and column is checked, and the scan stops at the first pixel of
            // exactly the picture's red.
            for (int y = 0; y < rendered.height() && !red; y += 2) {
                for (int x = 0; x < rendered.width() && !red; x += 2) {
                    red = rendered.pixelColor(x, y) == QColor(Qt::red);
                }
            }
            // Red must show without isolation and be absent inside the sandbox.
            QCOMPARE(red, isolation == convert::ToolRunner::Isolation::None);
        }
    }
};

QTEST_MAIN(TstDocumentConverter)
#include "tst_document_converter.moc"
