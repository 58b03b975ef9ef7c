// The card repository's writes and procedures against the local backend, the prefixes of its
// failure texts, and the upcoming reminders of a member of a shared collection.

#include "backend_proxy.h"
#include "data/cards/card_repository.h"
#include "support/run_to_end.h"
#include "test_account.h"

#include <QTest>
#include <set>

using namespace tavrin;
using namespace tavrin::test;
using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

namespace {

// The URL is built from the title, so "created" gives domain "example.test"; the single tag "t1"
// lets bulkMoveAndTags test adding a tag already present.
Card newCard(const std::string &title) {
    Card card;
    card.title = title;
    card.url = "https://example.test/" + title;
    card.tags = {"t1"};
    return card;
}

// Used as the retry policy's sleep: it appends the requested duration in milliseconds and
// completes at once, so retries take no real time and the test can compare the waits.
QCoro::Task<> recordWait(std::shared_ptr<QList<int>> waits, std::chrono::milliseconds duration) {
    waits->append(static_cast<int>(duration.count()));
    co_return;
}

} // namespace

class TstCardWritesE2e : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void createStoresTheSignedInUser();
    void updateReadsTheRowBack();
    void updateOfAMissingRowFails();
    void cachePageKeepsOrReplacesTheHtml();
    void reminderSetAndCleared();
    void favouriteAndBulkFavourite();
    void trashRoundTrip();
    void bulkMoveAndTags();
    void reorder();
    void failurePrefixes_data();
    void failurePrefixes();
    void remindersAreTheUsersOwn();

private:
    // Creates a card or ends the whole run with qFatal; QVERIFY cannot be used in a function that
    // returns a value.
    Card stored(const std::string &title);
    // Reads a card back by id; a failed read and a missing row are both fatal here.
    Card reread(const std::string &id);

    LocalBackend m_backend;
    std::unique_ptr<TestAccount> m_account;
    // Every test below inserts its own cards into this shared account, so the tests do not depend
    // on each other's rows.
    std::unique_ptr<CardRepository> m_repository;
};

void TstCardWritesE2e::initTestCase() {
    m_backend = LocalBackend::fromEnvironment();
    m_account = TestAccount::create(m_backend, u"writes"_s);
    m_repository = std::make_unique<CardRepository>(m_account->client());
}

void TstCardWritesE2e::cleanupTestCase() {
    m_repository.reset();
    m_account.reset();
}

Card TstCardWritesE2e::stored(const std::string &title) {
    const auto created = runToEnd(m_repository->createCard(newCard(title)));
    if (!created.value) {
        qFatal("createCard failed: %s", created.error.c_str());
    }
    return *created.value;
}

Card TstCardWritesE2e::reread(const std::string &id) {
    const auto card = runToEnd(m_repository->fetchCard(id));
    if (!card.value || !card.value->has_value()) {
        qFatal("fetchCard failed: %s", card.error.c_str());
    }
    return **card.value;
}

void TstCardWritesE2e::createStoresTheSignedInUser() {
    Card card = newCard("created");
    // The user id set here is not the one stored: the created row carries the signed-in account's
    // id.
    card.userId = "someone-else";
    const auto created = runToEnd(m_repository->createCard(card));
    QVERIFY2(created.value, created.error.c_str());
    QVERIFY(!created.value->id.empty());
    QCOMPARE(QString::fromStdString(created.value->userId), m_account->userId());
    QCOMPARE(created.value->title, std::string("created"));
    QCOMPARE(created.value->domain.value_or(""), std::string("example.test"));
    QCOMPARE(created.value->tags, std::vector<std::string>{"t1"});
}

void TstCardWritesE2e::updateReadsTheRowBack() {
    Card card = stored("before");
    card.title = "after";
    card.url = "https://other.test/";
    // The returned card is the row as read back after the update, which is how the new domain
    // "other.test" shows up.
    const auto updated = runToEnd(m_repository->updateCard(card));
    QVERIFY2(updated.value, updated.error.c_str());
    QCOMPARE(updated.value->title, std::string("after"));
    QCOMPARE(updated.value->domain.value_or(""), std::string("other.test"));
}

void TstCardWritesE2e::updateOfAMissingRowFails() {
    Card card = newCard("ghost");
    card.id = "00000000-0000-4000-8000-000000000000";
    const auto updated = runToEnd(m_repository->updateCard(card));
    QVERIFY(!updated.value);
    QVERIFY2(updated.error.starts_with("Failed to update bookmark: "), updated.error.c_str());
    // The error must be longer than the prefix, so some detail follows it.
    QVERIFY2(updated.error.size() > std::string("Failed to update bookmark: ").size(), updated.error.c_str());
}

void TstCardWritesE2e::cachePageKeepsOrReplacesTheHtml() {
    const Card card = stored("cached");
    // cachePage reports success as an empty error string, the same convention runTask yields for
    // every write below.
    QCOMPARE(runTask(m_repository->cachePage(card.id, "first text", std::string("<p>one</p>"))),
             std::string());
    Card read = reread(card.id);
    QCOMPARE(read.fullText.value_or(""), std::string("first text"));
    QCOMPARE(read.cachedHtml.value_or(""), std::string("<p>one</p>"));
    // The cache time is read back as a local time, not UTC.
    QVERIFY(read.cachedAt.has_value() && !read.cachedAt->isUtc());

    // Omitting the HTML updates only the text: "<p>one</p>" from the first call is kept.
    QCOMPARE(runTask(m_repository->cachePage(card.id, "second text")), std::string());
    read = reread(card.id);
    QCOMPARE(read.fullText.value_or(""), std::string("second text"));
    QCOMPARE(read.cachedHtml.value_or(""), std::string("<p>one</p>"));

    // Passing HTML again replaces the stored copy.
    QCOMPARE(runTask(m_repository->cachePage(card.id, "third", std::string("<p>two</p>"))), std::string());
    QCOMPARE(reread(card.id).cachedHtml.value_or(""), std::string("<p>two</p>"));
}

void TstCardWritesE2e::reminderSetAndCleared() {
    const Card card = stored("reminded");
    const DateTime time = DateTime::local(CivilTime{2031, 7, 14, 18, 30, 0, 0});
    QCOMPARE(runTask(m_repository->updateRemindAt(card.id, time)), std::string());
    QCOMPARE(reread(card.id).remindAt, std::optional<DateTime>(time));
    // std::nullopt clears the reminder rather than leaving it unchanged.
    QCOMPARE(runTask(m_repository->updateRemindAt(card.id, std::nullopt)), std::string());
    QVERIFY(!reread(card.id).remindAt.has_value());
}

void TstCardWritesE2e::favouriteAndBulkFavourite() {
    const Card a = stored("fav a");
    const Card b = stored("fav b");
    QCOMPARE(runTask(m_repository->setFavorite(a.id, true)), std::string());
    QVERIFY(reread(a.id).isFavorite);
    QCOMPARE(runTask(m_repository->setFavorite(a.id, false)), std::string());
    QVERIFY(!reread(a.id).isFavorite);
    // The bulk form only ever adds to the favourites.
    QCOMPARE(runTask(m_repository->bulkSetFavorite({a.id, b.id})), std::string());
    QVERIFY(reread(a.id).isFavorite && reread(b.id).isFavorite);
}

void TstCardWritesE2e::trashRoundTrip() {
    const Card a = stored("trash a");
    const Card b = stored("trash b");
    // Collects the ids of the trashed cards; a failed fetch gives an empty set.
    const auto idsInTrash = [this] {
        std::set<std::string> ids;
        const auto trash = runToEnd(m_repository->fetchTrash());
        for (const Card &card : trash.value.value_or(std::vector<Card>{})) {
            ids.insert(card.id);
        }
        return ids;
    };
    // Soft delete marks the rows as deleted and lists them in the trash, while fetchCard still
    // finds them.
    QCOMPARE(runTask(m_repository->softDeleteBookmarks({a.id, b.id})), std::string());
    QVERIFY(idsInTrash().contains(a.id) && idsInTrash().contains(b.id));
    QVERIFY(reread(a.id).deletedAt.has_value());

    QCOMPARE(runTask(m_repository->restoreBookmarks({a.id})), std::string());
    QVERIFY(!reread(a.id).deletedAt.has_value());

    // After a permanent delete the read by id succeeds with no card, as for an id that never
    // existed.
    QCOMPARE(runTask(m_repository->permanentDeleteBookmarks({b.id})), std::string());
    const auto gone = runToEnd(m_repository->fetchCard(b.id));
    QVERIFY(gone.value && !gone.value->has_value());

    // Card a is trashed again so that emptyTrash has a row to remove.
    QCOMPARE(runTask(m_repository->softDeleteBookmarks({a.id})), std::string());
    QCOMPARE(runTask(m_repository->emptyTrash()), std::string());
    QVERIFY(idsInTrash().empty());
}

void TstCardWritesE2e::bulkMoveAndTags() {
    const std::string collection = m_account->insertCollection("target");
    const Card a = stored("move a");
    const Card b = stored("move b");
    QCOMPARE(runTask(m_repository->bulkMoveBookmarks({a.id, b.id}, collection)), std::string());
    QCOMPARE(reread(a.id).collectionId, std::optional<std::string>(collection));
    // Moving to std::nullopt makes a unsorted, while b, not named in the call, stays in the target
    // collection.
    QCOMPARE(runTask(m_repository->bulkMoveBookmarks({a.id}, std::nullopt)), std::string());
    QVERIFY(!reread(a.id).collectionId.has_value());
    QCOMPARE(reread(b.id).collectionId, std::optional<std::string>(collection));

    // "t1" is already on both cards; it must remain once, not be duplicated, while "new tag" is
    // added.
    QCOMPARE(runTask(m_repository->bulkAddTags({a.id, b.id}, {"t1", "new tag"})), std::string());
    const std::vector<std::string> tags = reread(a.id).tags;
    QVERIFY(std::find(tags.begin(), tags.end(), "new tag") != tags.end());
    QCOMPARE(std::count(tags.begin(), tags.end(), "t1"), 1);
}

void TstCardWritesE2e::reorder() {
    const Card a = stored("order a");
    const Card b = stored("order b");
    const Card c = stored("order c");
    // Each card's sort order becomes its position in the given list: c gets 0, a 1 and b 2.
    QCOMPARE(runTask(m_repository->reorderBookmarks({c.id, a.id, b.id})), std::string());
    QCOMPARE(reread(c.id).sortOrder, 0);
    QCOMPARE(reread(a.id).sortOrder, 1);
    QCOMPARE(reread(b.id).sortOrder, 2);
}

// Every operation against a backend that cannot be reached: its own prefix, then the transport
// failure's text. Only the list read repeats (600 ms and 1200 ms on the injected clock).
void TstCardWritesE2e::failurePrefixes_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QList<int>>("waits");
    // An empty list means the operation made no retry wait.
    const QList<int> none;
    QTest::addRow("fetchCards") << u"fetchCards"_s << u"Failed to fetch bookmarks: "_s
                                << QList<int>{600, 1200};
    QTest::addRow("fetchCards without a page")
        << u"fetchAllCards"_s << u"Failed to fetch bookmarks: "_s << QList<int>{600, 1200};
    QTest::addRow("fetchCard") << u"fetchCard"_s << u"Failed to fetch bookmark: "_s << none;
    QTest::addRow("fetchSectionCounts") << u"fetchSectionCounts"_s << u"Failed to fetch counts: "_s << none;
    QTest::addRow("fetchTrash") << u"fetchTrash"_s << u"Failed to fetch trash: "_s << none;
    QTest::addRow("fetchUpcomingReminders")
        << u"fetchUpcomingReminders"_s << u"Failed to fetch upcoming reminders: "_s << none;
    QTest::addRow("createCard") << u"createCard"_s << u"Failed to create bookmark: "_s << none;
    QTest::addRow("updateCard") << u"updateCard"_s << u"Failed to update bookmark: "_s << none;
    QTest::addRow("setFavorite") << u"setFavorite"_s << u"Failed to toggle favorite: "_s << none;
    QTest::addRow("cachePage") << u"cachePage"_s << u"Failed to cache page: "_s << none;
    QTest::addRow("updateRemindAt") << u"updateRemindAt"_s << u"Failed to set reminder: "_s << none;
    QTest::addRow("softDeleteBookmarks")
        << u"softDeleteBookmarks"_s << u"Failed to move to trash: "_s << none;
    QTest::addRow("restoreBookmarks") << u"restoreBookmarks"_s << u"Failed to restore bookmarks: "_s << none;
    QTest::addRow("permanentDeleteBookmarks")
        << u"permanentDeleteBookmarks"_s << u"Failed to permanently delete: "_s << none;
    QTest::addRow("emptyTrash") << u"emptyTrash"_s << u"Failed to empty trash: "_s << none;
    QTest::addRow("bulkMoveBookmarks") << u"bulkMoveBookmarks"_s << u"Failed to bulk move: "_s << none;
    QTest::addRow("bulkAddTags") << u"bulkAddTags"_s << u"Failed to bulk add tags: "_s << none;
    QTest::addRow("bulkSetFavorite") << u"bulkSetFavorite"_s << u"Failed to bulk set favorite: "_s << none;
    QTest::addRow("reorderBookmarks") << u"reorderBookmarks"_s << u"Failed to reorder bookmarks: "_s << none;
}

void TstCardWritesE2e::failurePrefixes() {
    QFETCH(QString, operation);
    QFETCH(QString, prefix);
    QFETCH(QList<int>, waits);
    // Signed in through a relay that then goes away: the session stays, the backend is gone.
    auto relay = std::make_unique<BackendProxy>(m_backend.config.baseUrl);
    // The account signs in through the relay's URL; destroying the relay right after leaves every
    // later request on a dead address.
    const auto account = TestAccount::create(m_backend, u"gone"_s, relay->url());
    relay.reset();
    // Shared with the sleep lambda, which the policy stores as a copy, so the recorded waits stay
    // readable here.
    auto recorded = std::make_shared<QList<int>>();
    RetryPolicy policy;
    policy.sleep = [recorded](std::chrono::milliseconds duration) { return recordWait(recorded, duration); };
    // This repository uses the recording policy; the others in this class use the default one
    // built from the client alone.
    const CardRepository repository(account->client(), policy);
    const std::string id = "00000000-0000-4000-8000-000000000000";
    const std::vector<std::string> ids{id};
    std::string error;
    // For operations whose task yields a value and an error; the others return their error text
    // directly through runTask.
    const auto failureOf = [](auto task) { return runToEnd(std::move(task)).error; };
    if (operation == u"fetchCards") {
        error = failureOf(repository.fetchCards({}, 0, 50));
    } else if (operation == u"fetchAllCards") {
        error = failureOf(repository.fetchCards());
    } else if (operation == u"fetchCard") {
        error = failureOf(repository.fetchCard(id));
    } else if (operation == u"fetchSectionCounts") {
        error = failureOf(repository.fetchSectionCounts());
    } else if (operation == u"fetchTrash") {
        error = failureOf(repository.fetchTrash());
    } else if (operation == u"fetchUpcomingReminders") {
        error = failureOf(repository.fetchUpcomingReminders());
    } else if (operation == u"createCard") {
        error = failureOf(repository.createCard(newCard("x")));
    } else if (operation == u"updateCard") {
        // The card has no id, but the request still fails at the transport before any row is
        // looked up.
        error = failureOf(repository.updateCard(newCard("x")));
    } else if (operation == u"setFavorite") {
        error = runTask(repository.setFavorite(id, true));
    } else if (operation == u"cachePage") {
        error = runTask(repository.cachePage(id, "text"));
    } else if (operation == u"updateRemindAt") {
        error = runTask(repository.updateRemindAt(id, std::nullopt));
    } else if (operation == u"softDeleteBookmarks") {
        error = runTask(repository.softDeleteBookmarks(ids));
    } else if (operation == u"restoreBookmarks") {
        error = runTask(repository.restoreBookmarks(ids));
    } else if (operation == u"permanentDeleteBookmarks") {
        error = runTask(repository.permanentDeleteBookmarks(ids));
    } else if (operation == u"emptyTrash") {
        error = runTask(repository.emptyTrash());
    } else if (operation == u"bulkMoveBookmarks") {
        error = runTask(repository.bulkMoveBookmarks(ids, std::nullopt));
    } else if (operation == u"bulkAddTags") {
        error = runTask(repository.bulkAddTags(ids, {"t"}));
    } else if (operation == u"bulkSetFavorite") {
        error = runTask(repository.bulkSetFavorite(ids));
    } else if (operation == u"reorderBookmarks") {
        error = runTask(repository.reorderBookmarks(ids));
    }
    // An operation name no branch knows leaves the error empty, and the prefix check below then
    // fails.
    const QString text = QString::fromStdString(error);
    QVERIFY2(text.startsWith(prefix), qPrintable(text));
    // The failure text must include the transport's SocketException after the operation's own
    // prefix.
    QVERIFY2(text.contains(u"SocketException"_s), qPrintable(text));
    // Only the paged and unpaged list reads record the two waits; every other operation records
    // none.
    QCOMPARE(*recorded, waits);
}

// A member of a shared collection sees the owner's cards there, but only its own reminders;
// past and trashed reminders stay out, the soonest comes first.
void TstCardWritesE2e::remindersAreTheUsersOwn() {
    const auto owner = TestAccount::create(m_backend, u"owner"_s);
    const auto member = TestAccount::create(m_backend, u"member"_s);
    const std::string shared = owner->insertCollection("shared");
    // The owner invites the member as an editor of the shared collection through a backend
    // procedure, before any cards exist.
    const auto invited =
        runToEnd(owner->client()
                     .rpc(u"invite_collaborator"_s, Json{{"p_collection_id", shared},
                                                         {"p_email", member->email().toStdString()},
                                                         {"p_role", "editor"}})
                     .execute());
    QVERIFY2(invited.value, invited.error.c_str());

    // Formats a local time that many days from now, in steps of 24 hours; a negative count gives a
    // past time.
    const auto at = [](int days) {
        return formatDateTime(DateTime::nowLocal().plus(std::chrono::hours(24 * days)));
    };
    const auto reminded = [&at](const char *title, int days, Json collection) {
        // All rows use index 0, so the reminder time alone decides their order.
        Json row = cardRow(0, title);
        row["remind_at"] = at(days);
        row["collection_id"] = std::move(collection);
        return row;
    };
    Json ownerRows = Json::array();
    ownerRows.push_back(reminded("owner later", 2, nullptr));
    ownerRows.push_back(reminded("owner shared", 1, shared));
    ownerRows.push_back(reminded("owner past", -1, shared));
    Json trashed = reminded("owner trashed", 3, nullptr);
    trashed["deleted_at"] = seededCreatedAt(0);
    ownerRows.push_back(trashed);
    owner->insertCards(ownerRows);
    Json memberRows = Json::array();
    memberRows.push_back(reminded("member shared", 3, shared));
    member->insertCards(memberRows);

    const auto titles = [](const TestAccount &account) {
        const CardRepository repository(account.client());
        const auto cards = runToEnd(repository.fetchUpcomingReminders());
        QStringList list;
        for (const Card &card : cards.value.value_or(std::vector<Card>{})) {
            list.append(QString::fromStdString(card.title));
        }
        // On failure the error text is returned, so the comparison shows it instead of an empty
        // list.
        return cards.value ? list.join(u',') : QString::fromStdString(cards.error);
    };
    // The owner gets "owner shared" (1 day) before "owner later" (2 days); the past and trashed
    // reminders and the member's card in the shared collection are left out.
    QCOMPARE(titles(*owner), u"owner shared,owner later"_s);
    // The member does not get "owner shared", although that card sits in a collection the member
    // can see.
    QCOMPARE(titles(*member), u"member shared"_s);

    // The member does see the owner's card in the shared collection.
    const CardRepository memberRepository(member->client());
    const auto visible = runToEnd(memberRepository.fetchCards());
    QVERIFY2(visible.value, visible.error.c_str());
    // The member's "member shared" plus the owner's "owner shared" and "owner past" in the shared
    // collection; the owner's unsorted and trashed cards are not visible.
    QCOMPARE(visible.value->size(), std::size_t(3));
}

QTEST_GUILESS_MAIN(TstCardWritesE2e)
#include "tst_card_writes_e2e.moc"
