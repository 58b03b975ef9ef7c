// The card list's loading against the local backend: first pages of 49, 50 and more cards, the
// guards of the next-page request, a failed next page, and overlapping loads whose older answer
// arrives last (held back by the relay) and must be dropped.

#include "card_list_fixture.h"
#include "support/run_to_end.h"

#include <QTest>

using namespace tavrin;
using namespace tavrin::test;
using namespace Qt::StringLiterals;

namespace {

// Drives a CardListNotifier, built by CardListFixture over the local backend, through first loads,
// next pages, failures and overlapping loads. It checks the list's status, offset, hasMore and
// loadingMore flags along with the rows, titles and resets of its model. Requests pass through the
// fixture's relay, which counts them by a text fragment and whose rules can hold matching requests
// back for a delay or make them fail. Each test makes its own fixture with its own name and card
// count. kNextPage matches the request for the page after a full first page of 50.
const QByteArray kNextPage = QByteArrayLiteral("offset=50&");

// Started without being awaited, so the test goes on as soon as the load first suspends. done is
// shared, so the test can poll it with waitFor until the load has finished, even though the
// returned task is not kept.
QCoro::Task<> loadAndMark(CardListNotifier *list, CardFilter filter, std::shared_ptr<bool> done) {
    co_await list->loadCardsAsync(std::move(filter));
    *done = true;
}

// Same as loadAndMark, for a next-page request. If the call returns without suspending, done is
// already true when this returns, and nextPageWhileOneIsLoadingDoesNothing relies on that.
QCoro::Task<> loadMoreAndMark(CardListNotifier *list, std::shared_ptr<bool> done) {
    co_await list->loadMoreCardsAsync();
    *done = true;
}

// Titles the fixture reports, in list order: expectedTitles(0, 3) is "card 0 card 1 card 2", and a
// count of 0 gives an empty string, matching an empty model.
QString expectedTitles(int first, int count) {
    QStringList titles;
    for (int i = first; i < first + count; ++i) {
        titles.append(u"card %1"_s.arg(i));
    }
    return titles.join(u' ');
}

} // namespace

class TstCardListLoadingE2e : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void startsLoadingWithTheDefaultFilter();
    void pages_data();
    void pages();
    void nextPageWhileOneIsLoadingDoesNothing();
    void failedNextPageStopsPagingUntilTheNextLoad();
    void olderLoadAnsweringLastIsDropped_data();
    void olderLoadAnsweringLastIsDropped();
    void nextPageOfASupersededLoadIsDropped();
    void failedLoadIsTheErrorState();
    void invalidateReturnsToTheInitialState();

private:
    LocalBackend m_backend;
};

void TstCardListLoadingE2e::initTestCase() {
    m_backend = LocalBackend::fromEnvironment();
}

// A fresh list reports Loading with the default filter, offset 0 and hasMore set before anything
// is fetched, and the wait shows that creating it sends no bookmarks request.
void TstCardListLoadingE2e::startsLoadingWithTheDefaultFilter() {
    const auto fixture = CardListFixture::create(m_backend, u"initial"_s, 0);
    QCOMPARE(fixture->list().status(), CardListNotifier::Loading);
    QCOMPARE(fixture->list().filter(), CardFilter{});
    QCOMPARE(fixture->list().offset(), qint64(0));
    QVERIFY(fixture->list().hasMore());
    QVERIFY(!fixture->list().loadingMore());
    // It does not load by itself.
    QTest::qWait(50);
    QCOMPARE(fixture->relay->countRequests("/rest/v1/bookmarks"), 0);
}

// Cards in the account; the list after the first page; after one next-page request.
void TstCardListLoadingE2e::pages_data() {
    // With pages of 50, 49 cards fill less than a page, so hasMore drops at once and loadMore asks
    // for nothing. Exactly 50 leaves hasMore set, so one more request goes out and its empty
    // answer only clears hasMore. 120 gives 50 rows, then 100, with more still left.
    QTest::addColumn<int>("cards");
    QTest::addColumn<int>("firstCount");
    QTest::addColumn<bool>("firstHasMore");
    QTest::addColumn<int>("nextRequests");
    QTest::addColumn<int>("secondCount");
    QTest::addColumn<bool>("secondHasMore");
    QTest::addRow("49: no more pages, nothing asked") << 49 << 49 << false << 0 << 49 << false;
    QTest::addRow("50: one more request, an empty page changes nothing")
        << 50 << 50 << true << 1 << 50 << false;
    QTest::addRow("120: a second full page") << 120 << 50 << true << 1 << 100 << true;
    QTest::addRow("none") << 0 << 0 << false << 0 << 0 << false;
}

void TstCardListLoadingE2e::pages() {
    QFETCH(int, cards);
    QFETCH(int, firstCount);
    QFETCH(bool, firstHasMore);
    QFETCH(int, nextRequests);
    QFETCH(int, secondCount);
    QFETCH(bool, secondHasMore);
    const auto fixture = CardListFixture::create(m_backend, u"pages"_s, cards);
    CardListNotifier &list = fixture->list();

    // An empty string from runTask means the load ran to its end without an error. The offset then
    // equals the rows held, since the first page starts at 0.
    QCOMPARE(runTask(list.loadCardsAsync()), std::string());
    QCOMPARE(list.status(), CardListNotifier::Ready);
    QCOMPARE(fixture->model().count(), firstCount);
    QCOMPARE(list.offset(), qint64(firstCount));
    QCOMPARE(list.hasMore(), firstHasMore);
    QCOMPARE(fixture->titles(), expectedTitles(0, firstCount));

    // The spies are made after the first page, so they count only what the next-page request does.
    QSignalSpy inserted(&fixture->model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy loadingMore(&list, &CardListNotifier::loadingMoreChanged);
    const int resetsBefore = fixture->resets->count();
    QCOMPARE(runTask(list.loadMoreCardsAsync()), std::string());
    QCOMPARE(fixture->relay->countRequests(kNextPage), nextRequests);
    // loadingMore turns on and back off once per request sent, so it changes twice per request and
    // not at all when hasMore had already stopped paging.
    QCOMPARE(loadingMore.count(), nextRequests * 2);
    QCOMPARE(fixture->model().count(), secondCount);
    QCOMPARE(list.offset(), qint64(secondCount));
    QCOMPARE(list.hasMore(), secondHasMore);
    QVERIFY(!list.loadingMore());
    QCOMPARE(fixture->titles(), expectedTitles(0, secondCount));
    // A next page is appended rows, an empty one no change at all.
    QCOMPARE(inserted.count(), secondCount > firstCount ? 1 : 0);
    // Paging must leave the reset count where the first page put it.
    QCOMPARE(fixture->resets->count(), resetsBefore);
}

void TstCardListLoadingE2e::nextPageWhileOneIsLoadingDoesNothing() {
    const auto fixture = CardListFixture::create(m_backend, u"twice"_s, 120);
    CardListNotifier &list = fixture->list();
    QCOMPARE(runTask(list.loadCardsAsync()), std::string());
    auto first = std::make_shared<bool>(false);
    auto second = std::make_shared<bool>(false);
    loadMoreAndMark(&list, first);
    // The first next-page request is in flight, so loadingMore is already set when that call
    // suspends.
    QVERIFY(list.loadingMore());
    loadMoreAndMark(&list, second);
    QVERIFY(*second); // returned at once
    // Only the first request reached the relay, and its page was appended once: 50 + 50 = 100
    // rows.
    QVERIFY(waitFor([&first] { return *first; }));
    QCOMPARE(fixture->relay->countRequests(kNextPage), 1);
    QCOMPARE(fixture->model().count(), 100);
    QCOMPARE(fixture->titles(), expectedTitles(0, 100));
}

void TstCardListLoadingE2e::failedNextPageStopsPagingUntilTheNextLoad() {
    const auto fixture = CardListFixture::create(m_backend, u"failed-page"_s, 120);
    CardListNotifier &list = fixture->list();
    QCOMPARE(runTask(list.loadCardsAsync()), std::string());
    // Every offset=50 request now fails, with no delay.
    fixture->relay->addRule({kNextPage, {}, true});
    QCOMPARE(runTask(list.loadMoreCardsAsync()), std::string());
    // The list stays, only the paging stops.
    QCOMPARE(list.status(), CardListNotifier::Ready);
    QCOMPARE(fixture->model().count(), 50);
    QVERIFY(!list.hasMore());
    QVERIFY(!list.loadingMore());

    // With the relay letting requests through again, loadMore still sends nothing: the failed page
    // cleared hasMore, and only a new load sets it back.
    fixture->relay->clearRules();
    const int asked = fixture->relay->countRequests(kNextPage);
    QCOMPARE(runTask(list.loadMoreCardsAsync()), std::string());
    QCOMPARE(fixture->relay->countRequests(kNextPage), asked);

    // Applying the same default filter again counts as a new load; it restores hasMore, so the
    // next page of 50 arrives.
    QCOMPARE(runTask(list.applyCardFilterAsync(CardFilter{})), std::string());
    QVERIFY(list.hasMore());
    QCOMPARE(runTask(list.loadMoreCardsAsync()), std::string());
    QCOMPARE(fixture->model().count(), 100);
}

// Two loads overlap; the first is held back so that its answer comes after the second's. The
// list must end with the second filter's cards whichever way round, and the late answer must
// not touch the model.
void TstCardListLoadingE2e::olderLoadAnsweringLastIsDropped_data() {
    QTest::addColumn<bool>("olderFails");
    QTest::addRow("older load succeeds late") << false;
    QTest::addRow("older load fails late") << true;
}

void TstCardListLoadingE2e::olderLoadAnsweringLastIsDropped() {
    QFETCH(bool, olderFails);
    const auto fixture = CardListFixture::create(m_backend, u"overlap"_s, 60);
    CardListNotifier &list = fixture->list();
    // The older load asks for the oldest cards first; it is held back for a while.
    const CardFilter older{.sortDirection = SortDirection::asc};
    // Only the ascending load's request carries created_at.asc, so only it is held back by 700 ms,
    // and it fails afterwards when olderFails is set.
    fixture->relay->addRule(
        {QByteArrayLiteral("created_at.asc"), std::chrono::milliseconds(700), olderFails});
    auto olderDone = std::make_shared<bool>(false);
    // The older load starts first and suspends on the held request. The newer default load then
    // runs to its end, with cards 0 to 49, before the older answer arrives.
    loadAndMark(&list, older, olderDone);
    QCOMPARE(runTask(list.loadCardsAsync(CardFilter{})), std::string());
    QCOMPARE(fixture->titles(), expectedTitles(0, 50));
    // The spies start after the newer load, so they see only what the late answer does.
    QSignalSpy changed(&list, &ProviderBase::changed);
    QSignalSpy modelChanges(&fixture->model(), &QAbstractItemModel::modelReset);
    // Whether the late answer is data or an error, the list keeps the newer filter, its 50 rows
    // and its Ready status, and it neither emits changed nor resets the model.
    QVERIFY(waitFor([&olderDone] { return *olderDone; }));
    QCOMPARE(list.status(), CardListNotifier::Ready);
    QCOMPARE(list.filter(), CardFilter{});
    QCOMPARE(fixture->titles(), expectedTitles(0, 50));
    QCOMPARE(list.offset(), qint64(50));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(modelChanges.count(), 0);
}

// A next page of the old filter comes back after a new load started: it is dropped, and it does
// not block the new filter's next page.
void TstCardListLoadingE2e::nextPageOfASupersededLoadIsDropped() {
    const auto fixture = CardListFixture::create(m_backend, u"stale-page"_s, 120);
    CardListNotifier &list = fixture->list();
    QCOMPARE(runTask(list.loadCardsAsync()), std::string());
    // Holds the default filter's next page for 700 ms, so it is still pending when the new load
    // starts.
    fixture->relay->addRule({kNextPage, std::chrono::milliseconds(700), false});
    auto staleDone = std::make_shared<bool>(false);
    loadMoreAndMark(&list, staleDone);
    QVERIFY(list.loadingMore());

    const CardFilter oldest{.sortDirection = SortDirection::asc};
    // The ascending first page carries no offset=50, so the rule does not hold it back. Starting
    // that load clears loadingMore even though the old next page is still out.
    QCOMPARE(runTask(list.loadCardsAsync(oldest)), std::string());
    QVERIFY(!list.loadingMore());
    // The old filter's second page arrives after this and must not be appended. The model keeps
    // the 50 ascending cards, beginning with the oldest, card 119, at offset 50.
    QVERIFY(waitFor([&staleDone] { return *staleDone; }));
    QCOMPARE(fixture->model().count(), 50);
    QCOMPARE(fixture->model().cards().front().title, std::string("card 119"));
    QCOMPARE(list.offset(), qint64(50));
    QVERIFY(list.hasMore());
    QVERIFY(!list.loadingMore());

    fixture->relay->clearRules();
    // The new filter's own next page is not blocked by the stale one: card 119 down to card 20
    // gives 100 rows.
    QCOMPARE(runTask(list.loadMoreCardsAsync()), std::string());
    QCOMPARE(fixture->model().count(), 100);
    QCOMPARE(fixture->model().cards().back().title, std::string("card 20"));
}

void TstCardListLoadingE2e::failedLoadIsTheErrorState() {
    const auto fixture = CardListFixture::create(m_backend, u"failed-load"_s, 10);
    CardListNotifier &list = fixture->list();
    // Every bookmarks read fails at once, the first load included.
    fixture->relay->addRule({QByteArrayLiteral("GET /rest/v1/bookmarks"), {}, true});
    QCOMPARE(runTask(list.loadCardsAsync()), std::string());
    QCOMPARE(list.status(), CardListNotifier::Error);
    QVERIFY2(list.errorText().startsWith(u"Failed to fetch bookmarks: "_s), qPrintable(list.errorText()));
    // errorMessage maps the fetch failure to its no-connection message instead of returning the
    // given fallback.
    QCOMPARE(list.errorMessage(u"fallback"_s),
             u"Нет подключения к интернету. Проверьте сеть и попробуйте снова."_s);
    // A failed first load leaves offset 0 and hasMore set, so a later reload starts from the top.
    QCOMPARE(list.offset(), qint64(0));
    QVERIFY(list.hasMore());
    // Three attempts, each cut (the HTTP stack re-sends a cut request once by itself).
    QVERIFY(fixture->relay->countRequests("GET /rest/v1/bookmarks") >= 3);
    // In the Error state, a next-page request changes nothing.
    QCOMPARE(runTask(list.loadMoreCardsAsync()), std::string());
    QCOMPARE(list.status(), CardListNotifier::Error);

    fixture->relay->clearRules();
    // Once the relay lets requests through, reloadCardsAsync leaves the Error state and loads all
    // 10 cards as one page.
    QCOMPARE(runTask(list.reloadCardsAsync()), std::string());
    QCOMPARE(list.status(), CardListNotifier::Ready);
    QCOMPARE(fixture->model().count(), 10);
}

void TstCardListLoadingE2e::invalidateReturnsToTheInitialState() {
    const auto fixture = CardListFixture::create(m_backend, u"reset"_s, 60);
    CardListNotifier &list = fixture->list();
    // Sorting by title over 60 cards gives a first page of 50 and a next page of 10, so every
    // value differs from its initial one before invalidate.
    QCOMPARE(runTask(list.loadCardsAsync(CardFilter{.sortField = SortField::title})), std::string());
    QCOMPARE(runTask(list.loadMoreCardsAsync()), std::string());
    QCOMPARE(fixture->model().count(), 60);
    // invalidate takes effect at once, with no await: status, filter, offset, hasMore and the
    // model all return to what a fresh list shows.
    list.invalidate();
    QCOMPARE(list.status(), CardListNotifier::Loading);
    QCOMPARE(list.filter(), CardFilter{});
    QCOMPARE(list.offset(), qint64(0));
    QVERIFY(list.hasMore());
    QCOMPARE(fixture->model().count(), 0);
}

QTEST_GUILESS_MAIN(TstCardListLoadingE2e)
#include "tst_card_list_loading_e2e.moc"
