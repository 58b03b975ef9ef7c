// Search without a backend: the recent queries and their store, the 300 ms wait on a manual
// clock, answers that come back out of order, and the narrowing by type.

#include "cards/core/search/search_notifier.h"
#include "cards/core/search/search_service.h"
#include "platform/preferences.h"

#include <QCoro/QCoroSignal>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <map>
#include <memory>
#include <stdexcept>

using namespace tavrin;
using namespace std::chrono_literals;

namespace {

// The wait of the search on a clock the test moves by hand.
class ManualTimer : public DebounceTimer {
public:
    // Sets the due time to the manual clock's current value plus the delay and replaces any
    // waiting callback, so a restart before firing drops the earlier callback. For example, a
    // start at 200 ms with a 300 ms delay is due at 500 ms.
    void start(std::chrono::milliseconds delay, std::function<void()> fire) override {
        m_due = m_now + delay;
        m_fire = std::move(fire);
    }
    // Only forgets the callback. The due time stays, but with no callback set, advance fires
    // nothing and pending() is false.
    void cancel() override { m_fire = nullptr; }

    // Moves the clock and fires at most one callback, once the clock reaches or passes the due
    // time. For example, after a 300 ms start at 0, advance(299ms) fires nothing and a further
    // advance(1ms) fires. The callback is moved out and cleared before it runs, so if the callback
    // starts the timer again, the new callback survives. If the clearing came after the call, it
    // would wipe that restart.
    void advance(std::chrono::milliseconds by) {
        m_now += by;
        if (m_fire && m_now >= m_due) {
            std::function<void()> fire = std::move(m_fire);
            m_fire = nullptr;
            fire();
        }
    }
    // True from a start until the callback fires or is cancelled. The blank-query test uses it to
    // show that no search is waiting.
    bool pending() const { return static_cast<bool>(m_fire); }

private:
    // Manual time starts at zero and only advance moves it.
    std::chrono::milliseconds m_now{0};
    std::chrono::milliseconds m_due{0};
    // Empty when nothing waits. start, cancel and advance all test and set this field.
    std::function<void()> m_fire;
};

// One search request the test answers when it chooses.
class Gate : public QObject {
    Q_OBJECT

public:
    // The answer arrives; the awaiting search resumes from the event loop.
    void open() {
        // The emit resumes the coroutine in FakeBackend::search that awaits this signal. The fixed
        // number of processEvents rounds then lets the search's continuation and the notifier's
        // handling run before open returns, so the test can check status and results right after
        // calling open().
        emit opened();
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
    }

signals:
    // The signal FakeBackend::search suspends on. Each emit lets that request finish.
    void opened();
};

// Only the id, title and type are filled in. The title repeats the id, so tests can tell results
// apart by id alone.
Card cardOf(const std::string &id, BookmarkType type) {
    Card card;
    card.id = id;
    card.title = id;
    card.type = type;
    return card;
}

// Records every query and answers each once its gate opens (with the query as the one card's id,
// or a failure for the query "fail").
struct FakeBackend {
    // Every query sent, in order. A duplicate query is listed twice, which lets the tests assert
    // exactly which requests left the notifier.
    QStringList queries;
    // Keyed by query text. A repeated query overwrites the earlier gate, so the earlier request
    // could no longer be opened from the test.
    std::map<QString, std::shared_ptr<Gate>> gates;

    // Only the search operation is filled in. Tests built on this backend exercise sending and
    // answering, not the recent-query store.
    SearchOperations operations() {
        SearchOperations ops;
        ops.search = [this](QString query) { return search(std::move(query)); };
        return ops;
    }

    // Records the query and parks it behind a fresh gate until the test opens it. The shared_ptr
    // is held both by the map and by this coroutine frame. A query that is never opened stays
    // suspended for the rest of the test.
    QCoro::Task<std::vector<Card>> search(QString query) {
        queries.append(query);
        auto gate = std::make_shared<Gate>();
        gates[query] = gate;
        co_await qCoro(gate.get(), &Gate::opened);
        // The failure is thrown only after the gate opens, so an error reaches the notifier when
        // the test chooses, not when the request is sent.
        if (query == QStringLiteral("fail")) {
            throw std::runtime_error("Failed to search bookmarks: HTTP 500");
        }
        // Always two cards: the query as a link and the query plus "-video" as a video. The
        // type-chip test relies on this pair to show the filter removing one of them.
        std::vector<Card> cards{cardOf(query.toStdString(), BookmarkType::link),
                                cardOf(query.toStdString() + "-video", BookmarkType::video)};
        co_return cards;
    }
};

// Converts from UTF-8 so that Cyrillic literals in the rows arrive intact.
QStringList list(std::initializer_list<const char *> items) {
    QStringList result;
    for (const char *item : items) {
        result.append(QString::fromUtf8(item));
    }
    return result;
}

// Both ends are inclusive, so numbered(1, 10) gives q1 to q10. That is ten entries, the cap the
// recent-query rows are built around.
QStringList numbered(int from, int to) {
    QStringList result;
    for (int i = from; i <= to; ++i) {
        result.append(QStringLiteral("q%1").arg(i));
    }
    return result;
}

} // namespace

class TstSearch : public QObject {
    Q_OBJECT

private slots:
    void recentSearchAdded_data();
    void recentSearchAdded();
    void storeFailuresAreSwallowed_data();
    void storeFailuresAreSwallowed();
    void readingCutsAnOverlongList();
    void recentSearchesAreEachUsersOwn();
    void onlyAQueryLeftFor300msIsSent();
    void blankQueryShowsNothingAndSendsNothing_data();
    void blankQueryShowsNothingAndSendsNothing();
    void olderAnswerAfterANewerOneIsDropped();
    void answerToAQueryChangedMeanwhileIsDropped();
    void failureIsTheErrorStateUntilTheNextQuery();
    void typeChipNarrowsOnTheClient();
    void submitKeepsTrimmedRecentQueries();
    void invalidateDropsTheQueryAndItsSearch();
};

// Each row gives the stored list before, the query added, and the expected list, with the newest
// entry first.
void TstSearch::recentSearchAdded_data() {
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("after");
    QTest::addRow("first query") << QStringList() << "кошки" << list({"кошки"});
    QTest::addRow("blank is ignored") << list({"a"}) << "   " << list({"a"});
    QTest::addRow("empty is ignored") << list({"a"}) << "" << list({"a"});
    QTest::addRow("second entry moves to the front, others keep their order")
        << list({"a", "b", "c"}) << "b" << list({"b", "a", "c"});
    QTest::addRow("equality is exact and case-sensitive") << list({"a", "b"}) << "B" << list({"B", "a", "b"});
    // Adding "new" to q1..q10 gives new, q1..q9: the list stays at ten and the last entry, q10,
    // drops off.
    QTest::addRow("an eleventh query drops the oldest")
        << numbered(1, 10) << "new" << (QStringList{QStringLiteral("new")} + numbered(1, 9));
    // A query already in a full list only moves to the front. q10 leads, q1..q9 follow and the
    // length stays ten.
    QTest::addRow("a repeat at the cap drops nothing else")
        << numbered(1, 10) << "q10" << (QStringList{QStringLiteral("q10")} + numbered(1, 9));
}

// Checks each row twice: once with the pure list function, then through SearchService backed by an
// in-memory store.
void TstSearch::recentSearchAdded() {
    QFETCH(QStringList, before);
    QFETCH(QString, query);
    QFETCH(QStringList, after);
    QCOMPARE(withRecentSearch(before, query), after);

    // The same through the service and its store.
    std::optional<QStringList> stored = before.isEmpty() ? std::nullopt : std::optional(before);
    RecentSearchStore store{
        .read = [&stored] { return stored; },
        .write = [&stored](const QStringList &value) { stored = value; },
        .remove = [&stored] { stored.reset(); },
    };
    SearchService service(nullptr, store);
    service.addRecentSearch(query);
    QCOMPARE(service.readRecentSearches(), after);
    // Clearing must go through remove, which leaves the store empty (nullopt), and a read
    // afterwards gives an empty list.
    service.clearRecentSearches();
    QVERIFY(!stored.has_value());
    QCOMPARE(service.readRecentSearches(), QStringList());
}

void TstSearch::storeFailuresAreSwallowed_data() {
    QTest::addColumn<bool>("readFails");
    QTest::addColumn<bool>("writeFails");
    QTest::addRow("read fails") << true << false;
    QTest::addRow("write fails") << false << true;
    QTest::addRow("both fail") << true << true;
}

// In every row the store's remove throws, and its read or write throws depending on the row. None
// of these exceptions may escape add, clear or read.
void TstSearch::storeFailuresAreSwallowed() {
    QFETCH(bool, readFails);
    QFETCH(bool, writeFails);
    QStringList stored = list({"old"});
    RecentSearchStore store{
        .read = [&]() -> std::optional<QStringList> {
            if (readFails) {
                throw std::runtime_error("disk gone");
            }
            return stored;
        },
        .write =
            [&](const QStringList &value) {
                if (writeFails) {
                    throw std::runtime_error("read-only file");
                }
                stored = value;
            },
        .remove = [] { throw std::runtime_error("read-only file"); },
    };
    SearchService service(nullptr, store);
    service.addRecentSearch(QStringLiteral("new"));
    service.clearRecentSearches();
    // A failing read gives an empty list instead of an error.
    QCOMPARE(service.readRecentSearches(), readFails ? QStringList() : stored);
    // When the read fails, the add writes nothing, so "old" stays even if writing works. Only in
    // the row where neither read nor write fails does "new" get stored ahead of "old". Because
    // remove always throws, clearing leaves the stored list as it was.
    QCOMPARE(stored, writeFails ? list({"old"}) : readFails ? list({"old"}) : list({"new", "old"}));
}

void TstSearch::readingCutsAnOverlongList() {
    // Only read is given, and it returns fourteen entries. Reading keeps the first ten, q1 to q10.
    RecentSearchStore store{.read = [] { return std::optional(numbered(1, 14)); }};
    SearchService service(nullptr, store);
    QCOMPARE(service.readRecentSearches(), numbered(1, 10));
}

// Two users on one machine share the preference file, never their recent queries.
void TstSearch::recentSearchesAreEachUsersOwn() {
    // The temporary directory holds the ini file, so each run starts from an empty preference file
    // that is removed afterwards.
    QTemporaryDir dir;
    Preferences preferences(dir.filePath(QStringLiteral("tavrin.ini")));
    QString user = QStringLiteral("user-a");
    // The user function is called on every store access, so reassigning the local variable
    // switches whose list the service reads and writes.
    SearchService service(nullptr, RecentSearchStore::inPreferences(preferences, [&user] { return user; }));
    service.addRecentSearch(QStringLiteral("кот"));
    QCOMPARE(service.readRecentSearches(), list({"кот"}));

    // user-b adds a query, clears the list and adds another query, so user-b ends up with only the
    // last query while user-a's list stays untouched.
    user = QStringLiteral("user-b");
    QCOMPARE(service.readRecentSearches(), QStringList());
    service.addRecentSearch(QStringLiteral("пёс"));
    service.clearRecentSearches();
    service.addRecentSearch(QStringLiteral("ёж"));

    user = QStringLiteral("user-a");
    QCOMPARE(service.readRecentSearches(), list({"кот"}));
    // Without a user: a list of its own, which no user sees.
    user.clear();
    service.addRecentSearch(QStringLiteral("тайна"));
    QCOMPARE(service.readRecentSearches(), list({"тайна"}));
    user = QStringLiteral("user-b");
    QCOMPARE(service.readRecentSearches(), list({"ёж"}));

    // The screen's list follows the user who signs in.
    SearchNotifier search(SearchOperations::of(service), std::make_unique<ManualTimer>());
    search.reloadRecentSearches();
    QCOMPARE(search.recentSearches(), list({"ёж"}));
    user = QStringLiteral("user-a");
    // invalidate re-reads the recent list for whoever is now the user, so user-a's query shows up
    // without an explicit reload.
    search.invalidate();
    QCOMPARE(search.recentSearches(), list({"кот"}));
}

// The second setQuery at 200 ms restarts the wait, making it due at 500 ms. At 499 ms nothing has
// been sent, yet the status already shows Loading. One more millisecond sends only the
// three-letter query. The two-letter query is never sent.
void TstSearch::onlyAQueryLeftFor300msIsSent() {
    FakeBackend backend;
    auto timer = std::make_unique<ManualTimer>();
    ManualTimer &clock = *timer;
    SearchNotifier search(backend.operations(), std::move(timer));
    search.setQuery(QStringLiteral("ко"));
    clock.advance(200ms);
    search.setQuery(QStringLiteral("кош"));
    clock.advance(299ms);
    QCOMPARE(backend.queries, QStringList());
    QCOMPARE(search.status(), SearchNotifier::Loading);
    clock.advance(1ms);
    // One request, for the three letters.
    QCOMPARE(backend.queries, list({"кош"}));
    // A query with spaces around is sent trimmed; the field keeps them.
    search.setQuery(QStringLiteral("  кошка "));
    clock.advance(300ms);
    QCOMPARE(backend.queries, list({"кош", "кошка"}));
    QCOMPARE(search.query(), QStringLiteral("  кошка "));
    // Opening this gate lets the answer through, and the fake backend's two cards become the two
    // results.
    backend.gates[QStringLiteral("кошка")]->open();
    QCOMPARE(search.status(), SearchNotifier::Ready);
    QCOMPARE(search.resultCount(), 2);
}

void TstSearch::blankQueryShowsNothingAndSendsNothing_data() {
    QTest::addColumn<QString>("query");
    QTest::addRow("empty") << QString();
    QTest::addRow("spaces only") << QStringLiteral("   ");
    QTest::addRow("tab and newline") << QStringLiteral("\t\n");
}

// A real search runs first so that results exist. A blank query must then clear them at once, set
// the status to Ready, leave no wait pending, and send nothing even after a long advance.
void TstSearch::blankQueryShowsNothingAndSendsNothing() {
    QFETCH(QString, query);
    FakeBackend backend;
    auto timer = std::make_unique<ManualTimer>();
    ManualTimer &clock = *timer;
    SearchNotifier search(backend.operations(), std::move(timer));
    search.setQuery(QStringLiteral("кот"));
    clock.advance(300ms);
    backend.gates[QStringLiteral("кот")]->open();
    QCOMPARE(search.resultCount(), 2);
    search.setQuery(query);
    QVERIFY(!search.hasQuery());
    QCOMPARE(search.status(), SearchNotifier::Ready);
    QCOMPARE(search.resultCount(), 0);
    QVERIFY(!clock.pending());
    clock.advance(1000ms);
    QCOMPARE(backend.queries, list({"кот"}));
}

// Both requests are sent before either answers. The newer one is answered first, and the older
// answer arriving later must neither reset the model nor replace the results.
void TstSearch::olderAnswerAfterANewerOneIsDropped() {
    FakeBackend backend;
    auto timer = std::make_unique<ManualTimer>();
    ManualTimer &clock = *timer;
    SearchNotifier search(backend.operations(), std::move(timer));
    search.setQuery(QStringLiteral("old"));
    clock.advance(300ms);
    search.setQuery(QStringLiteral("new"));
    clock.advance(300ms);
    QCOMPARE(backend.queries, list({"old", "new"}));
    backend.gates[QStringLiteral("new")]->open();
    QCOMPARE(search.status(), SearchNotifier::Ready);
    QCOMPARE(search.allResults().front().id, std::string("new"));
    QSignalSpy resets(search.results(), &QAbstractItemModel::modelReset);
    backend.gates[QStringLiteral("old")]->open();
    QCOMPARE(resets.count(), 0);
    QCOMPARE(search.allResults().front().id, std::string("new"));
    QCOMPARE(search.status(), SearchNotifier::Ready);
}

// The failure for "fail" arrives after the query has already become "failed". It must be dropped:
// no error text appears, and the status stays Loading for the query still waiting.
void TstSearch::answerToAQueryChangedMeanwhileIsDropped() {
    FakeBackend backend;
    auto timer = std::make_unique<ManualTimer>();
    ManualTimer &clock = *timer;
    SearchNotifier search(backend.operations(), std::move(timer));
    search.setQuery(QStringLiteral("fail"));
    clock.advance(300ms);
    // The user typed on; the new query still waits.
    search.setQuery(QStringLiteral("failed"));
    backend.gates[QStringLiteral("fail")]->open();
    QCOMPARE(search.status(), SearchNotifier::Loading);
    QCOMPARE(search.errorText(), QString());
    clock.advance(300ms);
    backend.gates[QStringLiteral("failed")]->open();
    QCOMPARE(search.status(), SearchNotifier::Ready);
}

// The error state carries the exception's message and no results. A new query returns the status
// to Loading immediately, before its 300 ms wait ends.
void TstSearch::failureIsTheErrorStateUntilTheNextQuery() {
    FakeBackend backend;
    auto timer = std::make_unique<ManualTimer>();
    ManualTimer &clock = *timer;
    SearchNotifier search(backend.operations(), std::move(timer));
    search.setQuery(QStringLiteral("fail"));
    clock.advance(300ms);
    backend.gates[QStringLiteral("fail")]->open();
    QCOMPARE(search.status(), SearchNotifier::Error);
    QCOMPARE(search.errorText(), QStringLiteral("Failed to search bookmarks: HTTP 500"));
    QCOMPARE(search.resultCount(), 0);
    search.setQuery(QStringLiteral("fails"));
    QCOMPARE(search.status(), SearchNotifier::Loading);
    clock.advance(300ms);
    backend.gates[QStringLiteral("fails")]->open();
    QCOMPARE(search.status(), SearchNotifier::Ready);
}

// Type narrowing runs on the client. Switching chips changes resultCount but leaves allResults and
// the single backend request untouched.
void TstSearch::typeChipNarrowsOnTheClient() {
    FakeBackend backend;
    auto timer = std::make_unique<ManualTimer>();
    ManualTimer &clock = *timer;
    SearchNotifier search(backend.operations(), std::move(timer));
    search.setQuery(QStringLiteral("кот"));
    clock.advance(300ms);
    backend.gates[QStringLiteral("кот")]->open();
    QCOMPARE(search.resultCount(), 2);
    search.setTypeFilter(QStringLiteral("video"));
    QCOMPARE(search.resultCount(), 1);
    QCOMPARE(search.results()->idAt(0), QStringLiteral("кот-video"));
    // No image among the results: nothing is shown though the backend found cards.
    search.setTypeFilter(QStringLiteral("image"));
    QCOMPARE(search.resultCount(), 0);
    QCOMPARE(search.allResults().size(), std::size_t(2));
    QCOMPARE(backend.queries.size(), 1);
    search.setTypeFilter(QString());
    QCOMPARE(search.resultCount(), 2);

    const std::vector<Card> cards{cardOf("n", BookmarkType::note), cardOf("d", BookmarkType::document),
                                  cardOf("l", BookmarkType::link)};
    // An empty type keeps every card, and "link" matches only the link card.
    QCOMPARE(cardsOfType(cards, QStringLiteral("link")).size(), std::size_t(1));
    QCOMPARE(cardsOfType(cards, QString()).size(), std::size_t(3));
}

// Only the recent-query operations are given. Submitting never starts a search here.
void TstSearch::submitKeepsTrimmedRecentQueries() {
    QStringList added;
    QStringList stored;
    SearchOperations ops;
    ops.addRecent = [&](const QString &query) {
        added.append(query);
        stored = withRecentSearch(stored, query);
    };
    ops.readRecent = [&] { return stored; };
    ops.clearRecent = [&] { stored.clear(); };
    SearchNotifier search(ops, std::make_unique<ManualTimer>());
    QSignalSpy recentChanges(&search, &SearchNotifier::recentSearchesChanged);
    // The surrounding spaces are trimmed before storing. A blank submit stores nothing and emits
    // no change, so the signal fires exactly once.
    search.submit(QStringLiteral("  кот  "));
    search.submit(QStringLiteral("   "));
    QCOMPARE(added, list({"кот"}));
    QCOMPARE(search.recentSearches(), list({"кот"}));
    QCOMPARE(recentChanges.count(), 1);
    search.clearRecentSearches();
    QCOMPARE(search.recentSearches(), QStringList());
}

// invalidate between sending and answering must make the late answer land nowhere. The query and
// results are cleared and the status is Ready, but the type chip is kept.
void TstSearch::invalidateDropsTheQueryAndItsSearch() {
    FakeBackend backend;
    auto timer = std::make_unique<ManualTimer>();
    ManualTimer &clock = *timer;
    SearchNotifier search(backend.operations(), std::move(timer));
    search.setTypeFilter(QStringLiteral("video"));
    search.setQuery(QStringLiteral("кот"));
    clock.advance(300ms);
    search.invalidate();
    backend.gates[QStringLiteral("кот")]->open();
    QCOMPARE(search.query(), QString());
    QCOMPARE(search.resultCount(), 0);
    QCOMPARE(search.status(), SearchNotifier::Ready);
    // The type chip is kept for the whole run.
    QCOMPARE(search.typeFilter(), QStringLiteral("video"));
    // Waiting searches are dropped too.
    search.setQuery(QStringLiteral("пёс"));
    // invalidate also cancels the waiting search, so advancing past 300 ms sends nothing more.
    search.invalidate();
    clock.advance(300ms);
    QCOMPARE(backend.queries, list({"кот"}));
}

// Creates a QCoreApplication without a GUI. Gate::open's processEvents calls need that
// application.
QTEST_GUILESS_MAIN(TstSearch)
#include "tst_search.moc"
