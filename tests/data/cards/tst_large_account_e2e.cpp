// An account larger than the backend's row cap (1000 rows per answer): the reads that want every
// row (counts, trash, favourites, the unpaged list, reminders) must come back complete, and
// paging through the card list must show every card once, even when all of them share one
// creation time (as after an import).

#include "card_list_fixture.h"
#include "support/run_to_end.h"

#include <QTest>
#include <set>

using namespace tavrin;
using namespace tavrin::test;
using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

namespace {

// Each count exceeds the 1000-row cap: 2500 live cards, 1100 trashed and 1050 with reminders. A
// read that stops after one answer would therefore come back short.
constexpr int kLive = 2500;
constexpr int kTrashed = 1100;
constexpr int kReminded = 1050;

// The ids go into a set, so comparing its size with an expected count catches cards repeated in
// place of missing ones, which a plain vector size would hide.
std::set<std::string> idsOf(const std::vector<Card> &cards) {
    std::set<std::string> ids;
    for (const Card &card : cards) {
        ids.insert(card.id);
    }
    return ids;
}

} // namespace

class TstLargeAccountE2e : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void countsAreComplete();
    void trashIsComplete();
    void favouritesAreComplete();
    void unpagedListIsComplete();
    void remindersAreComplete();
    void pagingShowsEveryCardOnce();

private:
    LocalBackend m_backend;
    std::unique_ptr<CardListFixture> m_fixture;
    std::string m_collection;
};

void TstLargeAccountE2e::initTestCase() {
    m_backend = LocalBackend::fromEnvironment();
    m_fixture = CardListFixture::create(m_backend, u"large"_s, 0);
    m_collection = m_fixture->account->insertCollection("quarter");
    const std::string createdAt = seededCreatedAt(0);
    const DateTime soon = DateTime::nowLocal().plus(std::chrono::hours(1));
    Json rows = Json::array();
    for (int i = 0; i < kLive; ++i) {
        Json row = cardRow(0, "live " + std::to_string(i));
        row["created_at"] = createdAt; // one import: every card the same time
        // Even indices 0..2498 give 1250 favourites, which is kLive / 2.
        row["is_favorite"] = i % 2 == 0;
        // The multiples of 3 in 0..2499 are 834 notes, which is (kLive + 2) / 3; the other 1666
        // cards are links.
        row["type"] = i % 3 == 0 ? "note" : "link";
        // Every fourth card, 625 in all (kLive / 4), goes into the one collection; the other 1875
        // have no collection.
        row["collection_id"] = i % 4 == 0 ? Json(m_collection) : Json(nullptr);
        if (i < kReminded) {
            // The first 1050 cards get reminders one hour ahead plus i % 500 minutes, so many
            // cards share a reminder time and the ordering check meets ties.
            row["remind_at"] = formatDateTime(soon.plus(std::chrono::minutes(i % 500)));
        }
        rows.push_back(std::move(row));
    }
    for (int i = 0; i < kTrashed; ++i) {
        Json row = cardRow(i, "trashed " + std::to_string(i));
        // Trashed together in threes: equal trash times must not lose or repeat cards.
        row["deleted_at"] = seededCreatedAt(i / 3);
        rows.push_back(std::move(row));
    }
    // All 3600 rows go in one insert; the size check confirms the backend stored every row.
    QCOMPARE(m_fixture->account->insertCards(rows).size(), std::size_t(kLive + kTrashed));
}

void TstLargeAccountE2e::cleanupTestCase() {
    m_fixture.reset();
}

void TstLargeAccountE2e::countsAreComplete() {
    const auto counts = runToEnd(m_fixture->data->cardRepository().fetchSectionCounts());
    QVERIFY2(counts.value, counts.error.c_str());
    QCOMPARE(counts.value->total, kLive);
    QCOMPARE(counts.value->favorites, kLive / 2);
    QCOMPARE(counts.value->notes, (kLive + 2) / 3);
    // The unsorted count is the cards with no collection: 2500 - 625 = 1875.
    QCOMPARE(counts.value->unsorted, kLive - kLive / 4);
    // Only one collection exists, so the map holds one entry with its 625 cards.
    QCOMPARE(counts.value->perCollection, (std::map<std::string, int>{{m_collection, kLive / 4}}));
}

void TstLargeAccountE2e::trashIsComplete() {
    const auto trash = runToEnd(m_fixture->data->cardRepository().fetchTrash());
    QVERIFY2(trash.value, trash.error.c_str());
    QCOMPARE(trash.value->size(), std::size_t(kTrashed));
    // The set size equal to the vector size shows that no trashed card comes twice, even though
    // the cards were trashed in threes sharing one time.
    QCOMPARE(idsOf(*trash.value).size(), std::size_t(kTrashed));
    for (std::size_t i = 1; i < trash.value->size(); ++i) {
        // The newest trash comes first: each deletedAt may equal the previous one but must not be
        // later.
        QVERIFY(!trash.value->at(i).deletedAt->isAfter(*trash.value->at(i - 1).deletedAt));
    }
}

void TstLargeAccountE2e::favouritesAreComplete() {
    FavoriteCardsProvider &favourites = m_fixture->data->favoriteCards();
    const auto cards = runToEnd(favourites.future());
    QVERIFY2(cards.value, cards.error.c_str());
    QCOMPARE(idsOf(*cards.value).size(), std::size_t(kLive / 2));
    // Every returned card must be flagged as a favourite, and the set size must be exactly 1250.
    QVERIFY(std::all_of(cards.value->begin(), cards.value->end(),
                        [](const Card &card) { return card.isFavorite; }));
}

void TstLargeAccountE2e::unpagedListIsComplete() {
    const CardRepository &repository = m_fixture->data->cardRepository();
    const auto all = runToEnd(repository.fetchCards());
    QVERIFY2(all.value, all.error.c_str());
    QCOMPARE(all.value->size(), std::size_t(kLive));
    QCOMPARE(idsOf(*all.value).size(), std::size_t(kLive));
    const auto links = runToEnd(repository.fetchCards(CardFilter{.excludeNotes = true}));
    QVERIFY2(links.value, links.error.c_str());
    // Excluding notes leaves 2500 - 834 = 1666 links.
    QCOMPARE(idsOf(*links.value).size(), std::size_t(kLive - (kLive + 2) / 3));
}

void TstLargeAccountE2e::remindersAreComplete() {
    const auto reminders = runToEnd(m_fixture->data->cardRepository().fetchUpcomingReminders());
    QVERIFY2(reminders.value, reminders.error.c_str());
    QCOMPARE(idsOf(*reminders.value).size(), std::size_t(kReminded));
    for (std::size_t i = 1; i < reminders.value->size(); ++i) {
        // Reminders come in ascending time, and equal times are allowed.
        QVERIFY(!reminders.value->at(i).remindAt->isBefore(*reminders.value->at(i - 1).remindAt));
    }
}

void TstLargeAccountE2e::pagingShowsEveryCardOnce() {
    CardListNotifier &list = m_fixture->list();
    QCOMPARE(runTask(list.loadCardsAsync()), std::string());
    // The loop is capped at kLive / 50 = 50 further loads, so a hasMore() that never turns false
    // fails the test rather than hanging it.
    for (int page = 1; list.hasMore(); ++page) {
        QVERIFY(page <= kLive / 50);
        QCOMPARE(runTask(list.loadMoreCardsAsync()), std::string());
        QCOMPARE(list.status(), CardListNotifier::Ready);
    }
    // The model count equals 2500, and so does the id set, so paging over cards with one shared
    // creation time showed each card exactly once.
    QCOMPARE(m_fixture->model().count(), kLive);
    QCOMPARE(idsOf(m_fixture->model().cards()).size(), std::size_t(kLive));
}

QTEST_GUILESS_MAIN(TstLargeAccountE2e)
#include "tst_large_account_e2e.moc"
