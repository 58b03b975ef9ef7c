// Saving cards from the editor, the card page's own read of its card, its links and the notes of
// a card, against the local backend (behind a relay that can cut requests) and a loopback web
// page: the application scope and the editor, page and notes states the views use.

#include "app/app_scope.h"
#include "backend_proxy.h"
#include "backend_test_support.h"
#include "cards/core/card_editor_state.h"
#include "cards/core/card_notes.h"
#include "cards/core/card_page_state.h"
#include "common/describe_error.h"
#include "common/qml/snack_bar_controller.h"
#include "content/settings/archive_on_save_provider.h"
#include "data/cards/card_list_notifier.h"
#include "data/cards/card_repository.h"
#include "data/data_providers.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/rest_builder.h"
#include "platform/preferences.h"
#include "support/loopback_http_server.h"
#include "support/run_to_end.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace tavrin;
using namespace tavrin::test;
using namespace std::chrono_literals;

namespace {

// Page served by the loopback server. Its Open Graph tags supply a description, a relative cover
// path the editor must resolve against the page address, and the article type. Its three
// paragraphs give the archive enough extracted text for the substring checks below.
const QByteArray kArticle = QByteArrayLiteral(R"(<!doctype html><html><head>
<meta charset="utf-8"><title>Заголовок из title</title>
<meta property="og:title" content="Статья о Qt">
<meta property="og:description" content="Короткое описание статьи">
<meta property="og:image" content="/cover.png">
<meta property="og:type" content="article">
<link rel="icon" href="/favicon.ico">
</head><body><article><h1>Статья о Qt</h1>
<p>Первый абзац статьи о Qt Quick и о том, как строить интерфейсы на QML быстро и аккуратно.</p>
<p>Второй абзац: сигналы, свойства, привязки и модели данных для больших списков карточек.</p>
<p>Третий абзац с выводами, чтобы извлечённого текста было достаточно для архива страницы.</p>
</article></body></html>)");

// Request-line prefix that proxy rules match to cut the insert of a new card.
const QByteArray kInsert = QByteArrayLiteral("POST /rest/v1/bookmarks");

// Counts each call through the counter it shares with the fixture and returns the card with one
// extra tag. This lets tests see that a card went through the hook and where the hook's tag lands
// in the tag order.
QCoro::Task<Card> tagFromHook(std::shared_ptr<int> calls, Card card) {
    ++*calls;
    card.tags.push_back("rule-tag");
    co_return card;
}

} // namespace

// One signed-up user, one application scope and one card list serve every test, so cards pile up
// across tests. A newly added card appears at the front, which is why tests read
// list().cards().front().
class TstCardSavingE2e : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void fetchFillsTheFormAndSaveArchives();
    void savingWithoutFetchFetchesOnceThenArchives();
    void archiveSwitchOffStoresNoArchive();
    void noteIsNeitherFetchedNorArchived();
    void secondPressWhileSavingIsIgnored();
    void saveWaitsForTheUsersFetch();
    void failedSaveKeepsTheFormAndTheList();
    void linkToAnotherSiteDropsThePictures();
    void editedLinkToAnotherSiteTakesItsPictures();
    void editsAndMovesOutOfCollection();
    void editedNoteGainingALinkIsStoredAsLink();
    void tagSuggestionsComeFromTheUsersTags();

    void pageReadsCardNotInTheList();
    void pageShowsNotFoundForTrashedAndUnknown();
    void pageOpensOnlyWebLinksFromCardData_data();
    void pageOpensOnlyWebLinksFromCardData();
    void shareLinksOpenAsTheyAre();

    void notesAddEditDelete();

private:
    // An empty id opens the editor for a new card; any other id opens that card for editing.
    std::unique_ptr<CardEditorState> editor(const QString &cardId = {});
    // Creates the card directly through the repository, so the card list never holds it and the
    // hook never runs.
    Card stored(const Card &card);
    // Added through the card list, as the editor adds.
    Card added(const Card &card);
    // Reads the card back from the backend. Returns nullopt when the read fails or finds no card.
    std::optional<Card> backendCard(const std::string &id);
    CardListNotifier &list() const { return m_scope->data().cardList(); }
    QString lastSnack() const { return m_snacks; }

    QTemporaryDir m_dir;
    LocalBackend m_backend;
    // Sits between the scope and the backend; its rules make chosen requests fail.
    std::unique_ptr<BackendProxy> m_proxy;
    std::unique_ptr<LoopbackHttpServer> m_pages;
    std::unique_ptr<AppScope> m_scope;
    // Shared with the hook lambda, so the fixture can read how many times the list called it.
    std::shared_ptr<int> m_hookCalls = std::make_shared<int>(0);
    // Text of the last snack that became visible; init empties it before each test.
    QString m_snacks;
    // Needed as user_id on rows the tests insert into tables by hand.
    std::string m_userId;
};

void TstCardSavingE2e::initTestCase() {
    m_backend = LocalBackend::fromEnvironment();
    m_proxy = std::make_unique<BackendProxy>(m_backend.config.baseUrl);
    BackendConfig config = m_backend.config;
    // The scope is given the proxy's address instead of the backend's, so every request of every
    // test passes through the relay.
    config.baseUrl = m_proxy->url();
    m_scope =
        std::make_unique<AppScope>(AppScope::Options{m_dir.filePath(QStringLiteral("prefs.ini")), config});
    // runTask yields an error text, and an empty string means success.
    QCOMPARE(runTask(m_scope->backend().initialize()), std::string());
    // A unique address per run means sign-up does not collide with an account from an earlier run.
    const auto signedUp = runToEnd(m_scope->backend().auth().signUp(
        uniqueEmail(QStringLiteral("card-saving")), QStringLiteral("secret-pass-1")));
    QVERIFY2(signedUp.value && signedUp.value->session, signedUp.error.c_str());
    m_userId = signedUp.value->session->user.id.toStdString();

    m_pages = std::make_unique<LoopbackHttpServer>();
    m_pages->setRoute("/article", ScriptedResponse::page(kArticle));
    ScriptedResponse slow = ScriptedResponse::page(kArticle);
    // The 700 ms delay keeps a fetch of this route running long enough to be caught in progress.
    slow.delay = 700ms;
    m_pages->setRoute("/slow", slow);

    // The auto-tag step of adding a card: whatever rules it applies, the editor's card goes
    // through it before the insert.
    CardListNotifier::Hooks hooks = list().hooks();
    hooks.prepareNewCard = [calls = m_hookCalls](Card card) { return tagFromHook(calls, std::move(card)); };
    list().setHooks(std::move(hooks));

    connect(&m_scope->snackBars(), &SnackBarController::currentChanged, this, [this] {
        // Only a visible snack is recorded, so the text survives after the bar hides and tests can
        // still read it.
        if (m_scope->snackBars().visible()) {
            m_snacks = m_scope->snackBars().text();
        }
    });
    // The list must be loaded and Ready before any test adds cards or reads its front.
    QCOMPARE(runTask(list().loadCardsAsync()), std::string());
    QCOMPARE(list().status(), CardListNotifier::Ready);
}

void TstCardSavingE2e::cleanupTestCase() {
    m_scope.reset();
}

// Each test starts with no snack text, no relay rules and archive-on-save turned on, whatever the
// test before it changed.
void TstCardSavingE2e::init() {
    m_snacks.clear();
    m_proxy->clearRules();
    m_scope->archiveOnSave().set(true);
}

std::unique_ptr<CardEditorState> TstCardSavingE2e::editor(const QString &cardId) {
    auto state = std::make_unique<CardEditorState>();
    // The id is set before componentComplete, so the state starts up in add or edit mode
    // accordingly.
    state->setCardId(cardId);
    state->componentComplete();
    return state;
}

Card TstCardSavingE2e::stored(const Card &card) {
    const auto created = runToEnd(m_scope->data().cardRepository().createCard(card));
    // A failed setup call stops the whole run with the backend's error text, since the test cannot
    // continue without the card.
    if (!created.value) {
        qFatal("createCard: %s", created.error.c_str());
    }
    return *created.value;
}

Card TstCardSavingE2e::added(const Card &card) {
    const auto result = runToEnd(list().addCardAsync(card));
    // The add returns an optional result inside the task value; both layers must be set for the
    // card to be read.
    if (!result.value || !*result.value) {
        qFatal("addCard: %s", result.error.c_str());
    }
    return **result.value;
}

std::optional<Card> TstCardSavingE2e::backendCard(const std::string &id) {
    const auto read = runToEnd(m_scope->data().cardRepository().fetchCard(id));
    return read.value ? *read.value : std::nullopt;
}

void TstCardSavingE2e::fetchFillsTheFormAndSaveArchives() {
    // The counter is shared by every test, so only its growth during this test is checked.
    const int hookCalls = *m_hookCalls;
    const auto form = editor();
    QCOMPARE(form->headerText(), QStringLiteral("Новая карточка"));
    QCOMPARE(form->submitText(), QStringLiteral("Добавить"));
    const QString url = m_pages->url(QStringLiteral("/article")).toString();
    form->setLink(url);
    form->setTitle(QStringLiteral("Мой заголовок"));
    QVERIFY(form->linkMode());
    QCOMPARE(runTask(form->fetchMetadataAsync()), std::string());
    QCOMPARE(form->title(), QStringLiteral("Мой заголовок")); // typed title is kept
    QCOMPARE(form->description(), QStringLiteral("Короткое описание статьи"));
    // The page's relative cover path is resolved against the loopback page's address.
    QCOMPARE(form->imageUrl(), m_pages->url(QStringLiteral("/cover.png")).toString());
    QVERIFY(!form->faviconUrl().isEmpty());
    QCOMPARE(form->typeSegment(), 1); // article
    QVERIFY(m_snacks.isEmpty());

    // The surrounding spaces are trimmed. The stored tags are the user's tag first, then the
    // hook's.
    form->setTagInput(QStringLiteral(" qt "));
    form->addTag();
    QSignalSpy finished(form.get(), &CardEditorState::finished);
    const auto saved = runToEnd(form->saveAsync());
    QVERIFY(saved.value && *saved.value);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(*m_hookCalls, hookCalls + 1);

    const Card &first = list().cards().front();
    QCOMPARE(first.url, url.toStdString());
    QCOMPARE(first.title, std::string("Мой заголовок"));
    QCOMPARE(first.type, BookmarkType::article);
    QCOMPARE(first.tags, (std::vector<std::string>{"qt", "rule-tag"}));
    // The domain is taken from the loopback host of the link.
    QCOMPARE(first.domain, std::optional<std::string>("127.0.0.1"));
    const std::string id = first.id;

    // The archive arrives in the background, in the list and on the backend.
    QVERIFY(waitFor([&] { return list().cards().front().cachedAt.has_value(); }, 15s));
    QVERIFY(list().cards().front().fullText.value_or("").find("Второй абзац") != std::string::npos);
    const std::optional<Card> onBackend = backendCard(id);
    QVERIFY(onBackend && onBackend->cachedAt);
    QVERIFY(onBackend->fullText.value_or("").find("Третий абзац") != std::string::npos);
    // Both the extracted text and the HTML with its paragraph markup are stored.
    QVERIFY(onBackend->cachedHtml.value_or("").find("<p>") != std::string::npos);
}

void TstCardSavingE2e::savingWithoutFetchFetchesOnceThenArchives() {
    // A route of its own makes this test's request count start at zero.
    m_pages->setRoute("/unfetched", ScriptedResponse::page(kArticle));
    const auto form = editor();
    form->setLink(m_pages->url(QStringLiteral("/unfetched")).toString());
    QVERIFY(*runToEnd(form->saveAsync()).value);
    QCOMPARE(list().cards().front().title, std::string("Статья о Qt"));
    QVERIFY(waitFor([&] { return list().cards().front().cachedAt.has_value(); }, 15s));
    // Two requests: the fetch the save made on its own, which supplied the title, and the
    // archive's.
    QCOMPARE(m_pages->requestCount("/unfetched"), 2);
}

void TstCardSavingE2e::archiveSwitchOffStoresNoArchive() {
    m_scope->archiveOnSave().set(false);
    m_pages->setRoute("/no-archive", ScriptedResponse::page(kArticle));
    const auto form = editor();
    form->setLink(m_pages->url(QStringLiteral("/no-archive")).toString());
    QVERIFY(*runToEnd(form->saveAsync()).value);
    const std::string id = list().cards().front().id;
    // Gives any background archive time to run before counting. One request means only the save's
    // fetch reached the page.
    QTest::qWait(800);
    QCOMPARE(m_pages->requestCount("/no-archive"), 1);
    QVERIFY(!backendCard(id)->cachedAt);
    // The switch is a stored preference.
    Preferences reread(m_scope->preferences().filePath());
    // Reading a fresh Preferences from the same file shows the switch was written to disk under
    // archive_on_save.
    QCOMPARE(reread.getBool(QStringLiteral("archive_on_save")), std::optional<bool>(false));
}

void TstCardSavingE2e::noteIsNeitherFetchedNorArchived() {
    // Baseline of all requests the pages have served so far, because a note must add none.
    const int pageRequests = static_cast<int>(m_pages->requests().size());
    const auto form = editor();
    // With only a description, linkMode is off and the card is saved as a note, with the outer
    // spaces trimmed.
    form->setDescription(QStringLiteral("  Просто заметка  "));
    QVERIFY(!form->linkMode());
    QVERIFY(*runToEnd(form->saveAsync()).value);
    const Card &first = list().cards().front();
    QCOMPARE(first.type, BookmarkType::note);
    QCOMPARE(first.description, std::optional<std::string>("Просто заметка"));
    QCOMPARE(first.url, std::string());
    QCOMPARE(first.title, std::string());
    QVERIFY(!first.coverImageUrl || first.coverImageUrl->empty());
    // Waits so that a late fetch or archive would have shown up in the request count.
    QTest::qWait(300);
    QCOMPARE(static_cast<int>(m_pages->requests().size()), pageRequests);
}

void TstCardSavingE2e::secondPressWhileSavingIsIgnored() {
    // A 500 ms route of its own keeps the first save busy fetching when the second press arrives.
    m_pages->setRoute("/twice", [] {
        ScriptedResponse slow = ScriptedResponse::page(kArticle);
        slow.delay = 500ms;
        return slow;
    }());
    const auto form = editor();
    const QString url = m_pages->url(QStringLiteral("/twice")).toString();
    form->setLink(url);
    QSignalSpy finished(form.get(), &CardEditorState::finished);
    form->save();
    QVERIFY(form->saving());
    form->save(); // ignored while the first save and its fetch run
    QVERIFY(finished.wait(15000));
    // Extra time after finished lets a second insert, if any, reach the backend before the rows
    // are counted.
    QTest::qWait(300);
    // Counts the stored rows with this exact url straight from the backend; one row means a single
    // insert.
    const auto rows = runToEnd(m_scope->backend()
                                   .from(QStringLiteral("bookmarks"))
                                   .select(QStringLiteral("id"))
                                   .eq(QStringLiteral("url"), rest::FilterValue(url))
                                   .execute());
    QVERIFY(rows.value);
    QCOMPARE(rows.value->size(), std::size_t(1));
}

void TstCardSavingE2e::saveWaitsForTheUsersFetch() {
    const auto form = editor();
    form->setLink(m_pages->url(QStringLiteral("/slow")).toString());
    // /slow answers after 700 ms, so fetching is still true when the second fetch call and the
    // save arrive.
    form->fetchMetadata();
    QVERIFY(form->fetching());
    form->fetchMetadata(); // Enter again: no second request
    // The save waits for the fetch already running and stores the metadata it found.
    QVERIFY(*runToEnd(form->saveAsync()).value);
    QCOMPARE(list().cards().front().title, std::string("Статья о Qt"));
    QCOMPARE(list().cards().front().description, std::optional<std::string>("Короткое описание статьи"));
    QCOMPARE(m_pages->requestCount("/slow") >= 1, true);
    // Passes once the page has served exactly two requests.
    QVERIFY(waitFor([&] { return m_pages->requestCount("/slow") == 2; },
                    15s)); // the editor's, then the archive's
}

void TstCardSavingE2e::failedSaveKeepsTheFormAndTheList() {
    const std::string firstBefore = list().cards().front().id;
    // The relay cuts every card insert. The save then ends with false rather than an error, shows
    // the no-connection snack and leaves the form open with its text.
    m_proxy->addRule({kInsert, 0ms, true});
    const auto form = editor();
    form->setDescription(QStringLiteral("Текст, который нельзя потерять"));
    QSignalSpy finished(form.get(), &CardEditorState::finished);
    const auto saved = runToEnd(form->saveAsync());
    QVERIFY(saved.value && !*saved.value);
    QCOMPARE(finished.count(), 0);
    QVERIFY(form->isOpen());
    QVERIFY(!form->saving());
    QCOMPARE(form->description(), QStringLiteral("Текст, который нельзя потерять"));
    QCOMPARE(m_snacks, noConnectionMessage());
    QCOMPARE(list().status(), CardListNotifier::Ready);
    QCOMPARE(list().cards().front().id, firstBefore);

    // Once the backend answers again, the same form saves.
    m_proxy->clearRules();
    QVERIFY(*runToEnd(form->saveAsync()).value);
    QCOMPARE(list().cards().front().description,
             std::optional<std::string>("Текст, который нельзя потерять"));
}

void TstCardSavingE2e::linkToAnotherSiteDropsThePictures() {
    const auto form = editor();
    form->setLink(m_pages->url(QStringLiteral("/article")).toString());
    QCOMPARE(runTask(form->fetchMetadataAsync()), std::string());
    QVERIFY(!form->imageUrl().isEmpty());
    // A query change on the same host keeps the pictures and metadataApplied. A link to another
    // host clears the image, the favicon and metadataApplied.
    form->setLink(m_pages->url(QStringLiteral("/article?x=1")).toString()); // same site
    QVERIFY(!form->imageUrl().isEmpty());
    QVERIFY(form->metadataApplied());
    form->setLink(QStringLiteral("https://other.test/page"));
    QCOMPARE(form->imageUrl(), QString());
    QCOMPARE(form->faviconUrl(), QString());
    QVERIFY(!form->metadataApplied());
}

// A stored card's pictures are its old site's: a link to another site stores the new site's.
void TstCardSavingE2e::editedLinkToAnotherSiteTakesItsPictures() {
    Card card;
    card.url = "https://old.test/page";
    card.title = "Old site";
    card.coverImageUrl = "https://old.test/cover.png";
    card.faviconUrl = "https://old.test/favicon.ico";
    // Added through the list, so the stored card also carries the hook's tag.
    const Card created = added(card);
    const auto form = editor(QString::fromStdString(created.id));
    QCOMPARE(form->imageUrl(), QStringLiteral("https://old.test/cover.png"));
    form->setLink(QStringLiteral("https://old.test/other")); // same site: kept
    QCOMPARE(form->imageUrl(), QStringLiteral("https://old.test/cover.png"));
    // Another host clears the old site's pictures from the form.
    form->setLink(m_pages->url(QStringLiteral("/article")).toString());
    QCOMPARE(form->imageUrl(), QString());
    QCOMPARE(form->faviconUrl(), QString());
    // Saving fills the pictures from the new page while keeping the title the user sees.
    QVERIFY(*runToEnd(form->saveAsync()).value);
    const std::optional<Card> after = backendCard(created.id);
    QVERIFY(after);
    QVERIFY(!after->coverImageUrl.value_or("").empty());
    QVERIFY(after->coverImageUrl.value_or("").find("old.test") == std::string::npos);
    QVERIFY(after->faviconUrl.value_or("").find("old.test") == std::string::npos);
    QCOMPARE(after->title, std::string("Old site")); // what the user sees stays
}

void TstCardSavingE2e::editsAndMovesOutOfCollection() {
    // Inserts a collection row for this user directly and reads back its generated id.
    const nlohmann::ordered_json row{{"user_id", m_userId}, {"name", "Папка"}};
    const auto inserted = runToEnd(m_scope->backend()
                                       .from(QStringLiteral("collections"))
                                       .insert(row, true)
                                       .select(QStringLiteral("id"))
                                       .execute());
    QVERIFY2(inserted.value && !inserted.value->empty(), inserted.error.c_str());
    const std::string collectionId = inserted.value->at(0).at("id").get<std::string>();
    Card card;
    card.url = "https://example.com/edit";
    card.title = "Before";
    card.collectionId = collectionId;
    card.tags = {"a", "b"};
    const Card created = added(card);

    const auto form = editor(QString::fromStdString(created.id));
    QVERIFY(form->editing());
    QCOMPARE(form->headerText(), QStringLiteral("Редактировать карточку"));
    QCOMPARE(form->submitText(), QStringLiteral("Сохранить"));
    // Collections load asynchronously after the editor starts.
    QVERIFY(waitFor([&] { return form->collectionsStatus() == CardEditorState::CollectionsReady; }));
    // Index 0 is the no-collection entry, so the card's collection sits above it. Choosing 0
    // stores no collectionId, as checked below.
    QVERIFY(form->collectionIndex() > 0);
    QCOMPARE(form->collections().front().toMap().value(QStringLiteral("name")).toString(),
             QStringLiteral("Без коллекции"));
    form->setCollectionIndex(0);
    form->setTitle(QStringLiteral("After"));
    form->removeTag(QStringLiteral("a"));
    // Baseline of page requests, to show the edit's save fetches nothing.
    const int requestsBefore = static_cast<int>(m_pages->requests().size());
    QVERIFY(*runToEnd(form->saveAsync()).value);
    QCOMPARE(static_cast<int>(m_pages->requests().size()), requestsBefore); // an edit is never fetched
    const std::optional<Card> after = backendCard(created.id);
    QCOMPARE(after->title, std::string("After"));
    QVERIFY(!after->collectionId);
    QCOMPARE(after->tags, (std::vector<std::string>{"b", "rule-tag"})); // the rule tag came with the add
    QCOMPARE(list().items()->find(created.id)->title, std::string("After"));
}

void TstCardSavingE2e::tagSuggestionsComeFromTheUsersTags() {
    Card card;
    card.url = "https://example.com/tags";
    card.tags = {"рецепты", "работа"};
    added(card);
    // With cached tag usage dropped, the editor has to read the user's tags from the backend
    // itself.
    m_scope->data().tagUsage().invalidate();

    // The editor reads the user's tags itself when nothing holds them yet.
    const auto form = editor();
    QVERIFY(waitFor([&] { return form->knownTags().contains(QStringLiteral("рецепты")); }));
    // Input in another case still finds the tag, so matching ignores case.
    form->setTagInput(QStringLiteral("РЕЦ"));
    QCOMPARE(form->tagSuggestions(), QStringList{QStringLiteral("рецепты")});
    form->addSuggestedTag(QStringLiteral("рецепты"));
    form->setTagInput(QStringLiteral("р"));
    // A tag already on the card is not offered again.
    QCOMPARE(form->tagSuggestions(), QStringList{QStringLiteral("работа")});
}

void TstCardSavingE2e::editedNoteGainingALinkIsStoredAsLink() {
    Card note;
    note.type = BookmarkType::note;
    note.description = "заметка";
    // A note with only a description and no url.
    const Card created = added(note);
    const auto form = editor(QString::fromStdString(created.id));
    form->setLink(QStringLiteral("https://example.com/now-a-link"));
    QVERIFY(*runToEnd(form->saveAsync()).value);
    const std::optional<Card> after = backendCard(created.id);
    QCOMPARE(after->type, BookmarkType::link);
    QCOMPARE(after->url, std::string("https://example.com/now-a-link"));
    // The stored type switches to link, and with no title of its own the card takes the link's
    // host as its title.
    QCOMPARE(after->title, std::string("example.com"));
}

void TstCardSavingE2e::pageReadsCardNotInTheList() {
    Card card;
    card.url = "https://example.com/outside";
    card.title = "Вне списка";
    // The page cannot take this card from the list and has to read it itself.
    const Card created = stored(card);
    QVERIFY(!list().items()->find(created.id));
    CardPageState page;
    page.setCardId(QString::fromStdString(created.id));
    page.componentComplete();
    // Right after componentComplete the page is still Loading, which shows it started its own
    // read.
    QCOMPARE(page.status(), CardPageState::Loading);
    QVERIFY(waitFor([&] { return page.status() == CardPageState::Ready; }));
    QCOMPARE(page.card().value(QStringLiteral("title")).toString(), QStringLiteral("Вне списка"));

    // Favourite works on the page's own copy too.
    runTask(page.toggleFavoriteAsync());
    QVERIFY(page.card().value(QStringLiteral("isFavorite")).toBool());
    QVERIFY(backendCard(created.id)->isFavorite);
}

void TstCardSavingE2e::pageShowsNotFoundForTrashedAndUnknown() {
    Card card;
    card.url = "https://example.com/trashed";
    const Card created = added(card);
    QCOMPARE(runTask(list().moveCardToTrashAsync(QString::fromStdString(created.id))), std::string());
    // A trashed card and an id no card has both settle on NotFound instead of staying Loading.
    for (const QString &id :
         {QString::fromStdString(created.id), QStringLiteral("00000000-0000-0000-0000-000000000000")}) {
        CardPageState page;
        page.setCardId(id);
        page.componentComplete();
        QVERIFY(waitFor([&] { return page.status() != CardPageState::Loading; }));
        QCOMPARE(page.status(), CardPageState::NotFound);
    }
}

void TstCardSavingE2e::pageOpensOnlyWebLinksFromCardData_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("opens");
    // Web and mail links open. The file, custom-scheme and script links are refused with the
    // failure snack.
    QTest::addRow("https") << "https://example.com/x" << true;
    QTest::addRow("mailto") << "mailto:someone@example.com" << true;
    QTest::addRow("file") << "file:///etc/passwd" << false;
    QTest::addRow("custom scheme") << "calc:run" << false;
    QTest::addRow("javascript") << "javascript:alert(1)" << false;
}

void TstCardSavingE2e::pageOpensOnlyWebLinksFromCardData() {
    QFETCH(QString, url);
    QFETCH(bool, opens);
    Card card;
    card.url = url.toStdString();
    card.title = "link";
    const Card created = added(card);
    CardPageState page;
    QStringList opened;
    // Replaces the real launcher: it only records the URL and reports success, so nothing outside
    // the test opens.
    page.setUrlOpener([&opened](const QUrl &link, UrlLaunchMode) {
        opened.append(link.toString());
        return true;
    });
    page.setCardId(QString::fromStdString(created.id));
    page.componentComplete();
    // The card came through the list, so the page is Ready at once, unlike the Loading state of a
    // card read from the backend.
    QCOMPARE(page.status(), CardPageState::Ready);
    // The result is true only when the page handed the link to the opener.
    const auto result = runToEnd(page.openLinkAsync());
    QCOMPARE(*result.value, opens);
    QCOMPARE(opened.size(), opens ? 1 : 0);
    QCOMPARE(m_snacks, opens ? QString() : QStringLiteral("Не удалось открыть ссылку"));
}

void TstCardSavingE2e::shareLinksOpenAsTheyAre() {
    Card card;
    // The space shows whether the url is passed on encoded or as written.
    card.url = "https://example.com/share me";
    card.title = "Поделись";
    const Card created = added(card);
    CardPageState page;
    QStringList opened;
    page.setUrlOpener([&opened](const QUrl &link, UrlLaunchMode) {
        // FullyEncoded shows exactly the text handed to the opener.
        opened.append(link.toString(QUrl::FullyEncoded));
        return true;
    });
    page.setCardId(QString::fromStdString(created.id));
    page.componentComplete();
    // Sharing is asynchronous, so the test waits for the opener to be called.
    page.shareToViber();
    QVERIFY(waitFor([&] { return opened.size() == 1; }));
    // The shared text is passed percent-encoded after the share prefix.
    QVERIFY2(opened.front().startsWith(QStringLiteral("viber://forward?text=%D0%9F")),
             qPrintable(opened.front()));
    // The second share method both opens a share path and shows the expected snack.
    page.shareToMax();
    QVERIFY(waitFor([&] { return opened.size() == 2; }));
    QVERIFY2(opened.back().contains(QStringLiteral("/:share?text=")), qPrintable(opened.back()));
    QCOMPARE(m_snacks, QStringLiteral("Открываю MAX (ссылка скопирована)"));
}

void TstCardSavingE2e::notesAddEditDelete() {
    Card card;
    card.url = "https://example.com/notes";
    const Card created = added(card);
    CardNotesState notes;
    notes.setCardId(QString::fromStdString(created.id));
    notes.componentComplete();
    QVERIFY(waitFor([&] { return notes.status() == CardNotesState::Ready; }));
    QCOMPARE(notes.count(), 0);

    QVERIFY(!*runToEnd(notes.saveNoteAsync(QString(), QStringLiteral("   "))).value); // blank: nothing stored
    // The content is trimmed before it is stored.
    QVERIFY(*runToEnd(notes.saveNoteAsync(QString(), QStringLiteral("  Первая  "))).value);
    QVERIFY(waitFor([&] { return notes.count() == 1; }));
    QVERIFY(*runToEnd(notes.saveNoteAsync(QString(), QStringLiteral("Вторая"))).value);
    QVERIFY(waitFor([&] { return notes.count() == 2; }));
    // Notes are newest first: the front is the later note and the back is the first.
    QVariantMap newest = notes.notes().front().toMap();
    QCOMPARE(newest.value(QStringLiteral("content")).toString(), QStringLiteral("Вторая"));
    QCOMPARE(notes.notes().back().toMap().value(QStringLiteral("content")).toString(),
             QStringLiteral("Первая"));

    const QString id = newest.value(QStringLiteral("id")).toString();
    // Saving with an existing id edits that note, so the count stays at 2.
    QVERIFY(*runToEnd(notes.saveNoteAsync(id, QStringLiteral("Вторая, исправленная"))).value);
    QVERIFY(waitFor([&] { return notes.contentOf(id) == QStringLiteral("Вторая, исправленная"); }));
    QCOMPARE(notes.count(), 2);

    QVERIFY(*runToEnd(notes.deleteNoteAsync(id)).value);
    QVERIFY(waitFor([&] { return notes.count() == 1; }));
    // contentOf returns an empty string for an id no longer in the list.
    QCOMPARE(notes.contentOf(id), QString());

    // A failed write leaves the list and says so.
    m_proxy->addRule({QByteArrayLiteral("POST /rest/v1/notes"), 0ms, true});
    // The rule lasts only for the rest of this test, since init clears rules before the next one.
    QVERIFY(!*runToEnd(notes.saveNoteAsync(QString(), QStringLiteral("Не дойдёт"))).value);
    QCOMPARE(m_snacks, noConnectionMessage());
    QCOMPARE(notes.count(), 1);
}

QTEST_MAIN(TstCardSavingE2e)
#include "tst_card_saving_e2e.moc"
