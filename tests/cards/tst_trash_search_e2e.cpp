// Search, the trash and the bulk actions against the local backend: a seeded account found in
// the backend's order, the trash's load, restore, delete forever and empty with the guard that
// keeps live cards away from the permanent delete, the selection bar's move, tags, favourite and
// trash with undo, and the Delete key.

#include "app/router/router.h"
#include "app/shell/app_shortcuts.h"
#include "card_list_fixture.h"
#include "cards/core/search/search_notifier.h"
#include "cards/core/search/search_service.h"
#include "cards/core/selection/bulk_card_actions.h"
#include "cards/core/trash/trash_notifier.h"
#include "cards/core/trash/trash_page_state.h"
#include "common/qml/snack_bar_controller.h"
#include "platform/state/provider_scope.h"
#include "support/run_to_end.h"

#include <QTest>
#include <algorithm>

using namespace tavrin;
using namespace tavrin::test;
using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

namespace {

// Each test builds its own CardListFixture under its own name with a given number of seeded cards,
// loads the list through CardListNotifier, then drives a notifier, page state, bulk action object
// or shortcut handler. Every test checks both the in-memory state and what the backend holds. The
// fixture's relay counts requests by the method-and-path markers declared here, to show that a
// call was or was not sent, and takes rules that hold back or cut a matching request to stage late
// or failed answers. storedCards reads the bookmarks table directly, so backend checks do not go
// through the notifiers under test, and Scope hands the fixture's objects to the page states.
const QByteArray kPermanentDelete = QByteArrayLiteral("POST /rest/v1/rpc/permanent_delete_bookmarks");
const QByteArray kRestore = QByteArrayLiteral("POST /rest/v1/rpc/restore_bookmarks");
const QByteArray kSoftDelete = QByteArrayLiteral("POST /rest/v1/rpc/soft_delete_bookmarks");

// Keeps the model's order, so a list taken right after loading fixes the order that later checks
// compare against, as in bulkTrashAndUndo after the undo.
QStringList idsOf(const std::vector<Card> &cards) {
    QStringList ids;
    for (const Card &card : cards) {
        ids.append(QString::fromStdString(card.id));
    }
    return ids;
}

// Search checks compare titles because the titles are the only seeded values written out in each
// test.
QStringList titlesOf(const std::vector<Card> &cards) {
    QStringList titles;
    for (const Card &card : cards) {
        titles.append(QString::fromStdString(card.title));
    }
    return titles;
}

// The live and the trashed ids of the account as the backend holds them.
struct Stored {
    // Ids whose deleted_at is null.
    QStringList live;
    // Ids with any non-null deleted_at.
    QStringList trashed;
};

// Selects id and deleted_at for every row the account's client returns and sorts each id by
// whether deleted_at is null.
Stored storedCards(const CardListFixture &fixture) {
    Stored stored;
    const auto rows =
        runToEnd(fixture.account->client().from(u"bookmarks"_s).select(u"id,deleted_at"_s).execute());
    // A failed read gives back two empty lists rather than failing the test, so checks that expect
    // live ids are what catch it.
    if (!rows.value) {
        return stored;
    }
    // Both columns are read with at(), so a row missing either one throws instead of being
    // skipped.
    for (const Json &row : *rows.value) {
        const QString id = QString::fromStdString(row.at("id").get<std::string>());
        (row.at("deleted_at").is_null() ? stored.live : stored.trashed).append(id);
    }
    return stored;
}

// A provider scope of the fixture's objects, for the page states that look there.
struct Scope {
    // Provides the shared selection, the list notifier, the trash and this scope's own snack bar
    // controller. The tests build it before calling componentComplete on a page state.
    explicit Scope(CardListFixture &fixture, TrashNotifier &trash) {
        scope.provide(&fixture.data->cardSelection());
        scope.provide(&fixture.list());
        scope.provide(&trash);
        scope.provide(&snackBars);
    }
    ~Scope() {
        // The test owns these objects; the scope must not delete them.
        for (QObject *child : scope.children()) {
            // With the parent cleared, the ProviderScope destructor finds no children left to
            // destroy.
            child->setParent(nullptr);
        }
    }
    ProviderScope scope;
    // Provided to the scope, so the page's confirmations and errors can be read in the test
    // through scope.snackBars.
    SnackBarController snackBars{nullptr};
};

} // namespace

class TstTrashSearchE2e : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void searchFindsTheSeededCardsInOrder();
    void searchStateShowsTheLatestQuery();
    void trashLoadsRestoresAndDeletes();
    void trashNeverDeletesLiveCards();
    void emptyTrashClearsWithoutAFetch();
    void purgeAnsweredAfterAUserSwitchLeavesTheNextTrash();
    void failedRestoreShowsTheErrorNotTheConfirmation();
    void trashPageClearsTheSelectionOnEntry();
    void bulkMoveTagsAndFavourite();
    void bulkTrashAndUndo();
    void deleteKeyHandsTheSelectionToTheView();

private:
    // Set once in initTestCase and shared by every test, each of which builds its own fixture on
    // it under a different name.
    LocalBackend m_backend;
};

void TstTrashSearchE2e::initTestCase() {
    m_backend = LocalBackend::fromEnvironment();
}

// Seeds a title match, a match found only in full_text, a match found only in description, and a
// trashed title match. The expected results need word forms to match: кошка has to find Кошки and
// кошка, and собака has to find собаки and собаку.
void TstTrashSearchE2e::searchFindsTheSeededCardsInOrder() {
    const auto fixture = CardListFixture::create(m_backend, u"search"_s, 0);
    Json rows = Json::array();
    Json title = cardRow(3, "Кошки и собаки");
    Json text = cardRow(1, "Статья");
    text["type"] = "article";
    text["full_text"] = "Длинная статья о том, как кошка ловит мышей по ночам.";
    Json dog = cardRow(2, "Заметка");
    dog["description"] = "Про собаку";
    Json trashed = cardRow(4, "Кошка в корзине");
    // Trashed at the first seeded time, so the search has to leave it out even though its title
    // matches.
    trashed["deleted_at"] = seededCreatedAt(0);
    rows.push_back(title);
    rows.push_back(text);
    rows.push_back(dog);
    rows.push_back(trashed);
    fixture->account->insertCards(rows);

    SearchService service(&fixture->account->client(), RecentSearchStore{});
    const auto found = runToEnd(service.searchBookmarks(u"кошка"_s));
    QVERIFY2(found.value, found.error.c_str());
    // A title match ranks above one deep in the text; the trashed card is not found.
    QCOMPARE(titlesOf(*found.value), (QStringList{u"Кошки и собаки"_s, u"Статья"_s}));
    const auto dogs = runToEnd(service.searchBookmarks(u"собака"_s));
    QVERIFY2(dogs.value, dogs.error.c_str());
    QCOMPARE(titlesOf(*dogs.value), (QStringList{u"Кошки и собаки"_s, u"Заметка"_s}));
    // Quotes, a backslash and query operators in the input must neither fail the search nor match
    // anything. An error would come back as no value, not as an empty list.
    const auto none = runToEnd(service.searchBookmarks(u"it's \\ & | ! :*"_s));
    QVERIFY2(none.value, none.error.c_str());
    QVERIFY(none.value->empty());

    // Without a client the search fails inside its own call, and the error carries the fixed
    // prefix checked below.
    SearchService offline(nullptr, RecentSearchStore{});
    const auto failed = runToEnd(offline.searchBookmarks(u"кошка"_s));
    QVERIFY(!failed.value);
    QVERIFY2(QString::fromStdString(failed.error).startsWith(u"Failed to search bookmarks: "_s),
             failed.error.c_str());
}

void TstTrashSearchE2e::searchStateShowsTheLatestQuery() {
    const auto fixture = CardListFixture::create(m_backend, u"search-state"_s, 0);
    Json rows = Json::array();
    Json video = cardRow(1, "Видео про кошек");
    video["type"] = "video";
    rows.push_back(video);
    rows.push_back(cardRow(2, "Кошка"));
    rows.push_back(cardRow(3, "Собака"));
    fixture->account->insertCards(rows);
    SearchService service(&fixture->account->client(), RecentSearchStore{});
    SearchNotifier search(SearchOperations::of(service), nullptr);
    // Two queries are set back to back. Only the second, trimmed of its spaces, may decide the
    // results, so a late answer to the first cannot overwrite them.
    search.setQuery(u"соба"_s);
    search.setQuery(u"  кош "_s);
    // The wait ends on any status but Loading, so an Error also ends it and then fails the next
    // check.
    QVERIFY(waitFor([&search] { return search.status() != SearchNotifier::Loading; }));
    QCOMPARE(search.status(), SearchNotifier::Ready);
    // Видео про кошек and Кошка match кош; Собака from the first query must not be left over.
    QCOMPARE(titlesOf(search.allResults()).size(), 2);
    QVERIFY(!titlesOf(search.allResults()).contains(u"Собака"_s));
    // The filter narrows results already fetched: resultCount is 1 with no wait in between.
    search.setTypeFilter(u"video"_s);
    QCOMPARE(search.resultCount(), 1);
    QCOMPARE(search.results()->cards().front().title, std::string("Видео про кошек"));
}

void TstTrashSearchE2e::trashLoadsRestoresAndDeletes() {
    // Five seeded cards; three are soft-deleted through the repository in two calls, so the trash
    // has an order to check.
    const auto fixture = CardListFixture::create(m_backend, u"trash"_s, 5);
    const CardRepository &repository = fixture->data->cardRepository();
    QCOMPARE(runTask(fixture->list().loadCardsAsync()), std::string());
    const QStringList all = idsOf(fixture->model().cards());
    // Trashed one after the other: the last one trashed comes first.
    QCOMPARE(runTask(repository.softDeleteBookmarks({all[0].toStdString()})), std::string());
    // The pause keeps the first deletion's time apart from the second's, so all[0] is the oldest
    // and sorts last in allIds().
    QTest::qWait(20);
    QCOMPARE(runTask(repository.softDeleteBookmarks({all[1].toStdString(), all[2].toStdString()})),
             std::string());
    int countInvalidations = 0;
    // The callback counts how often the notifier calls it; after the one restore it must be
    // exactly 1.
    TrashNotifier trash(repository, [&countInvalidations] { ++countInvalidations; });
    // A fresh notifier reports Loading and no shown count before any load, so a badge has nothing
    // to show yet.
    QCOMPARE(trash.status(), TrashNotifier::Loading);
    QCOMPARE(trash.shownCount(), std::nullopt);
    QCOMPARE(runTask(trash.loadTrashAsync()), std::string());
    QCOMPARE(trash.status(), TrashNotifier::Ready);
    QCOMPARE(trash.count(), 3);
    QCOMPARE(trash.allIds().last(), all[0]);
    QCOMPARE(trash.shownCount(), std::optional<int>(3));

    // Restoring all[1] removes it locally and drops the shown count from 3 to 2, and storedCards
    // then finds it live on the backend.
    const auto restored = runToEnd(trash.restoreTrashedCardsAsync({all[1]}));
    QCOMPARE(restored.value, std::optional(TrashNotifier::Outcome::Done));
    QVERIFY(!trash.allIds().contains(all[1]));
    QCOMPARE(trash.shownCount(), std::optional<int>(2));
    QCOMPARE(countInvalidations, 1);
    QVERIFY(storedCards(*fixture).live.contains(all[1]));

    // The rows that stay live are the two never trashed plus the restored all[1], which makes
    // three.
    const auto deleted = runToEnd(trash.deleteTrashedCardsAsync({all[0], all[2]}));
    QCOMPARE(deleted.value, std::optional(TrashNotifier::Outcome::Done));
    QCOMPARE(trash.count(), 0);
    QCOMPARE(trash.shownCount(), std::optional<int>(0));
    const Stored stored = storedCards(*fixture);
    QVERIFY(stored.trashed.isEmpty());
    QCOMPARE(stored.live.size(), 3);
    QVERIFY(!stored.live.contains(all[0]) && !stored.live.contains(all[2]));

    // Another user signs in: the count is gone until the trash is loaded again.
    trash.invalidate();
    QCOMPARE(trash.shownCount(), std::nullopt);
    QCOMPARE(trash.status(), TrashNotifier::Loading);
}

// The trash is emptied, and before the answer comes another user signs in and loads their trash:
// the late answer neither blanks it nor counts it as empty.
void TstTrashSearchE2e::purgeAnsweredAfterAUserSwitchLeavesTheNextTrash() {
    const auto fixture = CardListFixture::create(m_backend, u"purge-switch"_s, 3);
    const CardRepository &repository = fixture->data->cardRepository();
    QCOMPARE(runTask(fixture->list().loadCardsAsync()), std::string());
    const QStringList all = idsOf(fixture->model().cards());
    QCOMPARE(runTask(repository.softDeleteBookmarks({all[0].toStdString()})), std::string());
    TrashNotifier trash(repository, {});
    QCOMPARE(runTask(trash.loadTrashAsync()), std::string());
    QCOMPARE(trash.count(), 1);

    // The relay holds the empty_trash call for 600 ms, long enough for the invalidate and the next
    // load to finish first.
    fixture->relay->addRule({QByteArrayLiteral("/rpc/empty_trash"), std::chrono::milliseconds(600)});
    // The task is kept in purging and awaited only after the next load.
    auto purging = trash.purgeTrashAsync();
    // As when another user signs in, the old trash is dropped before the next load.
    trash.invalidate();
    // The next user's trash, loaded before the purge reaches the backend.
    QCOMPARE(runTask(trash.loadTrashAsync()), std::string());
    QCOMPARE(trash.count(), 1);
    // Gone marks an answer that belongs to a trash since replaced. Status, count and shown count
    // must still describe the reloaded trash with its one card.
    const TrashNotifier::Outcome outcome = QCoro::waitFor(std::move(purging));
    fixture->relay->clearRules();
    QCOMPARE(outcome, TrashNotifier::Outcome::Gone);
    QCOMPARE(trash.status(), TrashNotifier::Ready);
    QCOMPARE(trash.count(), 1);
    QCOMPARE(trash.shownCount(), std::optional<int>(1));
}

void TstTrashSearchE2e::trashNeverDeletesLiveCards() {
    const auto fixture = CardListFixture::create(m_backend, u"trash-guard"_s, 4);
    const CardRepository &repository = fixture->data->cardRepository();
    QCOMPARE(runTask(fixture->list().loadCardsAsync()), std::string());
    const QStringList all = idsOf(fixture->model().cards());
    // Only all[3] is trashed; all[0] to all[2] stay live.
    QCOMPARE(runTask(repository.softDeleteBookmarks({all[3].toStdString()})), std::string());
    TrashNotifier trash(repository, {});
    // Before the trash is loaded nothing is acted on.
    QCOMPARE(runToEnd(trash.deleteTrashedCardsAsync(all)).value,
             std::optional(TrashNotifier::Outcome::Nothing));
    QCOMPARE(runTask(trash.loadTrashAsync()), std::string());
    // Ctrl+A on the card list selected the live cards: they never reach the permanent delete.
    QCOMPARE(runToEnd(trash.deleteTrashedCardsAsync(all.mid(0, 3))).value,
             std::optional(TrashNotifier::Outcome::Nothing));
    QCOMPARE(runToEnd(trash.restoreTrashedCardsAsync(all.mid(0, 3))).value,
             std::optional(TrashNotifier::Outcome::Nothing));
    QCOMPARE(fixture->relay->countRequests(kPermanentDelete), 0);
    QCOMPARE(fixture->relay->countRequests(kRestore), 0);
    // Mixed with a trashed card, only that one goes.
    QCOMPARE(runToEnd(trash.deleteTrashedCardsAsync(all)).value, std::optional(TrashNotifier::Outcome::Done));
    QCOMPARE(fixture->relay->countRequests(kPermanentDelete), 1);
    const Stored stored = storedCards(*fixture);
    // The three live cards are all still live and nothing is left trashed, so all[3] was the only
    // row removed.
    QCOMPARE(stored.live.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QVERIFY(stored.live.contains(all[i]));
    }
    QVERIFY(stored.trashed.isEmpty());
}

void TstTrashSearchE2e::emptyTrashClearsWithoutAFetch() {
    const auto fixture = CardListFixture::create(m_backend, u"trash-empty"_s, 3);
    const CardRepository &repository = fixture->data->cardRepository();
    QCOMPARE(runTask(fixture->list().loadCardsAsync()), std::string());
    const QStringList all = idsOf(fixture->model().cards());
    QCOMPARE(runTask(repository.softDeleteBookmarks({all[0].toStdString(), all[1].toStdString()})),
             std::string());
    TrashNotifier trash(repository, {});
    QCOMPARE(runTask(trash.loadTrashAsync()), std::string());
    QCOMPARE(trash.count(), 2);
    // The confirmation text is built from the count alone, here 2.
    QCOMPARE(emptyTrashText(trash.count()), u"Все закладки (2) будут удалены безвозвратно."_s);
    // Bookmark reads must be the same before and after the purge: the notifier clears itself from
    // the purge's answer, not by fetching again.
    const int reads = fixture->relay->countRequests(QByteArrayLiteral("GET /rest/v1/bookmarks"));
    QCOMPARE(runToEnd(trash.purgeTrashAsync()).value, std::optional(TrashNotifier::Outcome::Done));
    QCOMPARE(trash.status(), TrashNotifier::Ready);
    QCOMPARE(trash.count(), 0);
    QCOMPARE(fixture->relay->countRequests(QByteArrayLiteral("GET /rest/v1/bookmarks")), reads);
    const Stored stored = storedCards(*fixture);
    QVERIFY(stored.trashed.isEmpty());
    // all[2] was never trashed, so it is the only row left.
    QCOMPARE(stored.live, QStringList{all[2]});
}

void TstTrashSearchE2e::failedRestoreShowsTheErrorNotTheConfirmation() {
    const auto fixture = CardListFixture::create(m_backend, u"trash-fail"_s, 2);
    const CardRepository &repository = fixture->data->cardRepository();
    QCOMPARE(runTask(fixture->list().loadCardsAsync()), std::string());
    const QStringList all = idsOf(fixture->model().cards());
    QCOMPARE(runTask(repository.softDeleteBookmarks({all[0].toStdString(), all[1].toStdString()})),
             std::string());
    TrashNotifier trash(repository, {});
    // Built before the page, so componentComplete finds the trash and the snack bar controller.
    Scope scope(*fixture, trash);
    TrashPageState page;
    page.componentComplete();
    // The trash was never loaded by the test; the wait on holdsData covers the load that the
    // completed page starts.
    QVERIFY(waitFor([&trash] { return trash.holdsData(); }));
    QCOMPARE(page.count(), 2);
    QVERIFY(page.canEmpty());

    // Confirmed: the message comes once the backend agreed.
    page.restoreOne(all[0]);
    // Not visible right after the call: the confirmation waits for the backend's answer instead of
    // showing up front.
    QVERIFY(!scope.snackBars.visible());
    QVERIFY(waitFor([&scope] { return scope.snackBars.visible(); }));
    QCOMPARE(scope.snackBars.text(), u"Закладка восстановлена"_s);
    QCOMPARE(page.count(), 1);
    scope.snackBars.dismiss();

    // The relay now cuts every restore request, so the second restore fails on the network.
    fixture->relay->addRule({.marker = kRestore, .cut = true});
    page.restoreOne(all[1]);
    QVERIFY(waitFor([&scope] { return scope.snackBars.visible(); }));
    // Some message shows, but not the confirmation. The notifier goes to Error and hides its
    // count, the page stops offering to empty the trash, and all[1] stays trashed on the backend.
    QVERIFY(scope.snackBars.text() != u"Закладка восстановлена"_s);
    QCOMPARE(trash.status(), TrashNotifier::Error);
    QCOMPARE(trash.shownCount(), std::nullopt);
    QVERIFY(!page.canEmpty());
    QVERIFY(storedCards(*fixture).trashed.contains(all[1]));
}

void TstTrashSearchE2e::trashPageClearsTheSelectionOnEntry() {
    const auto fixture = CardListFixture::create(m_backend, u"trash-entry"_s, 3);
    const CardRepository &repository = fixture->data->cardRepository();
    QCOMPARE(runTask(fixture->list().loadCardsAsync()), std::string());
    const QStringList all = idsOf(fixture->model().cards());
    QCOMPARE(runTask(repository.softDeleteBookmarks({all[2].toStdString()})), std::string());
    CardSelectionNotifier &selection = fixture->data->cardSelection();
    // Two live cards are selected before the page exists, as if they had been picked on the card
    // list.
    selection.selectAllCards(all.mid(0, 2));
    TrashNotifier trash(repository, {});
    Scope scope(*fixture, trash);
    TrashPageState page;
    page.componentComplete();
    // Entering the trash page clears that earlier selection and leaves selection mode off.
    QVERIFY(!page.selectionMode());
    QVERIFY(page.selectedIds().isEmpty());
    QVERIFY(waitFor([&trash] { return trash.holdsData(); }));
    // A long press starts selection mode with nothing chosen; a tap then selects.
    page.longPress();
    QVERIFY(page.selectionMode());
    QCOMPARE(page.selectedIds().size(), 0);
    page.tap(all[2]);
    QCOMPARE(page.selectedIds(), QStringList{all[2]});
    // Ids slipped in from elsewhere are not the trash's.
    selection.toggleCardSelection(all[0]);
    // A live id added to the shared selection is left out of selectedTrashIds, which keeps only
    // ids from the loaded trash.
    QCOMPARE(page.selectedTrashIds(), QStringList{all[2]});
    page.deleteForever(page.selectedTrashIds());
    // Selection mode ends right after the call, before the backend has answered.
    QVERIFY(!page.selectionMode());
    QVERIFY(waitFor([&trash] { return trash.count() == 0; }));
    // Only the trashed card went; the two live ones are untouched.
    QCOMPARE(storedCards(*fixture).live.size(), 2);
    // With the trash now empty, selectAll does not start selection mode.
    page.selectAll();
    QVERIFY(!page.selectionMode());
}

void TstTrashSearchE2e::bulkMoveTagsAndFavourite() {
    const auto fixture = CardListFixture::create(m_backend, u"bulk"_s, 4);
    // A collection made for this account; its id is compared against each moved card's
    // collectionId.
    const std::string collection = fixture->account->insertCollection("Чтение");
    CardListNotifier &list = fixture->list();
    QCOMPARE(runTask(list.loadCardsAsync()), std::string());
    const QStringList all = idsOf(fixture->model().cards());
    SnackBarController snackBars(nullptr);
    CardSelectionNotifier &selection = fixture->data->cardSelection();
    BulkCardActions actions({.list = &list, .selection = &selection, .snackBars = &snackBars});
    const QStringList chosen = all.mid(0, 2);
    // Waits for the fixture's reset count to pass the value taken before an action and for the
    // list to be Ready again, so the model checked next is the refetched one.
    const auto reloaded = [&list, this_resets = fixture->resets.get()](int before) {
        return waitFor([&list, this_resets, before] {
            return this_resets->count() > before && list.status() == CardListNotifier::Ready;
        });
    };

    selection.selectAllCards(chosen);
    int resets = fixture->resets->count();
    QVERIFY(actions.moveCards(chosen, 0, QString::fromStdString(collection), &snackBars));
    // Selection mode ends right after the call, before the confirmation arrives.
    QVERIFY(!selection.selectionMode());
    QTRY_COMPARE(snackBars.text(), u"Карточки перемещены"_s);
    QVERIFY(reloaded(resets));
    for (const QString &id : chosen) {
        QCOMPARE(fixture->model().find(id.toStdString())->collectionId, std::optional(collection));
    }

    selection.selectAllCards(chosen);
    resets = fixture->resets->count();
    // The raw input has spaces and empty entries. It must yield exactly the two trimmed tags, in
    // order, and the message counts 2.
    QVERIFY(actions.addTags(chosen, 0, u" чтение , позже,,"_s, &snackBars));
    QTRY_COMPARE(snackBars.text(), u"Добавлено 2 тегов"_s);
    QVERIFY(reloaded(resets));
    for (const QString &id : chosen) {
        QCOMPARE(fixture->model().find(id.toStdString())->tags,
                 (std::vector<std::string>{"чтение", "позже"}));
    }

    selection.selectAllCards(chosen);
    resets = fixture->resets->count();
    QVERIFY(actions.favoriteCards(chosen, 0));
    QVERIFY(reloaded(resets));
    // Checked over all four cards, so the two not chosen are shown to stay unfavourited.
    for (const QString &id : all) {
        QCOMPARE(fixture->model().find(id.toStdString())->isFavorite, chosen.contains(id));
    }

    // "Без коллекции" takes them out again.
    resets = fixture->resets->count();
    // An empty collection id sets collectionId back to nullopt.
    QVERIFY(actions.moveCards(chosen, 0, QString(), &snackBars));
    QVERIFY(reloaded(resets));
    for (const QString &id : chosen) {
        QCOMPARE(fixture->model().find(id.toStdString())->collectionId, std::nullopt);
    }
}

void TstTrashSearchE2e::bulkTrashAndUndo() {
    const auto fixture = CardListFixture::create(m_backend, u"bulk-trash"_s, 4);
    CardListNotifier &list = fixture->list();
    QCOMPARE(runTask(list.loadCardsAsync()), std::string());
    const QStringList all = idsOf(fixture->model().cards());
    SnackBarController snackBars(nullptr);
    CardSelectionNotifier &selection = fixture->data->cardSelection();
    // Unlike in bulkMoveTagsAndFavourite, the account's client is passed in here as well.
    BulkCardActions actions({.list = &list,
                             .selection = &selection,
                             .snackBars = &snackBars,
                             .backend = &fixture->account->client()});
    // Two cards that are not next to each other, so the undo has to put them back between the
    // others.
    const QStringList chosen{all[1], all[3]};
    selection.selectAllCards(chosen);
    QVERIFY(actions.trashCards(chosen, 0));
    QVERIFY(!selection.selectionMode());
    QTRY_COMPARE(snackBars.text(), u"2 закладок перемещено в корзину"_s);
    // The model drops from 4 to 2 cards, and both rows carry deleted_at on the backend.
    QVERIFY(waitFor([&fixture] { return fixture->model().count() == 2; }));
    QCOMPARE(storedCards(*fixture).trashed.size(), 2);
    // The undo action restores both, and the reloaded list has to match the order taken before the
    // trash.
    snackBars.triggerAction();
    QVERIFY(waitFor([&fixture, &list] {
        return list.status() == CardListNotifier::Ready && fixture->model().count() == 4;
    }));
    QVERIFY(storedCards(*fixture).trashed.isEmpty());
    QCOMPARE(idsOf(fixture->model().cards()), all);
}

void TstTrashSearchE2e::deleteKeyHandsTheSelectionToTheView() {
    const auto fixture = CardListFixture::create(m_backend, u"delete-key"_s, 5);
    CardListNotifier &list = fixture->list();
    QCOMPARE(runTask(list.loadCardsAsync()), std::string());
    const QStringList all = idsOf(fixture->model().cards());
    Router router([] { return true; });
    router.go(u"/home"_s);
    CardSelectionNotifier &selection = fixture->data->cardSelection();
    ShellShortcuts shortcuts({.router = &router, .list = &list, .selection = &selection}, nullptr);
    // Ctrl+A takes the loaded cards in list order.
    QVERIFY(shortcuts.handleKey(Qt::Key_A, Qt::ControlModifier, false));
    // All five loaded cards.
    QCOMPARE(selection.count(), 5);
    selection.clearCardSelection();
    for (int i = 0; i < 3; ++i) {
        selection.toggleCardSelection(all[i]);
    }
    // Delete hands the selection to the view, which trashes it as the selection bar's button does
    // (cards the user may not change left out, the undo offered): the keys trash nothing themselves.
    QSignalSpy trash(&shortcuts, &ShellShortcuts::trashSelectedRequested);
    // handleKey returns true for Delete whether or not anything is selected; the signal count is
    // what shows whether it acted.
    QVERIFY(shortcuts.handleKey(Qt::Key_Delete, Qt::NoModifier, false));
    QCOMPARE(trash.count(), 1);
    QCOMPARE(selection.count(), 3);
    // The selection is still 3 after the signal, and no soft delete request has gone out.
    QCOMPARE(fixture->relay->countRequests(kSoftDelete), 0);
    // Without a selection the key does nothing.
    selection.clearCardSelection();
    QVERIFY(shortcuts.handleKey(Qt::Key_Delete, Qt::NoModifier, false));
    // Still only the one signal from the earlier press.
    QCOMPARE(trash.count(), 1);
}

QTEST_GUILESS_MAIN(TstTrashSearchE2e)
#include "tst_trash_search_e2e.moc"
