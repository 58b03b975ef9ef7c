// The card list's operations against the local backend: each asks the backend first and then
// patches rows (never resetting the model for one card) or reloads for the bulk ones; failures
// become the error state. Also the providers that follow the list: one card by id, the counts
// and the ensure-loaded request.

#include "card_list_fixture.h"
#include "support/run_to_end.h"

#include <QTest>

using namespace tavrin;
using namespace tavrin::test;
using namespace Qt::StringLiterals;

namespace {

// The relay counts requests by these prefixes. kPatch catches any bookmark update, and
// kOneCardRead catches the single-bookmark read that ensureCardLoaded issues.
const QByteArray kPatch = QByteArrayLiteral("PATCH /rest/v1/bookmarks");
const QByteArray kOneCardRead = QByteArrayLiteral("GET /rest/v1/bookmarks?select=%2A&id=eq.");

QString qid(const Card &card) {
    return QString::fromStdString(card.id);
}

// One logged reminder hook call. A cancel is logged with an empty title and body and no time.
struct Scheduled {
    QString id;
    QString title;
    QString body;
    std::optional<DateTime> time; // none: cancelled
};

// The hooks expect tasks, so these coroutines append synchronously and then finish at once.
QCoro::Task<> recordSchedule(std::shared_ptr<QList<Scheduled>> log, QString id, QString title, QString body,
                             DateTime time) {
    log->append({std::move(id), std::move(title), std::move(body), time});
    co_return;
}

QCoro::Task<> recordCancel(std::shared_ptr<QList<Scheduled>> log, QString id) {
    log->append({std::move(id), {}, {}, std::nullopt});
    co_return;
}

// Trashes each card and at once asks for its undo, as a user pressing "Отменить" right away; how
// many undos went through.
QCoro::Task<int> trashAndUndoEach(CardListNotifier *list, QStringList ids) {
    // Every undo task is created right after its trash call and before any is awaited, so each
    // restore follows its own trash request without waiting for the earlier ones to finish. The
    // test requires all 20 to succeed.
    std::vector<QCoro::Task<bool>> undos;
    for (const QString &id : ids) {
        list->moveCardToTrash(id);
        undos.push_back(list->restoreCardsAsync(QStringList{id}));
    }
    int restored = 0;
    for (QCoro::Task<bool> &undo : undos) {
        const bool done = co_await std::move(undo);
        restored += done ? 1 : 0;
    }
    co_return restored;
}

// Used as the prepareNewCard hook. The added card must come back carrying this tag, which shows
// that the hook runs before the card is stored.
QCoro::Task<Card> addAutoTag(Card card) {
    card.tags.push_back("auto");
    co_return card;
}

} // namespace

// Each slot builds its own fixture under a distinct name, so no state carries over between slots.
class TstCardListActionsE2e : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void toggleFavorite_data();
    void toggleFavorite();
    void toggleFavoriteOfAnUnknownIdSendsNothing();
    void trashRemovesRowsAndUpdatesCounts();
    void failedTrashIsTheErrorStateUntilReload();
    void undoAtOnceFollowsItsTrashRequest();
    void writeAnsweredAfterAUserSwitchChangesNothing();
    void saveReplacesEveryCopyInPlace();
    void addPutsTheStoredCardFirst();
    void reminderPatchesAndSchedules();
    void reorderFollowsTheDragConvention_data();
    void reorderFollowsTheDragConvention();
    void bulkOperationsReloadTheFirstPage_data();
    void bulkOperationsReloadTheFirstPage();
    void ensureCardLoaded();
    void ensureCardLoadedFailureReachesItsProvider();
    void cardByIdFollowsTheList();

private:
    LocalBackend m_backend;
};

void TstCardListActionsE2e::initTestCase() {
    m_backend = LocalBackend::fromEnvironment();
}

void TstCardListActionsE2e::toggleFavorite_data() {
    QTest::addColumn<bool>("favouritesSection");
    QTest::addColumn<bool>("startsFavourite");
    QTest::addColumn<bool>("stays");
    QTest::addRow("all cards: the star turns on") << false << false << true;
    QTest::addRow("all cards: the star turns off") << false << true << true;
    QTest::addRow("favourites: a card taken out leaves the list") << true << true << false;
}

// The cards are loaded, optionally all marked favourite through the repository, and then reloaded
// with the favourites filter when testing that section. Only after that is the middle card
// toggled.
void TstCardListActionsE2e::toggleFavorite() {
    QFETCH(bool, favouritesSection);
    QFETCH(bool, startsFavourite);
    QFETCH(bool, stays);
    const auto fixture = CardListFixture::create(m_backend, u"favourite"_s, 3);
    CardListNotifier &list = fixture->list();
    QCOMPARE(runTask(list.loadCardsAsync()), std::string());
    std::vector<std::string> ids;
    for (const Card &card : fixture->model().cards()) {
        ids.push_back(card.id);
    }
    if (startsFavourite) {
        QCOMPARE(runTask(fixture->data->cardRepository().bulkSetFavorite(ids)), std::string());
    }
    QCOMPARE(runTask(list.loadCardsAsync(
                 CardFilter{.isFavorite = favouritesSection ? std::optional(true) : std::nullopt})),
             std::string());
    QCOMPARE(fixture->model().count(), 3);
    SectionCountsProvider &counts = fixture->data->sectionCounts();
    counts.acquire();
    // The counts provider only loads while acquired. The wait lets its first value settle before
    // the toggle, so the later wait sees a refetch rather than the first load.
    QVERIFY(waitFor([&counts] { return counts.value().hasValue() && !counts.value().isLoading(); }));
    QCOMPARE(counts.peek().value().favorites, startsFavourite ? 3 : 0);

    // The spies and the reset count start after loading, so they see only what the toggle does:
    // one dataChanged with just the favourite role, no reset, and one removal only when the
    // favourites section drops the card.
    QSignalSpy changes(&fixture->model(), &QAbstractItemModel::dataChanged);
    QSignalSpy removals(&fixture->model(), &QAbstractItemModel::rowsRemoved);
    const int resets = fixture->resets->count();
    const QString middle = QString::fromStdString(ids[1]);
    QCOMPARE(runTask(list.toggleFavoriteAsync(middle)), std::string());

    QCOMPARE(list.status(), CardListNotifier::Ready);
    QCOMPARE(fixture->resets->count(), resets);
    QCOMPARE(fixture->model().rowOf(middle) >= 0, stays);
    QCOMPARE(fixture->model().count(), stays ? 3 : 2);
    QCOMPARE(removals.count(), stays ? 0 : 1);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(2).value<QList<int>>(), QList<int>{CardListModel::IsFavoriteRole});
    if (stays) {
        QCOMPARE(fixture->model().find(ids[1])->isFavorite, !startsFavourite);
    }
    // The counts are fetched again.
    QVERIFY(waitFor([&counts, startsFavourite] {
        return !counts.peek().isLoading() && counts.peek().value().favorites == (startsFavourite ? 2 : 1);
    }));
    // Pairs the acquire above so the provider stops following the list.
    counts.release();
}

void TstCardListActionsE2e::toggleFavoriteOfAnUnknownIdSendsNothing() {
    const auto fixture = CardListFixture::create(m_backend, u"unknown"_s, 2);
    CardListNotifier &list = fixture->list();
    // Before any load the list holds no cards. After the load, the all-zero id is not in it
    // either. Neither toggle may send a PATCH or change the status.
    QCOMPARE(runTask(list.toggleFavoriteAsync(u"not-loaded"_s)), std::string()); // still loading
    QCOMPARE(runTask(list.loadCardsAsync()), std::string());
    QCOMPARE(runTask(list.toggleFavoriteAsync(u"00000000-0000-4000-8000-000000000000"_s)), std::string());
    QCOMPARE(fixture->relay->countRequests(kPatch), 0);
    QCOMPARE(list.status(), CardListNotifier::Ready);
}

void TstCardListActionsE2e::trashRemovesRowsAndUpdatesCounts() {
    const auto fixture = CardListFixture::create(m_backend, u"trash"_s, 5);
    CardListNotifier &list = fixture->list();
    QCOMPARE(runTask(list.loadCardsAsync()), std::string());
    SectionCountsProvider &counts = fixture->data->sectionCounts();
    counts.acquire();
    QVERIFY(waitFor([&counts] { return counts.value().hasValue() && !counts.value().isLoading(); }));
    QCOMPARE(counts.peek().value().total, 5);

    const QStringList ids = fixture->model().ids();
    QSignalSpy removals(&fixture->model(), &QAbstractItemModel::rowsRemoved);
    // Worked result: 5 cards, then ids[0] is trashed alone and ids[2], ids[3] and an unknown id
    // together. That leaves ids[1] and ids[4], with two rowsRemoved signals for three cards, so
    // the unknown id is skipped and the batch's adjacent rows come out in one signal.
    QCOMPARE(runTask(list.moveCardToTrashAsync(ids[0])), std::string());
    QCOMPARE(runTask(list.moveCardsToTrashAsync({ids[2], ids[3], u"00000000-0000-4000-8000-000000000000"_s})),
             std::string());
    QCOMPARE(fixture->model().ids(), (QStringList{ids[1], ids[4]}));
    QCOMPARE(removals.count(), 2);
    QCOMPARE(fixture->resets->count(), 1); // the load only
    QVERIFY(waitFor([&counts] { return !counts.peek().isLoading() && counts.peek().value().total == 2; }));
    counts.release();
}

void TstCardListActionsE2e::failedTrashIsTheErrorStateUntilReload() {
    const auto fixture = CardListFixture::create(m_backend, u"trash-fails"_s, 3);
    CardListNotifier &list = fixture->list();
    QCOMPARE(runTask(list.loadCardsAsync()), std::string());
    // The rule on the soft-delete RPC makes that request fail. The card stays in the model, and
    // the failure appears only as the list's error state.
    fixture->relay->addRule({QByteArrayLiteral("/rpc/soft_delete_bookmarks"), {}, true});
    const QString first = fixture->model().idAt(0);
    // The task still returns an empty error string, because the failure is reported through
    // status() and errorText(), not through the task.
    QCOMPARE(runTask(list.moveCardToTrashAsync(first)), std::string()); // never passed on
    QCOMPARE(list.status(), CardListNotifier::Error);
    QVERIFY2(list.errorText().startsWith(u"Failed to move to trash: "_s), qPrintable(list.errorText()));

    // After the rules are cleared, a reload is what brings the list back to Ready with all 3
    // cards.
    fixture->relay->clearRules();
    QCOMPARE(runTask(list.reloadCardsAsync()), std::string());
    QCOMPARE(list.status(), CardListNotifier::Ready);
    QCOMPARE(fixture->model().count(), 3);
}

void TstCardListActionsE2e::undoAtOnceFollowsItsTrashRequest() {
    const auto fixture = CardListFixture::create(m_backend, u"undo"_s, 20);
    CardListNotifier &list = fixture->list();
    QCOMPARE(runTask(list.loadCardsAsync()), std::string());
    const QStringList ids = fixture->model().ids();
    QCOMPARE(ids.size(), 20);
    QCOMPARE(QCoro::waitFor(trashAndUndoEach(&list, ids)), 20);
    const auto trash = runToEnd(fixture->data->cardRepository().fetchTrash());
    QVERIFY2(trash.value, trash.error.c_str());
    // Every undo reached the backend after its trash, so nothing is left in the trash. The list
    // then settles back to Ready with all 20 cards.
    QCOMPARE(trash.value->size(), std::size_t(0));
    QVERIFY(
        waitFor([&list] { return list.status() == CardListNotifier::Ready && list.cards().size() == 20; }));
}

// Another user signs in while a card is being added: the answer arrives for a list that is no
// longer the one it was sent for, and the new user's list stays as it loaded.
void TstCardListActionsE2e::writeAnsweredAfterAUserSwitchChangesNothing() {
    const auto fixture = CardListFixture::create(m_backend, u"switch"_s, 2);
    CardListNotifier &list = fixture->list();
    QCOMPARE(runTask(list.loadCardsAsync()), std::string());
    // The POST is held for 600 ms so that invalidate and a full reload finish while the add is
    // still in flight.
    fixture->relay->addRule({QByteArrayLiteral("POST /rest/v1/bookmarks"), std::chrono::milliseconds(600)});
    Card card;
    card.title = "late";
    card.url = "https://late.test/";
    auto adding = list.addCardAsync(card);
    list.invalidate();
    QCOMPARE(runTask(list.loadCardsAsync()), std::string());
    const QStringList loaded = fixture->model().ids();
    const auto added = QCoro::waitFor(std::move(adding));
    fixture->relay->clearRules();
    // The late answer yields no card, and the freshly loaded rows are left exactly as they were.
    QVERIFY(!added.has_value());
    QCOMPARE(fixture->model().ids(), loaded);
    QCOMPARE(list.status(), CardListNotifier::Ready);
}

void TstCardListActionsE2e::saveReplacesEveryCopyInPlace() {
    const auto fixture = CardListFixture::create(m_backend, u"save"_s, 3);
    CardListNotifier &list = fixture->list();
    QCOMPARE(runTask(list.loadCardsAsync()), std::string());
    Card edited = fixture->model().cards()[1];
    edited.title = "edited";
    edited.tags = {"new"};
    // Saving one card must patch its row in place: one dataChanged naming the title and tags roles
    // and not the URL role, with no model reset beyond the initial load.
    QSignalSpy changes(&fixture->model(), &QAbstractItemModel::dataChanged);
    QCOMPARE(runTask(list.saveCardAsync(edited)), std::string());
    QCOMPARE(list.status(), CardListNotifier::Ready);
    QCOMPARE(fixture->titles(), u"card 0 edited card 2"_s);
    QCOMPARE(changes.count(), 1);
    const QList<int> roles = changes.at(0).at(2).value<QList<int>>();
    QVERIFY(roles.contains(CardListModel::TitleRole) && roles.contains(CardListModel::TagsRole));
    QVERIFY(!roles.contains(CardListModel::UrlRole));
    QCOMPARE(fixture->resets->count(), 1);

    // A card gone meanwhile: the update reads no row back, which is the error state.
    Card ghost = edited;
    // No bookmark has this id, so the update returns no row and the list goes to its error state
    // while the task's error string stays empty.
    ghost.id = "00000000-0000-4000-8000-000000000000";
    QCOMPARE(runTask(list.saveCardAsync(ghost)), std::string());
    QCOMPARE(list.status(), CardListNotifier::Error);
    QVERIFY(list.errorText().startsWith(u"Failed to update bookmark: "_s));
}

void TstCardListActionsE2e::addPutsTheStoredCardFirst() {
    const auto fixture = CardListFixture::create(m_backend, u"add"_s, 2);
    CardListNotifier &list = fixture->list();
    auto added = std::make_shared<std::vector<Card>>();
    // The hooks are copied, changed and set back, so any hooks not touched here keep their current
    // values.
    CardListNotifier::Hooks hooks = list.hooks();
    hooks.prepareNewCard = [](Card card) { return addAutoTag(std::move(card)); };
    hooks.afterCardAdded = [added](const Card &card) { added->push_back(card); };
    list.setHooks(hooks);
    QCOMPARE(runTask(list.loadCardsAsync()), std::string());

    Card card;
    card.title = "fresh";
    card.url = "https://fresh.test/";
    const auto stored = runToEnd(list.addCardAsync(card));
    QVERIFY2(stored.value && stored.value->has_value(), stored.error.c_str());
    // The stored card goes to the top of the list with its backend-assigned id and the tag from
    // prepareNewCard. afterCardAdded runs once, and the model is not reset.
    QCOMPARE(fixture->titles(), u"fresh card 0 card 1"_s);
    QCOMPARE(fixture->model().cards().front().tags, std::vector<std::string>{"auto"});
    QVERIFY(!fixture->model().cards().front().id.empty());
    QCOMPARE(added->size(), std::size_t(1));
    QCOMPARE(fixture->resets->count(), 1);
}

void TstCardListActionsE2e::reminderPatchesAndSchedules() {
    const auto fixture = CardListFixture::create(m_backend, u"remind"_s, 2);
    CardListNotifier &list = fixture->list();
    auto log = std::make_shared<QList<Scheduled>>();
    CardListNotifier::Hooks hooks = list.hooks();
    hooks.scheduleReminder = [log](QString id, QString title, QString body, DateTime time) {
        return recordSchedule(log, std::move(id), std::move(title), std::move(body), time);
    };
    hooks.cancelReminder = [log](QString id) { return recordCancel(log, std::move(id)); };
    list.setHooks(hooks);
    QCOMPARE(runTask(list.loadCardsAsync()), std::string());
    const Card before = fixture->model().cards()[0];
    // A fixed local time, so that the logged schedule can be compared exactly.
    const DateTime time = DateTime::local(CivilTime{2032, 1, 2, 3, 4, 0, 0});

    // Setting a reminder patches only remindAt: updatedAt stays as loaded. The schedule hook gets
    // the card's title and, as its body, the card's URL.
    QCOMPARE(runTask(list.setReminderAsync(qid(before), time)), std::string());
    const Card *reminded = fixture->model().find(before.id);
    QCOMPARE(reminded->remindAt, std::optional<DateTime>(time));
    QCOMPARE(reminded->updatedAt, before.updatedAt);
    QCOMPARE(log->size(), 1);
    QCOMPARE(log->at(0).title, u"card 0"_s);
    QCOMPARE(log->at(0).body, QString::fromStdString(before.url));
    QCOMPARE(log->at(0).time, std::optional<DateTime>(time));

    // Clearing the reminder removes remindAt and logs a cancel with no time, still without a model
    // reset.
    QCOMPARE(runTask(list.setReminderAsync(qid(before), std::nullopt)), std::string());
    QVERIFY(!fixture->model().find(before.id)->remindAt.has_value());
    QCOMPARE(log->size(), 2);
    QVERIFY(!log->at(1).time.has_value());
    QCOMPARE(fixture->resets->count(), 1);

    Card untitled = before;
    // With title and URL both empty, reminderTitle falls back to the description, and without a
    // description to a fixed text.
    untitled.title.clear();
    untitled.url.clear();
    untitled.description = "the description";
    QCOMPARE(reminderTitle(untitled), u"the description"_s);
    untitled.description.reset();
    QCOMPARE(reminderTitle(untitled), u"Напоминание"_s);
}

void TstCardListActionsE2e::reorderFollowsTheDragConvention_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("order");
    // `to` is counted before the moved row is taken out, as with Qt's beginMoveRows. So 0→3 in
    // three rows puts the first card last, and 2→0 puts the last card first.
    QTest::addRow("first onto the end") << 0 << 3 << u"card 1 card 2 card 0"_s;
    QTest::addRow("last to the top") << 2 << 0 << u"card 2 card 0 card 1"_s;
}

void TstCardListActionsE2e::reorderFollowsTheDragConvention() {
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, order);
    const auto fixture = CardListFixture::create(m_backend, u"reorder"_s, 3);
    CardListNotifier &list = fixture->list();
    QCOMPARE(runTask(list.loadCardsAsync()), std::string());
    QSignalSpy moves(&fixture->model(), &QAbstractItemModel::rowsMoved);
    // The model changes at once with one rowsMoved. The backend write is not awaited, so the test
    // polls until every stored sortOrder equals that card's row in the model.
    list.reorderCards(from, to);
    QCOMPARE(fixture->titles(), order); // at once
    QCOMPARE(moves.count(), 1);
    QCOMPARE(fixture->resets->count(), 1);
    // The backend learns the order without anyone waiting.
    const std::vector<Card> expected = fixture->model().cards();
    QVERIFY(waitFor([&] {
        const auto sorted = runToEnd(fixture->data->cardRepository().fetchCards(CardFilter{}));
        if (!sorted.value) {
            return false;
        }
        for (const Card &card : *sorted.value) {
            if (fixture->model().rowOf(card.id) != card.sortOrder) {
                return false;
            }
        }
        return true;
    }));
    // A source row outside the list leaves the order unchanged.
    list.reorderCards(7, 0); // outside the list: nothing
    QCOMPARE(fixture->titles(), order);
}

void TstCardListActionsE2e::bulkOperationsReloadTheFirstPage_data() {
    QTest::addColumn<int>("operation");
    QTest::addRow("move to a collection") << 0;
    QTest::addRow("add tags") << 1;
    QTest::addRow("add to favourites") << 2;
}

void TstCardListActionsE2e::bulkOperationsReloadTheFirstPage() {
    QFETCH(int, operation);
    // 120 cards with two pages loaded give 100 rows, so the chosen cards are the first row and the
    // 100th.
    const auto fixture = CardListFixture::create(m_backend, u"bulk"_s, 120);
    CardListNotifier &list = fixture->list();
    const QString collection = QString::fromStdString(fixture->account->insertCollection("target"));
    QCOMPARE(runTask(list.loadCardsAsync()), std::string());
    QCOMPARE(runTask(list.loadMoreCardsAsync()), std::string());
    QCOMPARE(fixture->model().count(), 100);
    const QStringList chosen{fixture->model().idAt(0), fixture->model().idAt(99)};
    switch (operation) {
    case 0:
        QCOMPARE(runTask(list.moveCardsToCollectionAsync(chosen, collection)), std::string());
        break;
    case 1:
        QCOMPARE(runTask(list.addTagsToCardsAsync(chosen, {u"bulk"_s})), std::string());
        break;
    default:
        QCOMPARE(runTask(list.addCardsToFavoritesAsync(chosen)), std::string());
        break;
    }
    QCOMPARE(list.status(), CardListNotifier::Ready);
    // Reloaded from its first page: the cards beyond it are gone from the list.
    QCOMPARE(fixture->model().count(), 50);
    QVERIFY(list.hasMore());
    QCOMPARE(fixture->model().rowOf(chosen[1]), -1);
    const Card *first = fixture->model().find(chosen[0].toStdString());
    QVERIFY(first != nullptr);
    switch (operation) {
    case 0:
        QCOMPARE(first->collectionId.value_or(""), collection.toStdString());
        break;
    case 1:
        QCOMPARE(first->tags, std::vector<std::string>{"bulk"});
        break;
    default:
        QVERIFY(first->isFavorite);
        break;
    }
}

void TstCardListActionsE2e::ensureCardLoaded() {
    const auto fixture = CardListFixture::create(m_backend, u"ensure"_s, 60);
    CardListNotifier &list = fixture->list();
    // While the list is loading: nothing.
    QCOMPARE(runTask(list.ensureCardLoadedAsync(u"00000000-0000-4000-8000-000000000000"_s)), std::string());
    QCOMPARE(fixture->relay->countRequests(kOneCardRead), 0);

    QCOMPARE(runTask(list.loadCardsAsync()), std::string());
    const QString loaded = fixture->model().idAt(10);
    // A card that is already in the list needs no read.
    QCOMPARE(runTask(list.ensureCardLoadedAsync(loaded)), std::string());
    QCOMPARE(fixture->relay->countRequests(kOneCardRead), 0);
    QCOMPARE(fixture->model().count(), 50);

    // A card beyond the first page, trashed meanwhile: appended at the end all the same.
    const auto all = runToEnd(fixture->data->cardRepository().fetchCards());
    QVERIFY2(all.value, all.error.c_str());
    // With 60 cards and a first page of 50, the last card of the full fetch lies beyond the page.
    // It is trashed first to show that a trashed card is still appended, with deletedAt set and
    // one rowsInserted.
    const Card beyond = all.value->back();
    QCOMPARE(runTask(fixture->data->cardRepository().softDeleteBookmarks({beyond.id})), std::string());
    QSignalSpy inserted(&fixture->model(), &QAbstractItemModel::rowsInserted);
    EnsureCardLoadedProvider &provider = fixture->data->ensureCardLoaded(qid(beyond));
    const auto ran = runToEnd(provider.future());
    QVERIFY2(ran.value, ran.error.c_str());
    QCOMPARE(fixture->model().count(), 51);
    QCOMPARE(fixture->model().cards().back().id, beyond.id);
    QVERIFY(fixture->model().cards().back().deletedAt.has_value());
    QCOMPARE(inserted.count(), 1);
    // Once per id.
    QCOMPARE(runToEnd(fixture->data->ensureCardLoaded(qid(beyond)).future()).error, std::string());
    QCOMPARE(fixture->relay->countRequests(kOneCardRead), 1);

    // An id without a card: nothing.
    QCOMPARE(runTask(list.ensureCardLoadedAsync(u"00000000-0000-4000-8000-000000000000"_s)), std::string());
    QCOMPARE(fixture->model().count(), 51);
    QCOMPARE(fixture->resets->count(), 1);
}

void TstCardListActionsE2e::ensureCardLoadedFailureReachesItsProvider() {
    const auto fixture = CardListFixture::create(m_backend, u"ensure-fails"_s, 1);
    QCOMPARE(runTask(fixture->list().loadCardsAsync()), std::string());
    // The single-bookmark read fails here. The error reaches the provider's future and its state,
    // but not the list, which stays Ready.
    fixture->relay->addRule({kOneCardRead, {}, true});
    EnsureCardLoadedProvider &provider =
        fixture->data->ensureCardLoaded(u"00000000-0000-4000-8000-000000000000"_s);
    const auto ran = runToEnd(provider.future());
    QVERIFY(!ran.value);
    QVERIFY2(ran.error.starts_with("Failed to fetch bookmark: "), ran.error.c_str());
    QVERIFY(provider.peek().hasError());
    // The list itself is untouched.
    QCOMPARE(fixture->list().status(), CardListNotifier::Ready);
}

void TstCardListActionsE2e::cardByIdFollowsTheList() {
    const auto fixture = CardListFixture::create(m_backend, u"by-id"_s, 3);
    CardListNotifier &list = fixture->list();
    CardByIdProvider &missing = fixture->data->cardById(u"00000000-0000-4000-8000-000000000000"_s);
    // Before the list loads, every provider reports loading.
    QVERIFY(missing.value().isLoading());
    QCOMPARE(runTask(list.loadCardsAsync()), std::string());
    // After the load, an id not in the list gives a value that holds no card, rather than an
    // error.
    QVERIFY(missing.value().hasValue() && !missing.value().value().has_value());

    const QString id = fixture->model().idAt(1);
    CardByIdProvider &byId = fixture->data->cardById(id);
    QCOMPARE(byId.value().value()->title, std::string("card 1"));
    // changed fires once for its own card's toggle and not for another card's.
    QSignalSpy changed(&byId, &ProviderBase::changed);
    QCOMPARE(runTask(list.toggleFavoriteAsync(id)), std::string());
    QVERIFY(byId.value().value()->isFavorite);
    QCOMPARE(changed.count(), 1);
    // Another card's change leaves it quiet.
    QCOMPARE(runTask(list.toggleFavoriteAsync(fixture->model().idAt(0))), std::string());
    QCOMPARE(changed.count(), 1);

    // With the list read failing, a reload puts the provider into an error that carries the list's
    // fetch error text.
    fixture->relay->addRule({QByteArrayLiteral("GET /rest/v1/bookmarks"), {}, true});
    QCOMPARE(runTask(list.reloadCardsAsync()), std::string());
    QVERIFY(byId.value().hasError());
    QVERIFY(byId.value().errorText().startsWith(u"Failed to fetch bookmarks: "_s));
}

QTEST_GUILESS_MAIN(TstCardListActionsE2e)
#include "tst_card_list_actions_e2e.moc"
