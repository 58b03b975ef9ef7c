// Writes the backend's row rules refuse, through every repository call that names rows: a member
// of a shared collection who may not make the change gets a failure that says so, and the owner's
// rows stay exactly as they were. A write on several cards names the ones it did change.

#include "data/attachments/attachment_repository.h"
#include "data/auto_tags/auto_tag_rule_repository.h"
#include "data/cards/card_repository.h"
#include "data/collections/collection_repository.h"
#include "data/highlights/highlight_repository.h"
#include "data/notes/note_repository.h"
#include "data/refused_write.h"
#include "support/run_to_end.h"
#include "test_account.h"

#include <QTest>
#include <functional>

using namespace tavrin;
using namespace tavrin::test;
using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

namespace {

// The failure text of a write that may throw RefusedWrite; "" when it went through.
std::string failureOf(QCoro::Task<> task) {
    // The no-result overload hands the task to runTask, which turns it into that text. The refusal
    // cases then compare strings only.
    return runTask(std::move(task));
}

// For a write that yields a value, only the error of runToEnd is kept and the value is dropped.
// This lets writes with and without a result share one table of lambdas that each return a string.
template <typename T> std::string failureOf(QCoro::Task<T> task) {
    return runToEnd(std::move(task)).error;
}

} // namespace

// One backend and three accounts. The owner makes a shared collection, invites a viewer and an
// editor, and seeds one row in each table the repositories write. Each data row of
// refusedWriteChangesNothing then tries one write as a member, and the owner's rows are compared
// before and after.
class TstRefusedWritesE2e : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void refusedWriteChangesNothing_data();
    void refusedWriteChangesNothing();
    void partlyRefusedWriteNamesBoth();

private:
    // Used only in initTestCase. The ids it returns are stored in the fields below and reused by
    // every test function.
    std::string insertOwned(const QString &table, Json row);
    // The owner's rows the members try to change, as the owner reads them.
    QByteArray ownerRows();

    // Read from the environment once, in initTestCase. Every account is created against it.
    LocalBackend m_backend;
    std::unique_ptr<TestAccount> m_owner;
    std::unique_ptr<TestAccount> m_viewer;
    std::unique_ptr<TestAccount> m_editor;
    // The shared collection the viewer and editor were invited into. The owner's two cards sit in
    // it.
    std::string m_collection;
    std::string m_card;
    // A card of the owner's with deleted_at already set. The restore and permanentDelete writes
    // need a card in the trash to act on.
    std::string m_trashed;
    std::string m_note;
    std::string m_attachment;
    std::string m_highlight;
    std::string m_rule;
};

// The owner's user id is stamped on every row, whatever the caller passed. Only the id column is
// selected back, with single() expecting exactly one row.
std::string TstRefusedWritesE2e::insertOwned(const QString &table, Json row) {
    row["user_id"] = m_owner->userId().toStdString();
    const auto inserted = runToEnd(m_owner->client().from(table).insert(row).select(u"id"_s).single());
    if (!inserted.value) {
        // qFatal stops the whole run. A missing id would leave the fixture fields empty, and every
        // later refusal would then be tested against nothing.
        qFatal("insert into %s failed: %s", qPrintable(table), inserted.error.c_str());
    }
    return inserted.value->at("id").get<std::string>();
}

void TstRefusedWritesE2e::initTestCase() {
    m_backend = LocalBackend::fromEnvironment();
    m_owner = TestAccount::create(m_backend, u"owner"_s);
    m_viewer = TestAccount::create(m_backend, u"viewer"_s);
    m_editor = TestAccount::create(m_backend, u"editor"_s);
    // The owner's shared collection. Both members are invited to it below, and both seeded cards
    // are placed in it.
    m_collection = m_owner->insertCollection("shared");
    // The viewer and the editor are invited by email through the invite_collaborator call, with
    // roles "viewer" and "editor". The role is what the backend's row rules check in the cases
    // below.
    for (const auto &[account, role] :
         {std::pair{m_viewer.get(), "viewer"}, std::pair{m_editor.get(), "editor"}}) {
        const auto invited =
            runToEnd(m_owner->client()
                         .rpc(u"invite_collaborator"_s, Json{{"p_collection_id", m_collection},
                                                             {"p_email", account->email().toStdString()},
                                                             {"p_role", role}})
                         .execute());
        // A failing check in initTestCase skips every test function. So no refusal case can run
        // against members who were never invited.
        QVERIFY2(invited.value, invited.error.c_str());
    }
    Json card = cardRow(0, "owner card");
    card["collection_id"] = m_collection;
    // The card starts with one tag, "kept". A tag write that went through would change the tags
    // column that ownerRows compares.
    card["tags"] = Json::array({"kept"});
    Json trashed = cardRow(1, "owner trashed");
    trashed["collection_id"] = m_collection;
    // Setting deleted_at puts this card in the trash from the start, so restore and
    // permanentDelete have a valid target.
    trashed["deleted_at"] = seededCreatedAt(0);
    // Both cards are inserted in one call. The code takes the returned ids in the order of the
    // array: the live card first, the trashed one second.
    const std::vector<std::string> ids = m_owner->insertCards(Json::array({card, trashed}));
    m_card = ids.at(0);
    m_trashed = ids.at(1);
    // The note, attachment and highlight all hang on the owner's live card. A member reaches them
    // only through the shared collection.
    m_note = insertOwned(u"notes"_s, Json{{"bookmark_id", m_card}, {"content", "owner note"}});
    // The row's path points into the owner's own folder (user id, then a slash). The member's
    // delete attempt later names this same path.
    m_attachment =
        insertOwned(u"bookmark_attachments"_s, Json{{"bookmark_id", m_card},
                                                    {"path", m_owner->userId().toStdString() + "/owner.txt"},
                                                    {"name", "owner.txt"}});
    m_highlight = insertOwned(u"highlights"_s, Json{{"bookmark_id", m_card}, {"text", "owner highlight"}});
    // The rule is the owner's alone and not tied to the collection. So every rule write by a
    // member is expected to be refused.
    m_rule = insertOwned(u"auto_tag_rules"_s, Json{{"name", "owner rule"}, {"enabled", true}});
}

// The accounts are dropped in the reverse of the order they were created.
void TstRefusedWritesE2e::cleanupTestCase() {
    m_editor.reset();
    m_viewer.reset();
    m_owner.reset();
}

// The owner's rows across six tables, as one byte string. Each table is read with the owner's
// client and ordered by id, so unchanged rows give identical bytes. A read that fails contributes
// the text "failed" in place of its rows.
QByteArray TstRefusedWritesE2e::ownerRows() {
    const auto read = [this](const QString &table, const QString &columns) {
        const auto rows = runToEnd(m_owner->client().from(table).select(columns).order(u"id"_s).execute());
        return rows.value ? QByteArray::fromStdString(rows.value->dump()) : QByteArray("failed");
    };
    // The card columns include each field the card writes below could change: favorite, reminder,
    // trash state, collection, tags and the cached text. Attachments and highlights are read by id
    // only, so only their deletion would show.
    return read(u"bookmarks"_s, u"id,title,is_favorite,remind_at,deleted_at,collection_id,tags,full_text"_s) +
           read(u"notes"_s, u"id,content"_s) + read(u"bookmark_attachments"_s, u"id"_s) +
           read(u"highlights"_s, u"id"_s) + read(u"collections"_s, u"id,name"_s) +
           read(u"auto_tag_rules"_s, u"id,name,enabled"_s);
}

// Twenty rows as the viewer, one per write in the table of refusedWriteChangesNothing. Three more
// rows run as the editor.
void TstRefusedWritesE2e::refusedWriteChangesNothing_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("asEditor");
    const QStringList viewerOperations{
        u"setFavorite"_s,      u"updateRemindAt"_s,  u"cachePage"_s,       u"updateCard"_s,
        u"softDelete"_s,       u"restore"_s,         u"permanentDelete"_s, u"bulkMoveOut"_s,
        u"bulkAddTags"_s,      u"bulkSetFavorite"_s, u"appendTags"_s,      u"updateCollection"_s,
        u"deleteCollection"_s, u"updateNote"_s,      u"deleteNote"_s,      u"deleteAttachment"_s,
        u"removeHighlight"_s,  u"updateRule"_s,      u"deleteRule"_s,      u"setRuleEnabled"_s,
    };
    for (const QString &operation : viewerOperations) {
        // Row names read like "viewer setFavorite". The false in the second column picks the
        // viewer's client.
        QTest::addRow("viewer %s", qPrintable(operation)) << operation << false;
    }
    // An editor may change the cards, but not take another's card out of every collection, nor
    // delete a file another member uploaded.
    QTest::addRow("editor bulkMoveOut") << u"bulkMoveOut"_s << true;
    QTest::addRow("editor deleteAttachment") << u"deleteAttachment"_s << true;
    // This row targets the owner's trashed card, the same as the viewer's permanentDelete row.
    QTest::addRow("editor permanentDelete") << u"permanentDelete"_s << true;
}

void TstRefusedWritesE2e::refusedWriteChangesNothing() {
    QFETCH(QString, operation);
    QFETCH(bool, asEditor);
    // Every repository below is built on this one client. Each write therefore reaches the backend
    // as the member under test.
    BackendClient &client = (asEditor ? m_editor : m_viewer)->client();
    const CardRepository cards(client);
    const CollectionRepository collections(client);
    const NoteRepository notes(client);
    // The storage handle is built on the same client. The file removal inside deleteAttachment
    // therefore also runs as the member.
    const AttachmentRepository attachments(client, AttachmentStorage(client));
    const HighlightRepository highlights(client);
    const AutoTagRuleRepository rules(client);
    // Bulk card calls take a list. The live card and the trashed card are each wrapped as a
    // one-element list.
    const std::vector<std::string> card{m_card};
    const std::vector<std::string> trashed{m_trashed};
    // Only the id, title and url are set. If updateCard went through, at least the title column
    // read by ownerRows would differ.
    Card edited;
    edited.id = m_card;
    edited.title = "changed";
    edited.url = "https://changed.test/";
    Collection collection;
    collection.id = m_collection;
    collection.name = "changed";
    Note note;
    note.id = m_note;
    note.bookmarkId = m_card;
    note.content = "changed";
    Attachment attachment;
    attachment.id = m_attachment;
    // The path of the owner's uploaded file, so the member's delete names the real object as well
    // as the row.
    attachment.path = m_owner->userId().toStdString() + "/owner.txt";
    AutoTagRule rule;
    rule.id = m_rule;
    rule.name = "changed";

    // Each lambda captures these locals by reference and is run only inside this function. Only
    // the entry named by the data row is called, so each row makes exactly one write.
    const std::map<QString, std::function<std::string()>> writes{
        {u"setFavorite"_s, [&] { return failureOf(cards.setFavorite(m_card, true)); }},
        {u"updateRemindAt"_s,
         [&] {
             // A reminder one hour from now. If this write went through, it would change remind_at
             // on the owner's card.
             return failureOf(cards.updateRemindAt(m_card, DateTime::nowLocal().plus(std::chrono::hours(1))));
         }},
        {u"cachePage"_s, [&] { return failureOf(cards.cachePage(m_card, "changed")); }},
        {u"updateCard"_s, [&] { return failureOf(cards.updateCard(edited)); }},
        {u"softDelete"_s, [&] { return failureOf(cards.softDeleteBookmarks(card)); }},
        {u"restore"_s, [&] { return failureOf(cards.restoreBookmarks(trashed)); }},
        {u"permanentDelete"_s, [&] { return failureOf(cards.permanentDeleteBookmarks(trashed)); }},
        {u"bulkMoveOut"_s, [&] { return failureOf(cards.bulkMoveBookmarks(card, std::nullopt)); }},
        {u"bulkAddTags"_s, [&] { return failureOf(cards.bulkAddTags(card, {"added"})); }},
        {u"bulkSetFavorite"_s, [&] { return failureOf(cards.bulkSetFavorite(card)); }},
        {u"appendTags"_s, [&] { return failureOf(rules.appendTagsToCards(card, {"added"})); }},
        {u"updateCollection"_s, [&] { return failureOf(collections.updateCollection(collection)); }},
        {u"deleteCollection"_s, [&] { return failureOf(collections.deleteCollection(m_collection)); }},
        {u"updateNote"_s, [&] { return failureOf(notes.updateNote(note)); }},
        {u"deleteNote"_s, [&] { return failureOf(notes.deleteNote(m_note)); }},
        {u"deleteAttachment"_s, [&] { return failureOf(attachments.deleteAttachment(attachment)); }},
        {u"removeHighlight"_s, [&] { return failureOf(highlights.removeHighlight(m_highlight)); }},
        {u"updateRule"_s, [&] { return failureOf(rules.updateRule(rule)); }},
        {u"deleteRule"_s, [&] { return failureOf(rules.deleteRuleRow(m_rule)); }},
        {u"setRuleEnabled"_s, [&] { return failureOf(rules.setRuleEnabled(m_rule, false)); }},
    };
    // Read before the write, so the check at the end compares against the state just before it,
    // not against the seeded values.
    const QByteArray before = ownerRows();
    // map::at throws std::out_of_range for an operation missing from the table. So a data row
    // without a matching write cannot pass silently.
    const std::string error = writes.at(operation)();
    // A write that went through returns an empty text, which has no marker. It fails here with an
    // empty message.
    QVERIFY2(error.find(kRefusedMarker) != std::string::npos, error.c_str());
    // The byte strings differ if any read column changed. A row removed by a delete that slipped
    // through also makes them differ.
    QCOMPARE(ownerRows(), before);
}

// The viewer trashes its own card and the owner's in one call: its own goes, the owner's is named
// as refused.
void TstRefusedWritesE2e::partlyRefusedWriteNamesBoth() {
    // A card of the viewer's own, seeded outside the shared collection. The viewer may trash it,
    // so a single call mixes an allowed card and a refused one.
    const std::vector<std::string> own = m_viewer->insertCards(Json::array({cardRow(2, "viewer card")}));
    const CardRepository cards(m_viewer->client());
    // waitFor runs the coroutine to its end on the event loop. The lambda captures nothing and
    // takes the repository and ids as parameters, which the coroutine frame holds.
    const auto outcome =
        QCoro::waitFor([](const CardRepository *repository, std::vector<std::string> ids)
                           -> QCoro::Task<std::pair<std::vector<std::string>, std::vector<std::string>>> {
            try {
                co_await repository->softDeleteBookmarks(std::move(ids));
            } catch (const RefusedWrite &refusal) {
                // RefusedWrite carries two id lists: the cards it changed and the cards the
                // backend refused.
                co_return std::pair{refusal.done(), refusal.refused()};
            } catch (...) {
            }
            co_return std::pair<std::vector<std::string>, std::vector<std::string>>{};
        }(&cards, {own.at(0), m_card}));
    // The viewer's own card is reported as done and the owner's card alone as refused. Both lists
    // keep the order of the ids passed in.
    QCOMPARE(outcome.first, own);
    QCOMPARE(outcome.second, std::vector<std::string>{m_card});
    const auto read = runToEnd(cards.fetchCard(own.at(0)));
    // fetchCard yields a result whose value is itself optional. The card must be found, and it
    // must carry a deleted_at, to show it really went to the trash.
    QVERIFY(read.value && read.value->has_value() && (*read.value)->deletedAt.has_value());
}

// Runs the test class with a non-GUI application object, which gives the coroutines an event loop.
QTEST_GUILESS_MAIN(TstRefusedWritesE2e)
#include "tst_refused_writes_e2e.moc"
