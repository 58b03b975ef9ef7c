// The link check over many links against local web servers that answer after 50-500 ms: the
// whole run with checks in batches of five (the next batch waits for the slowest of the last)
// against a sliding window of five (a new check starts whenever one ends). Statuses go to a
// writer that only counts them, so that the schedule alone is measured.
//
//   bench_link_check [links, default 2000]

#include "organisation/core/link_check/link_checker.h"
#include "support/loopback_http_server.h"
#include "support/run_to_end.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <cstdio>
#include <memory>

using namespace std::chrono_literals;
using namespace tavrin;
using tavrin::test::LoopbackHttpServer;
using tavrin::test::runToEnd;
using tavrin::test::ScriptedResponse;

namespace {

QCoro::Task<int> countOnly(std::vector<std::string> ids, int) {
    co_return static_cast<int>(ids.size());
}

double runOnce(const std::vector<Card> &cards, LinkCheckSettings::Schedule schedule, int *problems) {
    LinkCheckSettings settings;
    settings.schedule = schedule;
    const LinkChecker checker(countOnly, settings);
    QElapsedTimer clock;
    clock.start();
    const auto outcome = runToEnd(checker.checkAllLinks(cards, {}));
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (!outcome.value) {
        std::fprintf(stderr, "run failed: %s\n", outcome.error.c_str());
        std::exit(1);
    }
    *problems = outcome.value->problems;
    return seconds;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int links = argc > 1 ? std::max(10, std::atoi(argv[1])) : 2000;

    // Four servers; each path answers after its own delay, 50 to 500 ms in steps of 10.
    std::vector<std::unique_ptr<LoopbackHttpServer>> servers;
    for (int s = 0; s < 4; ++s) {
        servers.push_back(std::make_unique<LoopbackHttpServer>());
        for (int delay = 50; delay <= 500; delay += 10) {
            ScriptedResponse answer{200, {}, QByteArrayLiteral("ok")};
            answer.delay = std::chrono::milliseconds(delay);
            servers.back()->setRoute("/d" + QByteArray::number(delay), answer);
        }
    }
    QRandomGenerator random(2026);
    std::vector<Card> cards;
    cards.reserve(static_cast<std::size_t>(links));
    double meanDelay = 0;
    for (int i = 0; i < links; ++i) {
        const int delay = 50 + 10 * random.bounded(46);
        meanDelay += delay;
        Card card;
        card.id = std::to_string(i);
        card.url = servers[static_cast<std::size_t>(i % 4)]
                       ->url(QStringLiteral("/d%1").arg(delay))
                       .toString()
                       .toStdString();
        cards.push_back(std::move(card));
    }
    meanDelay /= links;

    int problems = 0;
    const double window = runOnce(cards, LinkCheckSettings::Schedule::SlidingWindow, &problems);
    const double batches = runOnce(cards, LinkCheckSettings::Schedule::Batches, &problems);
    const double ideal = links * meanDelay / 1000.0 / 5.0;
    std::printf("link check of %d links, answers after 50-500 ms (mean %.0f ms), 5 at once\n", links,
                meanDelay);
    std::printf("  sliding window: %7.1f s  (%.2f x the busy-slot bound %.1f s)\n", window, window / ideal,
                ideal);
    std::printf("  batches of 5:   %7.1f s\n", batches);
    std::printf("  batches / window: %.2f (problems in the last run: %d)\n", batches / window, problems);
    return 0;
}
