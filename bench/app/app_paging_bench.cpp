// Paging through a 10,000-card account in the running application: the real root view, shown in
// a window against the local backend, on the home list, loads 200 pages of 50 one after another
// (as a user scrolling to the end), with the event loop run after each page so that every binding
// the page sets off runs before the next page is asked for. The baseline is the same 200 page
// requests read as bare JSON over HTTP, measured in the same run; the ratio is what the model,
// the page state and the views add. Work that grows with the cards already loaded shows as a
// last-pages time above the first-pages time.
//
// Needs the local backend: TAVRIN_BACKEND_ENV names its env file
// (scripts/local-backend.sh start <dir> writes <dir>/backend.env).
//
// Usage: bench_app_paging [runs, default 3]

#include "app/app_qml_plugins.h"
#include "app/router/router.h"
#include "data/cards/card_list_notifier.h"
#include "data/cards/card_queries.h"
#include "data/data_providers.h"
#include "root_view.h"
#include "support/run_to_end.h"

#include <QElapsedTimer>
#include <QFont>
#include <QGuiApplication>
#include <QQuickStyle>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace tavrin;
using namespace tavrin::test;
using Json = nlohmann::ordered_json;

namespace {

constexpr int kPageSize = 50;
constexpr int kPages = 200;
constexpr int kCards = kPageSize * kPages;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double msSince(const QElapsedTimer &timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

// Lets the event loop run until `done` holds, for at most `ms`.
bool spinUntil(int ms, const std::function<bool()> &done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The list's 200 page requests (its columns, filter and order), read as JSON only.
double barePagesMs(BackendClient &client) {
    QElapsedTimer timer;
    timer.start();
    for (int page = 0; page < kPages; ++page) {
        RestBuilder request = client.from(QStringLiteral("bookmarks"));
        request.select(QString::fromLatin1(kCardListColumns))
            .is(QStringLiteral("deleted_at"), rest::IsValue::Null)
            .order(QStringLiteral("created_at"), rest::Direction::Descending, rest::Nulls::Last)
            .order(QStringLiteral("id"))
            .offset(qint64(page) * kPageSize)
            .limit(kPageSize);
        const auto rows = runToEnd(request.execute());
        if (!rows.value || rows.value->size() != std::size_t(kPageSize)) {
            throw std::runtime_error("bare page failed: " + rows.error);
        }
    }
    return msSince(timer);
}

struct PagingTime {
    double totalMs = 0;
    double firstPagesMs = 0; // pages 2-21
    double lastPagesMs = 0;  // pages 181-200
};

// From a reload of the first page to the 200th page in the list, with the views keeping up.
PagingTime appPagesMs(CardListNotifier &list) {
    PagingTime time;
    QElapsedTimer timer;
    timer.start();
    if (const std::string failure = runTask(list.reloadCardsAsync()); !failure.empty()) {
        throw std::runtime_error("first page: " + failure);
    }
    QCoreApplication::processEvents();
    for (int page = 2; page <= kPages; ++page) {
        if (!list.hasMore()) {
            throw std::runtime_error("the list stopped after " + std::to_string(list.items()->count()) +
                                     " cards");
        }
        QElapsedTimer pageTimer;
        pageTimer.start();
        if (const std::string failure = runTask(list.loadMoreCardsAsync()); !failure.empty()) {
            throw std::runtime_error("page " + std::to_string(page) + ": " + failure);
        }
        QCoreApplication::processEvents();
        const double ms = msSince(pageTimer);
        if (page <= 21) {
            time.firstPagesMs += ms;
        } else if (page > kPages - 20) {
            time.lastPagesMs += ms;
        }
    }
    time.totalMs = msSince(timer);
    if (list.items()->count() != kCards) {
        throw std::runtime_error("the list holds " + std::to_string(list.items()->count()) + " cards");
    }
    return time;
}

} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("TavrinPagingBench"));
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QGuiApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    try {
        const LocalBackend backend = LocalBackend::fromEnvironment();
        auto account = TestAccount::create(backend, QStringLiteral("paging"));
        Json rows = Json::array();
        for (int i = 0; i < kCards; ++i) {
            Json row = cardRow(i, "Card number " + std::to_string(i) + " with a title of usual length");
            row["description"] = "A description of a few words, as pages usually give one.";
            row["tags"] = Json::array({"reading", "tag " + std::to_string(i % 40)});
            rows.push_back(std::move(row));
        }
        account->insertCards(rows, 1000);

        RootView view(backend);
        AppScope &scope = view.scope();
        const auto signedIn = runToEnd(
            scope.backend().auth().signInWithPassword(account->email(), QStringLiteral("secret-pass-1")));
        if (!signedIn.value) {
            throw std::runtime_error("sign-in: " + signedIn.error);
        }
        scope.router().go(QStringLiteral("/home"));
        CardListNotifier &list = scope.data().cardList();
        if (!spinUntil(20000,
                       [&list] { return list.status() == CardListNotifier::Ready && list.hasMore(); })) {
            throw std::runtime_error("the first page did not come");
        }
        spinUntil(1000, [] { return false; });

        std::vector<double> bare;
        std::vector<double> total;
        std::vector<double> first;
        std::vector<double> last;
        for (int run = 0; run < runs; ++run) {
            bare.push_back(barePagesMs(account->client()));
            const PagingTime time = appPagesMs(list);
            total.push_back(time.totalMs);
            first.push_back(time.firstPagesMs);
            last.push_back(time.lastPagesMs);
            std::printf("run %d: bare %.0f ms, application %.0f ms\n", run + 1, bare.back(), total.back());
            std::fflush(stdout);
        }
        const double bareMs = median(bare);
        const double appMs = median(total);
        std::printf("location %s, %d cards in the list\n", qPrintable(scope.router().location()),
                    list.items()->count());
        std::printf("baseline, %d pages of %d as bare JSON over HTTP: %.0f ms\n", kPages, kPageSize, bareMs);
        std::printf(
            "the application paging them in (root view, home list): %.0f ms; ratio %.2f (median of %d)\n",
            appMs, appMs / bareMs, runs);
        std::printf("pages 2-21: %.1f ms a page; pages 181-200: %.1f ms a page\n", median(first) / 20,
                    median(last) / 20);
        account.reset();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench_app_paging: %s\n", error.what());
        return 1;
    }
    return 0;
}
