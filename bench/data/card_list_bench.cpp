// The card list on a large account: a 10,000-card account is loaded page by page (50 rows a
// page, as a user scrolling to the end) into the list model, and read once more without pages.
// The baseline is the same page requests read as bare JSON, measured in the same run, so the
// ratio shows what parsing the rows and patching the model add to the network and the backend.
// Memory: the heap the model holds for its 10,000 cards (measured by clearing it) and the
// process's resident size.
//
// Needs the local backend: TAVRIN_BACKEND_ENV names its env file
// (scripts/local-backend.sh start <dir> writes <dir>/backend.env).

#include "bench_helpers.h"
#include "data/cards/card_queries.h"
#include "data/data_providers.h"
#include "support/run_to_end.h"
#include "test_account.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <vector>

using namespace tavrin;
using namespace tavrin::test;
using tavrin::bench::median;
using Json = nlohmann::ordered_json;

namespace {

constexpr int kCards = 10'000;
constexpr int kRuns = 3;

std::size_t heapInUse() {
    malloc_trim(0);
    return mallinfo2().uordblks;
}

// The page requests of the list, read as JSON only; `tieBreak` adds the id as the last order key
// as the list does (without it, pages over equal creation times may repeat or skip cards).
double rawPagesMs(BackendClient &client, bool tieBreak) {
    QElapsedTimer timer;
    timer.start();
    for (qint64 offset = 0;; offset += 50) {
        RestBuilder request = client.from(QStringLiteral("bookmarks"));
        request.select(QString::fromLatin1(kCardListColumns))
            .is(QStringLiteral("deleted_at"), rest::IsValue::Null)
            .order(QStringLiteral("created_at"), rest::Direction::Descending, rest::Nulls::Last);
        if (tieBreak) {
            request.order(QStringLiteral("id"));
        }
        request.offset(offset).limit(50);
        const auto rows = runToEnd(request.execute());
        if (!rows.value) {
            std::fprintf(stderr, "raw page failed: %s\n", rows.error.c_str());
            return -1;
        }
        if (rows.value->size() < 50) {
            break;
        }
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

double listPagesMs(CardListNotifier &list) {
    QElapsedTimer timer;
    timer.start();
    runTask(list.loadCardsAsync());
    while (list.hasMore()) {
        runTask(list.loadMoreCardsAsync());
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (list.items()->count() != kCards) {
        std::fprintf(stderr, "the list holds %d cards, not %d\n", list.items()->count(), kCards);
        return -1;
    }
    return ms;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    try {
        const LocalBackend backend = LocalBackend::fromEnvironment();
        auto account = TestAccount::create(backend, QStringLiteral("bench"));
        Json rows = Json::array();
        for (int i = 0; i < kCards; ++i) {
            Json row = cardRow(i, "Card number " + std::to_string(i) + " with a title of usual length");
            row["description"] = "A description of a few words, as pages usually give one.";
            row["tags"] = Json::array({"reading", "tag " + std::to_string(i % 40)});
            row["cover_image_url"] = "https://images.example.test/" + std::to_string(i) + ".jpg";
            row["favicon_url"] = "https://example.test/favicon.ico";
            rows.push_back(std::move(row));
        }
        QElapsedTimer seeding;
        seeding.start();
        account->insertCards(rows, 1000);
        std::printf("seeded %d cards in %.0f ms\n", kCards, double(seeding.nsecsElapsed()) / 1e6);

        DataProviders data(account->client());
        CardListNotifier &list = data.cardList();
        std::vector<double> raw;
        std::vector<double> rawWithoutTieBreak;
        std::vector<double> paged;
        std::vector<double> unpaged;
        std::size_t modelHeap = 0;
        double rssWithModel = 0;
        double rssWithout = 0;
        for (int run = 0; run < kRuns; ++run) {
            raw.push_back(rawPagesMs(account->client(), true));
            rawWithoutTieBreak.push_back(rawPagesMs(account->client(), false));
            list.invalidate();
            heapInUse();
            rssWithout = bench::residentMiB();
            paged.push_back(listPagesMs(list));
            rssWithModel = bench::residentMiB();
            const std::size_t heapWith = heapInUse();
            list.invalidate();
            const std::size_t heapAfter = heapInUse();
            modelHeap = heapWith > heapAfter ? heapWith - heapAfter : 0;

            QElapsedTimer timer;
            timer.start();
            const auto all = runToEnd(data.cardRepository().fetchCards());
            unpaged.push_back(double(timer.nsecsElapsed()) / 1e6);
            if (!all.value || all.value->size() != std::size_t(kCards)) {
                std::fprintf(stderr, "unpaged read failed: %s\n", all.error.c_str());
                return 1;
            }
        }
        const double rawMs = median(raw);
        const double pagedMs = median(paged);
        std::printf("pages of 50 into the list model: %.0f ms for %d cards (%.2f ms a page), median of %d\n",
                    pagedMs, kCards, pagedMs / (kCards / 50), kRuns);
        std::printf("baseline, the same pages as bare JSON: %.0f ms; ratio %.2f\n", rawMs, pagedMs / rawMs);
        std::printf("the same pages ordered by creation time alone: %.0f ms\n", median(rawWithoutTieBreak));
        std::printf("one unpaged read of every card (chunks of 1000): %.0f ms\n", median(unpaged));
        std::printf("heap held by the model with %d cards: %.1f MiB (%.0f bytes a card)\n", kCards,
                    double(modelHeap) / (1024.0 * 1024.0), double(modelHeap) / kCards);
        std::printf("resident size: %.1f MiB with the model, %.1f MiB before loading\n", rssWithModel,
                    rssWithout);
        account.reset();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench_card_list: %s\n", error.what());
        return 1;
    }
    return 0;
}
