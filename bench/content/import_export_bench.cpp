// Import and export speed.
//
// 1. Reading a 100,000-bookmark Netscape file (decode, parse, rows) against the baseline of the
//    same parser underneath run plainly: Gumbo over the same bytes with one walk that collects the
//    anchors' addresses, and nothing else. Target: under 1 s and within 2x of the baseline.
// 2. Writing 10,000 cards in each export format.
// Both are the best of the rounds in the thread's CPU time; the backend's figures are wall time.
// With the local backend (TAVRIN_BACKEND_ENV, as the e2e tests use it):
// 3. Importing 10,000 bookmarks into a fresh account through the application's import, with the
//    longest pause of the event loop meanwhile (a 10 ms timer's largest gap): the window's
//    responsiveness. Target: under 10 s.
// 4. Exporting those 10,000 cards from the backend to a file. Target: under 2 s.
//
// Usage: bench_import_export [rounds]

#include "content/import_export/import_export_flow.h"
#include "data/cards/card_repository.h"
#include "services/import_export/bookmark_export.h"
#include "services/import_export/bookmark_file_import.h"
#include "services/import_export/import_batches.h"
#include "support/run_to_end.h"
#include "test_account.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <gumbo.h>
#include <time.h>

using namespace tavrin;

namespace {

QByteArray netscapeFile(int bookmarks) {
    QByteArray out = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
                     "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
                     "<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks</H1>\n<DL><p>\n";
    out.reserve(bookmarks * 190);
    for (int i = 0; i < bookmarks; ++i) {
        if (i % 1000 == 0) {
            if (i > 0) {
                out += "    </DL><p>\n";
            }
            out += "    <DT><H3 ADD_DATE=\"1600000000\">Папка " + QByteArray::number(i / 1000) +
                   "</H3>\n    <DL><p>\n";
        }
        out += "        <DT><A HREF=\"https://site" + QByteArray::number(i % 977) + ".example/path/" +
               QByteArray::number(i) + "?q=a&amp;b=c\" ADD_DATE=\"" + QByteArray::number(1600000000 + i) +
               "\" TAGS=\"чтение,tag" + QByteArray::number(i % 50) + "\">Заголовок закладки номер " +
               QByteArray::number(i) + "</A>\n";
        if (i % 4 == 0) {
            out += "        <DD>Описание закладки с &quot;кавычками&quot; " + QByteArray::number(i) + "\n";
        }
    }
    out += "    </DL><p>\n</DL><p>\n";
    return out;
}

// The baseline: Gumbo's parse and one iterative walk collecting href values.
std::size_t gumboAnchors(const QByteArray &bytes) {
    GumboOutput *output = gumbo_parse_with_options(&kGumboDefaultOptions, bytes.constData(), bytes.size());
    std::size_t anchors = 0;
    std::vector<const GumboNode *> stack{output->root};
    while (!stack.empty()) {
        const GumboNode *node = stack.back();
        stack.pop_back();
        if (node->type != GUMBO_NODE_ELEMENT) {
            continue;
        }
        if (node->v.element.tag == GUMBO_TAG_A && gumbo_get_attribute(&node->v.element.attributes, "href")) {
            ++anchors;
        }
        const GumboVector &children = node->v.element.children;
        for (unsigned i = children.length; i > 0; --i) {
            stack.push_back(static_cast<const GumboNode *>(children.data[i - 1]));
        }
    }
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    return anchors;
}

double cpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The best of `rounds` runs, in this thread's CPU time: the other work of a shared machine does
// not count (its memory faults do, as they are the run's own).
double bestMs(int rounds, const std::function<void()> &run) {
    double best = 1e18;
    for (int i = 0; i < rounds; ++i) {
        const double start = cpuMs();
        run();
        best = std::min(best, cpuMs() - start);
    }
    return best;
}

Card benchCard(int i) {
    Card card;
    card.id = "00000000-0000-4000-8000-" + QString::number(i).rightJustified(12, u'0').toStdString();
    card.userId = "11111111-1111-4111-8111-111111111111";
    card.url = "https://site" + std::to_string(i % 977) + ".example/path/" + std::to_string(i);
    card.title = "Заголовок карточки, номер " + std::to_string(i);
    card.description = "Описание с \"кавычками\",\nи переводом строки " + std::to_string(i);
    card.tags = {"чтение", "tag" + std::to_string(i % 50)};
    card.createdAt = DateTime::fromMillisecondsSinceEpoch(1'600'000'000'000 + i * 1000LL, true);
    card.updatedAt = card.createdAt;
    return card;
}

void benchBackend(const QTemporaryDir &dir) {
    using namespace tavrin::test;
    LocalBackend backend;
    try {
        backend = LocalBackend::fromEnvironment();
    } catch (const std::exception &error) {
        std::printf("backend: skipped (%s)\n", error.what());
        return;
    }
    const auto account = TestAccount::create(backend, QStringLiteral("import-bench"));
    const QString path = dir.filePath(QStringLiteral("10000.html"));
    {
        QFile file(path);
        const QByteArray bytes = netscapeFile(10'000);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::printf("cannot write %s\n", qPrintable(path));
            return;
        }
    }
    const CardRepository repository(account->client());

    // The event loop's longest pause while the import runs.
    QElapsedTimer sinceTick;
    qint64 longestGapMs = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGapMs = std::max(longestGapMs, sinceTick.elapsed());
        sinceTick.restart();
    });
    int progressReports = 0;
    ProgressReport progress = [&progressReports](double, const QString &) { ++progressReports; };
    QElapsedTimer timer;
    timer.start();
    sinceTick.start();
    ticker.start(10);
    const auto imported = runToEnd(
        importBookmarkFile(repository, account->userId(),
                           PickedFile{QStringLiteral("10000.html"), QFile(path).size(), path}, progress));
    ticker.stop();
    const double importMs = timer.nsecsElapsed() / 1e6;
    if (!imported.value || imported.value->failure) {
        std::printf("import failed: %s\n",
                    imported.value ? qPrintable(*imported.value->failure) : imported.error.c_str());
        return;
    }
    std::printf(
        "import 10,000 into the local backend: %.0f ms (target < 10000), inserted %d, progress reports %d,"
        " longest event-loop pause %lld ms\n",
        importMs, imported.value->counts.inserted, progressReports, static_cast<long long>(longestGapMs));

    for (const ExportFormat format : {ExportFormat::Json, ExportFormat::NetscapeHtml, ExportFormat::Csv}) {
        const QString out = dir.filePath(QStringLiteral("export-") + exportFileName(format));
        timer.restart();
        const auto exported = runToEnd(exportOwnCards(repository, format, out, ProgressReport{}));
        const double exportMs = timer.nsecsElapsed() / 1e6;
        std::printf(
            "export 10,000 from the local backend as %s: %.0f ms (target < 2000), cards %d, %lld bytes\n",
            qPrintable(exportFileName(format)), exportMs, exported.value ? exported.value->count : -1,
            static_cast<long long>(QFile(out).size()));
    }
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

    const QByteArray bytes = netscapeFile(100'000);
    std::size_t ours = 0;
    std::size_t baseline = 0;
    // Taken in turns, so that neither gets the memory the other has just given back.
    double oursMs = 1e18;
    double baseMs = 1e18;
    for (int i = 0; i < rounds; ++i) {
        oursMs = std::min(oursMs,
                          bestMs(1, [&] { ours = parseBookmarkFile(decodeImportFile(bytes)).rows.size(); }));
        baseMs = std::min(baseMs, bestMs(1, [&] { baseline = gumboAnchors(bytes); }));
    }
    std::printf("Netscape file of 100,000 bookmarks (%.1f MB), best of %d, thread CPU time:\n",
                bytes.size() / 1e6, rounds);
    std::printf("  import reader (decode, parse, rows): %.0f ms, %zu rows (target < 1000 ms)\n", oursMs,
                ours);
    std::printf("  baseline, Gumbo parse + anchor walk: %.0f ms, %zu anchors\n", baseMs, baseline);
    std::printf("  ratio: %.2fx (target <= 2x)\n", oursMs / baseMs);

    std::vector<Card> cards;
    for (int i = 0; i < 10'000; ++i) {
        cards.push_back(benchCard(i));
    }
    for (const ExportFormat format : {ExportFormat::Json, ExportFormat::NetscapeHtml, ExportFormat::Csv}) {
        qsizetype size = 0;
        const double ms = bestMs(rounds, [&] { size = exportCards(cards, format).toUtf8().size(); });
        std::printf("write 10,000 cards as %s: %.1f ms, %lld bytes\n", qPrintable(exportFileName(format)), ms,
                    static_cast<long long>(size));
    }

    QTemporaryDir dir;
    benchBackend(dir);
    return 0;
}
