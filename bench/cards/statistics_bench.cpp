// The statistics screen on an account of 10,000 cards against the local backend: from the
// screen's state being made to its figures shown (the backend counts, one answer). The target is
// 300 ms. Measured beside it in the same run: the same answer read as bare JSON (what the client
// adds), and every live card read in chunks of 1,000 by id (the figures counted on the client
// instead, as before).
//
// Needs the local backend: TAVRIN_BACKEND_ENV names its env file
// (scripts/local-backend.sh start <dir> writes <dir>/backend.env).

#include "bench_helpers.h"
#include "cards/core/statistics/card_statistics.h"
#include "cards/core/statistics/statistics_page_state.h"
#include "data/all_rows.h"
#include "support/run_to_end.h"
#include "test_account.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tavrin;
using namespace tavrin::test;
using tavrin::bench::median;
using Json = nlohmann::ordered_json;

namespace {

constexpr int kCards = 10'000;
constexpr int kRuns = 7;
constexpr double kTargetMs = 300;

double rpcMs(BackendClient &client) {
    QElapsedTimer timer;
    timer.start();
    // The window starts 30 days before now: 30 * 24 hours are subtracted from the current UTC
    // time, and that moment goes to the procedure as its one argument, p_since.
    const Json since{{"p_since", formatDateTime(DateTime::nowUtc().plus(-std::chrono::hours(30 * 24)))}};
    // The timer was started before the argument was built, so the time covers building the call,
    // sending it and waiting for the parsed answer.
    const auto answer = runToEnd(client.rpc(QStringLiteral("card_statistics"), since).execute());
    if (!answer.value) {
        std::fprintf(stderr, "bare read failed: %s\n", answer.error.c_str());
        return -1;
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

double pagedReadMs(BackendClient &client) {
    QElapsedTimer timer;
    timer.start();
    RestBuilder request = client.from(QStringLiteral("bookmarks"));
    request.select(QStringLiteral("id,url,domain,tags,type,is_favorite,created_at"))
        .is(QStringLiteral("deleted_at"), rest::IsValue::Null)
        .order(QStringLiteral("id"));
    const auto rows = runToEnd(readAllRows(std::move(request)));
    // A read counts only when it ends with exactly kCards rows; any other count returns -1, which
    // makes main stop with exit code 1.
    if (!rows.value || rows.value->size() != std::size_t(kCards)) {
        std::fprintf(stderr, "raw read failed: %s\n", rows.error.c_str());
        return -1;
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

double screenMs(BackendClient &client) {
    QElapsedTimer timer;
    timer.start();
    StatisticsPageState page(&client, &DateTime::nowUtc, nullptr);
    page.load();
    // Each pass blocks until some event arrives and handles it, so the loop ends as soon as the
    // page leaves Loading, whether it becomes Ready or fails.
    while (page.status() == StatisticsPageState::Loading) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    // The time is taken before the checks, so that formatting the error text is not counted.
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    // Ready alone is not enough: the shown total must also equal the seeded kCards.
    if (page.status() != StatisticsPageState::Ready || page.total() != kCards) {
        std::fprintf(stderr, "the screen shows %d cards (%s)\n", page.total(), qPrintable(page.errorText()));
        return -1;
    }
    return ms;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    try {
        const LocalBackend backend = LocalBackend::fromEnvironment();
        auto account = TestAccount::create(backend, QStringLiteral("bench-stats"));
        Json rows = Json::array();
        // The seeded rows vary the way real ones do. For example, i = 250 gets host site10 (250 %
        // 120), type link (250 % 6 = 4), not favourite (250 % 4 = 2) and the tag "tag 10" (250 %
        // 40).
        for (int i = 0; i < kCards; ++i) {
            Json row = cardRow(i, "Card number " + std::to_string(i));
            row["url"] = "https://site" + std::to_string(i % 120) + ".example.test/page/" + std::to_string(i);
            row["type"] = i % 6 == 0 ? "note" : "link";
            row["is_favorite"] = i % 4 == 0;
            row["tags"] = Json::array({"reading", "tag " + std::to_string(i % 40)});
            rows.push_back(std::move(row));
        }
        account->insertCards(rows, 1000);

        std::vector<double> raw;
        std::vector<double> paged;
        std::vector<double> screen;
        // Every run measures all three reads, in the same order. The first -1 ends the benchmark
        // with exit code 1 before any figure is printed.
        for (int run = 0; run < kRuns; ++run) {
            raw.push_back(rpcMs(account->client()));
            paged.push_back(pagedReadMs(account->client()));
            screen.push_back(screenMs(account->client()));
            if (raw.back() < 0 || paged.back() < 0 || screen.back() < 0) {
                return 1;
            }
        }
        // With kRuns = 7, median sorts a copy and takes index 3, the fourth of the seven times.
        const double screenMedian = median(screen);
        const double rawMedian = median(raw);
        std::printf("statistics screen, %d cards: %.0f ms from opening to figures (median of %d; best %.0f, "
                    "worst %.0f)\n",
                    kCards, screenMedian, kRuns, *std::min_element(screen.begin(), screen.end()),
                    *std::max_element(screen.begin(), screen.end()));
        // For example, a screen median of 240 ms prints a ratio of 0.80; above 1.00 means the
        // target was missed.
        std::printf("target %.0f ms: ratio %.2f of the target\n", kTargetMs, screenMedian / kTargetMs);
        std::printf("baseline, the same answer as bare JSON: %.0f ms; ratio %.2f\n", rawMedian,
                    screenMedian / rawMedian);
        std::printf(
            "every live card read in chunks of 1000 by id (counting on the client): %.0f ms; %.1f times "
            "the screen\n",
            median(paged), median(paged) / screenMedian);
        // The account is released inside the try, so an exception thrown during its teardown also
        // ends in the catch and returns 1.
        account.reset();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench_statistics: %s\n", error.what());
        return 1;
    }
    return 0;
}
