// Opening the reader: the time from the archived copy in hand to the first frame that shows it,
// and the memory it takes, on the largest of the real pages; the same for the FB2 view on a book
// of about 20 MB. Baselines measured in the same run: the page's extracted HTML, unreduced, in a
// bare rich-text TextEdit; the book read by a bare QXmlStreamReader pass.
//
// With --shots <folder> it saves the reader in light and dark on three real pages (900 and 360
// wide), an FB2 book and a JSON file instead; pictures are served from a loopback server.
//
// Usage (under a display, e.g. xvfb-run -a -s '-screen 0 1280x1000x24'):
//   bench_reader [--pages <folder of *.html.gz>] [--shots <folder>]

#include "app/app_scope.h"
#include "app/theme/theme_notifiers.h"
#include "bench_helpers.h"
#include "bench_quick.h"
#include "common/html/document.h"
#include "common/html/selector.h"
#include "content/core/fb2_book.h"
#include "content/core/fb2_document.h"
#include "content/core/reader_page_state.h"
#include "services/article_extraction.h"
#include "services/charset_decoding.h"
#include "support/loopback_http_server.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QXmlStreamReader>
#include <QtQml/qqmlextensionplugin.h>
#include <cstdio>
#include <functional>
#include <zlib.h>

Q_IMPORT_QML_PLUGIN(Tavrin_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_CommonPlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_DataPlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_AppCorePlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_ContentCorePlugin)
Q_IMPORT_QML_PLUGIN(Tavrin_ContentPlugin)

#ifndef TAVRIN_BENCH_PAGES_DIR
#define TAVRIN_BENCH_PAGES_DIR ""
#endif

using namespace tavrin;
using tavrin::bench::createView;
using tavrin::bench::findByName;
using tavrin::bench::residentMiB;
using tavrin::bench::waitUntil;

namespace {

struct Article {
    QString name;
    QString title;
    QString html;
};

// Reads the whole gzip file in 64 KiB chunks. If the file cannot be opened it returns an empty
// array. The loop stops when gzread returns zero or a negative value, so the bytes read up to that
// point are kept.
QByteArray gunzip(const QString &path) {
    QByteArray out;
    gzFile file = gzopen(QFile::encodeName(path).constData(), "rb");
    if (file == nullptr) {
        return out;
    }
    char buffer[1 << 16];
    int n = 0;
    while ((n = gzread(file, buffer, sizeof buffer)) > 0) {
        out.append(buffer, n);
    }
    gzclose(file);
    return out;
}

// Every page through the application's own extraction, as the card editor archives it.
std::vector<Article> extractPages(const QString &folder) {
    std::vector<Article> articles;
    const QDir dir(folder);
    for (const QString &name : dir.entryList({QStringLiteral("*.html.gz")}, QDir::Files, QDir::Name)) {
        const QString text = decodeResponseBody(QByteArray(), gunzip(dir.filePath(name)));
        html::Document document = html::Document::parse(text);
        const html::Node *titleNode = document.selectFirst(html::Selector::parse(u"title"));
        // A page without a title element is listed under its file name.
        const QString title = titleNode ? titleNode->text().simplified() : name;
        const QString html =
            extractArticleHtml(document, QUrl(QStringLiteral("https://example.com/article")));
        // Pages whose extraction yields no HTML are dropped, so the list can be shorter than the
        // folder's file list.
        if (!html.isEmpty()) {
            articles.push_back({name, title, html});
        }
    }
    return articles;
}

// Milliseconds until the window has drawn a frame after `change`, once `ready` holds.
qint64 timeToFrame(QQuickWindow *window, const std::function<void()> &change,
                   const std::function<bool()> &ready) {
    // The clock covers `change`, the wait for `ready` (up to 120 s) and then one more frame (up to
    // 10 s). The returned time is therefore the time until a frame drawn after the content was
    // ready.
    bool swapped = false;
    const auto connection =
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [&swapped] { swapped = true; });
    QElapsedTimer clock;
    clock.start();
    change();
    window->requestUpdate();
    waitUntil([&] { return ready(); }, 120'000);
    // A frame swapped while the content was still loading must not count, so the flag is cleared
    // only after `ready` holds and a new frame is requested.
    swapped = false;
    window->requestUpdate();
    waitUntil([&] { return swapped; }, 10'000);
    const qint64 elapsed = clock.elapsed();
    // The lambda captures the local `swapped` by reference, so the connection has to end before
    // this function returns.
    QObject::disconnect(connection);
    return elapsed;
}

ReaderPageState *openArticle(QQuickItem *page, const Article &article) {
    // The reader state comes from the page's `readerState` property.
    auto *state = qobject_cast<ReaderPageState *>(page->property("readerState").value<QObject *>());
    Card card;
    card.id = "bench";
    card.title = article.title.toStdString();
    card.url = "https://example.com/article";
    card.domain = "example.com";
    // The card carries only the archived HTML, so the reader shows the archived copy and the other
    // card fields hold fixed values.
    card.cachedHtml = article.html.toStdString();
    state->applyFetched(card, nullptr);
    return state;
}

// Appends sections of 400 paragraphs until the size reaches `targetBytes`, so the result
// overshoots by up to one section. A paragraph is the 38-byte word run six times (228 bytes) plus
// tags and its number. That makes a section about 95,500 bytes. A 200 KiB target therefore gives
// three sections (about 287 KB), and 20 MiB gives about 220 sections.
QByteArray fb2Book(qsizetype targetBytes) {
    QByteArray bytes = "<?xml version=\"1.0\" encoding=\"windows-1251\"?><FictionBook><body>";
    // "Глава" and a paragraph of Cyrillic and Latin words in windows-1251.
    const QByteArray chapter = QByteArray::fromHex("c3ebe0e2e0");
    const QByteArray words = QByteArray::fromHex("cff0e8e2e5f220ece8f0") + " lorem ipsum dolor sit amet ";
    for (int section = 0; bytes.size() < targetBytes; ++section) {
        bytes += "<section><title><p>" + chapter + " " + QByteArray::number(section) + "</p></title>";
        for (int i = 0; i < 400; ++i) {
            bytes += "<p>" + words.repeated(6) + QByteArray::number(i) + "</p>\n";
        }
        bytes += "</section>";
    }
    return bytes + "</body></FictionBook>";
}

QByteArray picture() {
    // A 1200 × 700 gradient PNG served for every picture in the shots. The pages then show images
    // of a known size without reaching the network.
    QImage image(1200, 700, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 1200, 700);
    gradient.setColorAt(0, QColor(0x4A, 0x6F, 0xA5));
    gradient.setColorAt(1, QColor(0xE8, 0xA8, 0x7C));
    painter.fillRect(image.rect(), gradient);
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

void save(QQuickWindow *window, const QString &folder, const QString &name) {
    // Pending events are processed first so that layout and image updates reach the grabbed frame.
    QCoreApplication::processEvents();
    const QString file = QStringLiteral("%1/%2.png").arg(folder, name);
    // The image format follows the `.png` suffix of the file name. The saved path is printed so
    // scripts can collect it.
    window->grabWindow().save(file);
    std::printf("%s\n", qPrintable(file));
}

} // namespace

int main(int argc, char **argv) {
    const std::unique_ptr<QGuiApplication> app = tavrin::bench::quickBenchApplication(argc, argv);

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("pages"), QStringLiteral("Folder of *.html.gz pages."),
                      QStringLiteral("folder"), QStringLiteral(TAVRIN_BENCH_PAGES_DIR)});
    parser.addOption({QStringLiteral("shots"), QStringLiteral("Save screenshots into <folder>."),
                      QStringLiteral("folder")});
    parser.process(*app);
    const QString shots = parser.value(QStringLiteral("shots"));

    tavrin::bench::QuickBenchStage stage;
    AppScope &scope = stage.scope;
    QQmlEngine &engine = stage.engine;
    QQuickWindow &window = stage.window;

    QElapsedTimer extraction;
    extraction.start();
    std::vector<Article> articles = extractPages(parser.value(QStringLiteral("pages")));
    if (articles.empty()) {
        // qFatal ends the run when the folder is missing or yields no pages.
        qFatal("no pages in %s", qPrintable(parser.value(QStringLiteral("pages"))));
    }
    // Sorted by HTML length, longest first, so `front()` is the largest page and the last entry is
    // the shortest.
    std::sort(articles.begin(), articles.end(),
              [](const Article &a, const Article &b) { return a.html.size() > b.html.size(); });

    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        test::LoopbackHttpServer images;
        images.setRoute("/picture.png", test::ScriptedResponse{.status = 200,
                                                               .headers = {{"Content-Type", "image/png"}},
                                                               .body = picture()});
        const QString pictureUrl = images.url(QStringLiteral("/picture.png")).toString();
        // Captures `<img ... src="` up to the opening quote and matches the quoted value after it.
        // `\1` then keeps the tag head and replaces only the value with the loopback URL. For
        // example, `<img class="a" src="x.jpg">` becomes `<img class="a" src="` + pictureUrl +
        // `">`. Sources in single quotes or without quotes are left as they are.
        static const QRegularExpression imageSource(QStringLiteral("(<img\\b[^>]*\\bsrc=\")[^\"]*\""));
        // The largest page, one from the middle and a short one.
        const std::vector<std::size_t> chosen{0, articles.size() / 2, articles.size() - 1};
        for (const std::size_t index : chosen) {
            // A copy, so that the picture rewrite leaves the sorted list unchanged.
            Article article = articles[index];
            article.html.replace(imageSource, QStringLiteral("\\1") + pictureUrl + QLatin1Char('"'));
            for (const int width : {900, 360}) {
                for (const bool dark : {false, true}) {
                    // Each width has its own height: 900 × 1000 and 360 × 760.
                    window.resize(width, width == 900 ? 1000 : 760);
                    QQuickItem *page = createView(
                        engine, &window,
                        "import QtQuick\nimport Tavrin.Content\nReaderPage { anchors.fill: parent }");
                    ReaderPageState *state = openArticle(page, article);
                    if (dark) {
                        // The reader's dark look comes from its own state toggle, not from the app
                        // theme used for the FB2 and JSON shots below.
                        state->toggleTheme();
                    }
                    // The predicate never holds, so this only runs the event loop for 1.5 s while
                    // pictures load and layout settles.
                    waitUntil([] { return false; }, 1500);
                    save(&window, shots,
                         QStringLiteral("reader-%1-%2-%3")
                             .arg(index)
                             .arg(width)
                             .arg(dark ? u"dark" : u"light"));
                    delete page;
                }
            }
            std::printf("  page %zu: %s (%lld characters of HTML)\n", index, qPrintable(article.name),
                        qlonglong(article.html.size()));
        }
        window.resize(900, 1000);
        for (const bool dark : {false, true}) {
            // The FB2 and JSON views follow the application theme mode, which is set before each
            // view is created.
            scope.themeMode().setThemeMode(dark ? ThemeModeNotifier::Dark : ThemeModeNotifier::Light);
            QQuickItem *book = createView(
                engine, &window, "import QtQuick\nimport Tavrin.Content\nFb2View { anchors.fill: parent }");
            // A small book, about 287 KB, is enough for one screen.
            book->setProperty("bytes", fb2Book(200 * 1024));
            waitUntil([] { return false; }, 1500);
            save(&window, shots, QStringLiteral("fb2-%1").arg(dark ? u"dark" : u"light"));
            delete book;
            QQuickItem *text =
                createView(engine, &window,
                           "import QtQuick\nimport Tavrin.Content\nimport Tavrin.ContentCore\n"
                           "PlainTextView { anchors.fill: parent; form: PlainTextDocument.Json\n"
                           "  function load(bytes) { root.bytes = bytes }\n  id: root }");
            const QByteArray json =
                R"({"id":"5f1c","title":"Статья о чтении","tags":["книги","заметки"],)"
                R"("meta":{"words":1843,"rating":4.5,"draft":false,"source":null},)"
                R"("links":[{"href":"https://example.com/a","text":"первая"},{"href":"https://example.com/b","text":"вторая очень длинная строка, которая уходит далеко вправо и не переносится"}]})";
            QMetaObject::invokeMethod(text, "load", Q_ARG(QVariant, QVariant(json)));
            waitUntil([] { return false; }, 800);
            save(&window, shots, QStringLiteral("json-%1").arg(dark ? u"dark" : u"light"));
            delete text;
        }
        // In shot mode no timing is done.
        return 0;
    }

    std::printf("extracted %zu pages in %lld ms\n", articles.size(), extraction.elapsed());
    const Article &largest = articles.front();
    std::printf("largest page: %s, %lld characters of archived HTML\n\n", qPrintable(largest.name),
                qlonglong(largest.html.size()));

    // Baseline: the archived HTML as it stands in a bare rich-text TextEdit.
    {
        // The memory figure is the change in resident size across creating the view and drawing
        // its first frame. It also includes anything the run allocated meanwhile.
        const double before = residentMiB();
        QQuickItem *edit = createView(engine, &window,
                                      "import QtQuick\nTextEdit { width: 720; textFormat: TextEdit.RichText; "
                                      "wrapMode: TextEdit.Wrap; readOnly: true }");
        const qint64 ms = timeToFrame(
            &window, [&] { edit->setProperty("text", largest.html); }, [&] { return edit->height() > 0; });
        std::printf("baseline  raw HTML in a TextEdit        %6lld ms  +%.1f MiB\n", ms,
                    residentMiB() - before);
        delete edit;
    }
    qint64 readerMs = 0;
    {
        const double before = residentMiB();
        QQuickItem *page = createView(
            engine, &window, "import QtQuick\nimport Tavrin.Content\nReaderPage { anchors.fill: parent }");
        // The reader's article view is found by its object name, and readiness is judged on it.
        QQuickItem *view = findByName(page, QStringLiteral("articleView"));
        readerMs = timeToFrame(
            &window, [&] { openArticle(page, largest); },
            [&] { return view->isVisible() && view->height() > 0; });
        std::printf("reader    largest page, first frame     %6lld ms  +%.1f MiB\n", readerMs,
                    residentMiB() - before);
        delete page;
    }

    const QByteArray book = fb2Book(20 * 1024 * 1024);
    std::printf("\nFB2 book: %.1f MiB\n", book.size() / (1024.0 * 1024.0));
    {
        QElapsedTimer clock;
        clock.start();
        // The baseline decodes the whole book to a string first, so the decoding time is part of
        // its figure.
        QXmlStreamReader reader(decodeWindows1251(book));
        qint64 tokens = 0;
        while (!reader.atEnd()) {
            reader.readNext();
            // Every token is counted, including text and whitespace runs.
            ++tokens;
        }
        std::printf("baseline  bare QXmlStreamReader pass    %6lld ms  (%lld tokens)\n", clock.elapsed(),
                    tokens);
    }
    {
        QElapsedTimer clock;
        clock.start();
        // Runs the FB2 reading on this thread, as a comparison with the view's worker-thread read
        // below.
        const Fb2Paragraphs read = readFb2Paragraphs(book);
        std::printf("          readFb2Paragraphs, this thread %6lld ms  (%lld paragraphs)\n", clock.elapsed(),
                    qlonglong(read.paragraphs.size()));
    }
    {
        const double before = residentMiB();
        QQuickItem *view = createView(
            engine, &window, "import QtQuick\nimport Tavrin.Content\nFb2View { anchors.fill: parent }");
        // The document comes from the view's `book` property; its status and count are read after
        // the frame.
        auto *document = qobject_cast<Fb2Document *>(view->property("book").value<QObject *>());
        QElapsedTimer parse;
        qint64 parsedMs = 0;
        const qint64 ms = timeToFrame(
            &window,
            [&] {
                parse.start();
                view->setProperty("bytes", book);
                // This is printed inside `change`, so it times only the setProperty call.
                std::printf("          bytes handed to the view       %6lld ms\n", parse.elapsed());
            },
            [&] {
                const bool ready = document->status() == Fb2Document::Ready;
                // The parse time is taken the first time `ready` is seen. Its precision is bounded
                // by how often waitUntil polls the predicate.
                if (ready && parsedMs == 0) {
                    parsedMs = parse.elapsed();
                }
                return ready;
            });
        std::printf("          book read (worker thread)      %6lld ms\n", parsedMs);
        // The resident-size change covers the book bytes held by the view as well as the parsed
        // document.
        std::printf("Fb2View   20 MB book, first frame       %6lld ms  +%.1f MiB  (%d paragraphs)\n", ms,
                    residentMiB() - before, document->count());
        delete view;
    }
    // The final resident size includes everything still alive, such as the extracted pages and the
    // book bytes.
    std::printf("\nresident at the end: %.1f MiB\n", residentMiB());
    return 0;
}
