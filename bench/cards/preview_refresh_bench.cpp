// The refresh of missing previews over 1,000 cards against local web servers that serve real
// article pages after 50-500 ms, four at a time as the application runs it. Besides the run's
// length it watches the UI thread: a 16 ms timer stands for the frames, and every gap between its
// ticks longer than 50 ms is a frame the window could not draw.
//
//   bench_preview_refresh [cards, default 1000] [pages folder]

#include "cards/core/preview/preview_refresh.h"
#include "services/page_fetcher.h"
#include "support/loopback_http_server.h"
#include "support/run_to_end.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <zlib.h>

#ifndef TAVRIN_BENCH_PAGES_DIR
// Without a folder argument or a build-time folder the path is empty, and QDir treats an empty
// path as the current directory.
#define TAVRIN_BENCH_PAGES_DIR ""
#endif

using namespace std::chrono_literals;
using namespace tavrin;
using tavrin::test::LoopbackHttpServer;
using tavrin::test::runToEnd;
using tavrin::test::ScriptedResponse;

namespace {

// Inflates a gzip file through zlib 64 KiB at a time. A file that cannot be opened gives an empty
// array; a read error ends the loop and keeps what was read before it.
QByteArray readGzip(const QString &path) {
    QByteArray data;
    gzFile file = gzopen(QFile::encodeName(path).constData(), "rb");
    if (!file) {
        return data;
    }
    char buffer[65536];
    int n = 0;
    while ((n = gzread(file, buffer, sizeof buffer)) > 0) {
        data.append(buffer, n);
    }
    gzclose(file);
    return data;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // At least 10 cards: "5" becomes 10, and a non-numeric argument, which atoi reads as 0, also
    // becomes 10.
    const int count = argc > 1 ? std::max(10, std::atoi(argv[1])) : 1000;
    const QString folder =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(TAVRIN_BENCH_PAGES_DIR);
    QList<QByteArray> pages;
    // Name order makes the page given to each card the same on every run.
    for (const QString &name :
         QDir(folder).entryList({QStringLiteral("*.html.gz")}, QDir::Files, QDir::Name)) {
        pages.append(readGzip(folder + u'/' + name));
    }
    if (pages.isEmpty()) {
        std::fprintf(stderr, "no pages in %s\n", qPrintable(folder));
        return 1;
    }

    std::vector<std::unique_ptr<LoopbackHttpServer>> servers;
    // Four servers, and cards are spread over them in turn by i % 4.
    for (int s = 0; s < 4; ++s) {
        servers.push_back(std::make_unique<LoopbackHttpServer>());
    }
    // A fixed seed repeats the delays on every run: 50 + 10 × 0..45 gives 50 to 500 ms in 10 ms
    // steps.
    QRandomGenerator random(2026);
    std::vector<Card> cards;
    for (int i = 0; i < count; ++i) {
        LoopbackHttpServer &server = *servers[static_cast<std::size_t>(i % 4)];
        const QByteArray path = "/p" + QByteArray::number(i);
        ScriptedResponse answer = ScriptedResponse::page(pages[i % pages.size()]);
        answer.delay = std::chrono::milliseconds(50 + 10 * random.bounded(46));
        server.setRoute(path, answer);
        Card card;
        card.id = std::to_string(i);
        card.url = server.url(QString::fromLatin1(path)).toString().toStdString();
        card.title = card.url; // a placeholder: every card is a candidate
        cards.push_back(std::move(card));
    }

    QElapsedTimer frameClock;
    qint64 lastTick = 0;
    qint64 worstGap = 0;
    int longFrames = 0;
    QList<qint64> gaps;
    QTimer frames;
    frames.setTimerType(Qt::PreciseTimer);
    frames.setInterval(16);
    QObject::connect(&frames, &QTimer::timeout, [&] {
        const qint64 now = frameClock.elapsed();
        // The first gap is measured from the clock's start, which is also when the timer starts.
        const qint64 gap = now - lastTick;
        lastTick = now;
        gaps.append(gap);
        worstGap = std::max(worstGap, gap);
        longFrames += gap > 50 ? 1 : 0;
    });

    int changed = 0;
    int lastDone = 0;
    PreviewRefreshHooks hooks;
    const PageFetcher fetcher;
    hooks.fetch = [&fetcher](QString url) { return fetcher.fetchPageMetadata(url); };
    // Writes are only counted, so the run measures fetching and extraction without backend writes.
    hooks.write = [&changed](std::string, PreviewFields) -> QCoro::Task<> {
        ++changed;
        co_return;
    };
    hooks.progress = [&lastDone](int done, int) { lastDone = done; };

    frameClock.start();
    frames.start();
    QElapsedTimer run;
    run.start();
    const auto outcome = runToEnd(refreshPreviewsInBatches(cards, hooks));
    const double seconds = run.nsecsElapsed() / 1e9;
    frames.stop();
    if (!outcome.value) {
        std::fprintf(stderr, "run failed: %s\n", outcome.error.c_str());
        return 1;
    }
    std::sort(gaps.begin(), gaps.end());
    // The 99th percentile is read from the sorted gaps: with 1,000 ticks it is the gap at index
    // 990.
    const qint64 p99 = gaps.isEmpty() ? 0 : gaps[static_cast<qsizetype>(gaps.size() * 99 / 100)];
    std::printf("preview refresh of %d cards (%lld real pages, answers after 50-500 ms), 4 at a time\n",
                count, static_cast<long long>(pages.size()));
    std::printf("  run: %.1f s, %d changed, progress reached %d\n", seconds, *outcome.value, lastDone);
    std::printf("  UI thread ticks: %lld, 99th percentile gap %lld ms, worst %lld ms, gaps over 50 ms: %d\n",
                static_cast<long long>(gaps.size()), static_cast<long long>(p99),
                static_cast<long long>(worstGap), longFrames);
    return 0;
}
