// The small repositories against the local backend: notes (and their per-card provider),
// attachments with their stored files, highlights, collections and auto-tag rules: order of
// rows, the signed-in user on inserts, deletes, and the failure texts.

#include "backend_proxy.h"
#include "card_list_fixture.h"
#include "data/attachments/attachment_repository.h"
#include "data/notes/note_repository.h"
#include "platform/backend/storage_client.h"
#include "support/run_to_end.h"
#include "test_account.h"

#include <QTest>

using namespace tavrin;
using namespace tavrin::test;
using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

namespace {

// Stands in for the retry wait. It records the requested milliseconds and returns at once, so
// failureTexts can compare the waits without spending them.
QCoro::Task<> recordWait(std::shared_ptr<QList<int>> waits, std::chrono::milliseconds duration) {
    waits->append(static_cast<int>(duration.count()));
    co_return;
}

// Whether an object exists: an upload that may not overwrite is refused exactly then.
bool storedFileExists(BackendClient &client, const QString &path) {
    // When the object is absent, the probe upload succeeds and creates it with the bytes "probe".
    // When the object exists, the upload is refused and the value is empty. So after any call the
    // file exists, and a call can report absence only once for a path.
    const auto uploaded = runToEnd(client.storage().upload(QString::fromLatin1(kAttachmentBucket), path,
                                                           QByteArrayLiteral("probe"), u"text/plain"_s));
    return !uploaded.value;
}

} // namespace

// One account with two seeded cards through CardListFixture, shared by every test function. Qt
// runs the slots in the order they are declared, and several tests rely on rows left by earlier
// ones.
class TstSmallRepositoriesE2e : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void notesRoundTrip();
    void notesProviderKeepsItsList();
    void notesLoadAgainAfterAFailure();
    void attachmentsOldestFirstAndDeleteRemovesTheFile();
    void failedAttachmentRowDeleteLeavesTheFile();
    void highlightsNewestFirstAndRemoved();
    void collectionsInSortOrder();
    void autoTagRulesInOrder();
    void failureTexts_data();
    void failureTexts();

private:
    // Stamps the fixture account's user id on the row and inserts it with that account's own
    // client, bypassing the repositories under test. It aborts the run if no single id comes back.
    std::string insertRow(const QString &table, Json row);

    LocalBackend m_backend;
    std::unique_ptr<CardListFixture> m_fixture;
    std::string m_cardId;
};

void TstSmallRepositoriesE2e::initTestCase() {
    m_backend = LocalBackend::fromEnvironment();
    // The fixture is asked for two cards. The check below fails the whole class if the card list
    // does not hold exactly two.
    m_fixture = CardListFixture::create(m_backend, u"small"_s, 2);
    const auto cards = runToEnd(m_fixture->data->cardRepository().fetchCards());
    QVERIFY2(cards.value && cards.value->size() == 2, cards.error.c_str());
    // Most tests hang their rows on the first card. notesLoadAgainAfterAFailure takes the last
    // card instead, so its notes provider is not the one cached by notesProviderKeepsItsList.
    m_cardId = cards.value->front().id;
}

void TstSmallRepositoriesE2e::cleanupTestCase() {
    m_fixture.reset();
}

std::string TstSmallRepositoriesE2e::insertRow(const QString &table, Json row) {
    row["user_id"] = m_fixture->account->userId().toStdString();
    const auto inserted =
        runToEnd(m_fixture->account->client().from(table).insert(row).select(u"id"_s).single());
    if (!inserted.value) {
        qFatal("insert into %s failed: %s", qPrintable(table), inserted.error.c_str());
    }
    return inserted.value->at("id").get<std::string>();
}

void TstSmallRepositoriesE2e::notesRoundTrip() {
    const NoteRepository notes(m_fixture->account->client());
    // The first card has no notes yet. This test deletes both notes it adds, so
    // notesProviderKeepsItsList, which runs next, also starts from an empty list.
    const auto none = runToEnd(notes.fetchNotes(m_cardId));
    QVERIFY2(none.value, none.error.c_str());
    QVERIFY(none.value->empty());

    Note note;
    note.bookmarkId = m_cardId;
    // A foreign user id set on purpose. The comparison after the create shows the stored note
    // carries the signed-in user instead.
    note.userId = "00000000-0000-4000-8000-000000000000"; // not the signed-in user: ignored
    note.content = "first";
    note.highlightText = "quoted";
    const auto first = runToEnd(notes.createNote(note));
    QVERIFY2(first.value, first.error.c_str());
    QCOMPARE(QString::fromStdString(first.value->userId), m_fixture->account->userId());
    // The quoted highlight text is optional on the note. It must come back exactly as sent.
    QCOMPARE(first.value->highlightText.value_or(""), std::string("quoted"));
    note.content = "second";
    const auto second = runToEnd(notes.createNote(note));
    QVERIFY2(second.value, second.error.c_str());

    // A copy of the created note, so the update carries the id the backend assigned.
    Note edited = *first.value;
    edited.content = "first, edited";
    const auto updated = runToEnd(notes.updateNote(edited));
    QVERIFY2(updated.value, updated.error.c_str());
    QCOMPARE(updated.value->content, std::string("first, edited"));

    const auto listed = runToEnd(notes.fetchNotes(m_cardId));
    QVERIFY2(listed.value && listed.value->size() == 2, listed.error.c_str());
    // "second" was created after "first". Being first in the list shows notes come back newest
    // first, even though "first" was edited last.
    QCOMPARE(listed.value->at(0).content, std::string("second")); // newest first

    // runTask gives an empty text when the delete went through. Both notes are removed, so the
    // card's note list is empty again.
    QCOMPARE(runTask(notes.deleteNote(second.value->id)), std::string());
    QCOMPARE(runTask(notes.deleteNote(first.value->id)), std::string());
    QVERIFY(runToEnd(notes.fetchNotes(m_cardId)).value->empty());
}

void TstSmallRepositoriesE2e::notesProviderKeepsItsList() {
    const QString card = QString::fromStdString(m_cardId);
    // The relay counts requests whose line starts with this method and path. The provider's reads
    // against the backend are counted this way.
    const QByteArray notesRead = QByteArrayLiteral("GET /rest/v1/notes");
    // Earlier tests may already have read notes through the relay. So the counts below are taken
    // relative to this starting value.
    const int before = m_fixture->relay->countRequests(notesRead);
    // The fixture hands out one provider per card id. The same object comes back for the same
    // card, which the address comparison further down checks.
    NotesProvider &provider = m_fixture->data->notes(card);
    const auto first = runToEnd(provider.future());
    QVERIFY2(first.value && first.value->empty(), first.error.c_str());
    QCOMPARE(m_fixture->relay->countRequests(notesRead), before + 1);

    // The note is inserted directly, not through the provider. The provider's kept list is now
    // stale on purpose.
    insertRow(u"notes"_s, Json{{"bookmark_id", m_cardId}, {"content", "later"}});
    // Asking again gives the kept empty list. The request count does not move, so no second read
    // was made.
    const auto kept = runToEnd(m_fixture->data->notes(card).future());
    QVERIFY(kept.value && kept.value->empty());
    QCOMPARE(&m_fixture->data->notes(card), &provider);
    QCOMPARE(m_fixture->relay->countRequests(notesRead), before + 1);

    // After invalidate, the next future reads again. It now sees the one inserted note, and the
    // count rises by exactly one.
    provider.invalidate();
    const auto fresh = runToEnd(provider.future());
    QVERIFY2(fresh.value && fresh.value->size() == 1, fresh.error.c_str());
    QCOMPARE(m_fixture->relay->countRequests(notesRead), before + 2);
}

// A failed read is not kept: the notes opened again are read again (and then kept).
void TstSmallRepositoriesE2e::notesLoadAgainAfterAFailure() {
    const auto cards = runToEnd(m_fixture->data->cardRepository().fetchCards());
    QVERIFY2(cards.value && cards.value->size() == 2, cards.error.c_str());
    // The card's notes are read fresh from the card list. The "kept" note below belongs to this
    // card.
    const QString card = QString::fromStdString(cards.value->back().id);
    insertRow(u"notes"_s, Json{{"bookmark_id", cards.value->back().id}, {"content", "kept"}});
    NotesProvider &provider = m_fixture->data->notes(card);

    // While this relay rule is in place, the provider's notes read fails. Which fields of the rule
    // cause that is not shown here.
    m_fixture->relay->addRule({QByteArrayLiteral("GET /rest/v1/notes"), {}, true});
    provider.acquire();
    const auto failed = runToEnd(provider.future());
    // The rule is cleared before the checks. A failing QVERIFY would otherwise leave every later
    // notes read in the class failing too.
    m_fixture->relay->clearRules();
    QVERIFY(!failed.value);
    // The provider is released after the failure. The next acquire must then read again rather
    // than hand back the failed result.
    provider.release();

    provider.acquire();
    const auto loaded = runToEnd(provider.future());
    provider.release();
    QVERIFY2(loaded.value, loaded.error.c_str());
    // The one note inserted above shows the second read really reached the backend.
    QCOMPARE(loaded.value->size(), std::size_t(1));
}

void TstSmallRepositoriesE2e::attachmentsOldestFirstAndDeleteRemovesTheFile() {
    BackendClient &client = m_fixture->account->client();
    const QString folder = m_fixture->account->userId() + u'/';
    std::vector<Attachment> expected;
    for (const char *name : {"a.txt", "b.pdf"}) {
        // The millisecond timestamp keeps each path new between runs. An upload to an existing
        // path would be refused.
        const QString path =
            folder + QString::fromLatin1(name) + u'-' + QString::number(QDateTime::currentMSecsSinceEpoch());
        const auto uploaded = runToEnd(client.storage().upload(
            QString::fromLatin1(kAttachmentBucket), path, QByteArrayLiteral("content"), u"text/plain"_s));
        QVERIFY2(uploaded.value, uploaded.error.c_str());
        // The rows point at the uploaded files. Size 7 matches the seven bytes of "content" that
        // were uploaded.
        insertRow(u"bookmark_attachments"_s, Json{{"bookmark_id", m_cardId},
                                                  {"path", path.toStdString()},
                                                  {"name", name},
                                                  {"size", 7},
                                                  {"mime", "text/plain"}});
    }
    const AttachmentRepository attachments(client, AttachmentStorage(client));
    const auto listed = runToEnd(attachments.fetchAttachments(m_cardId));
    QVERIFY2(listed.value && listed.value->size() == 2, listed.error.c_str());
    // a.txt was inserted first and comes first, so attachments list oldest first.
    QCOMPARE(listed.value->at(0).name, std::string("a.txt"));
    QCOMPARE(listed.value->at(1).size, std::optional<std::int64_t>(7));

    const Attachment gone = listed.value->at(0);
    // The file must exist before the delete, so its absence afterwards is due to deleteAttachment.
    QVERIFY(storedFileExists(client, QString::fromStdString(gone.path)));
    // One call removes both the row and the stored file: the list shrinks to one and the object is
    // gone.
    QCOMPARE(runTask(attachments.deleteAttachment(gone)), std::string());
    QCOMPARE(runToEnd(attachments.fetchAttachments(m_cardId)).value->size(), std::size_t(1));
    // This probe finds the path free. It also re-creates a "probe" object there, which this test
    // does not clean up.
    QVERIFY(!storedFileExists(client, QString::fromStdString(gone.path)));

    // The provider for the same card reads after the delete and sees the single remaining
    // attachment.
    AttachmentsProvider &provider = m_fixture->data->attachments(QString::fromStdString(m_cardId));
    const auto viaProvider = runToEnd(provider.future());
    QVERIFY2(viaProvider.value && viaProvider.value->size() == 1, viaProvider.error.c_str());
}

void TstSmallRepositoriesE2e::failedAttachmentRowDeleteLeavesTheFile() {
    BackendClient &client = m_fixture->account->client();
    const QString path =
        m_fixture->account->userId() + u"/kept-"_s + QString::number(QDateTime::currentMSecsSinceEpoch());
    // The path is new, so the probe returns false. The probe itself uploads the file the row below
    // points to.
    QVERIFY(!storedFileExists(client, path)); // uploads it
    const std::string id =
        insertRow(u"bookmark_attachments"_s,
                  Json{{"bookmark_id", m_cardId}, {"path", path.toStdString()}, {"name", "kept.txt"}});
    // The relay rule makes the row delete fail while the stored file stays reachable.
    m_fixture->relay->addRule({QByteArrayLiteral("DELETE /rest/v1/bookmark_attachments"), {}, true});
    const AttachmentRepository attachments(client, AttachmentStorage(client));
    Attachment attachment;
    attachment.id = id;
    attachment.path = path.toStdString();
    const std::string error = runTask(attachments.deleteAttachment(attachment));
    // The rule is cleared before any check, so later tests talk to the backend unchanged.
    m_fixture->relay->clearRules();
    QVERIFY2(QString::fromStdString(error).startsWith(u"Failed to delete attachment: "_s), error.c_str());
    // The failure text carries the repository's prefix, and the stored file is still there.
    QVERIFY(storedFileExists(client, path));
}

void TstSmallRepositoriesE2e::highlightsNewestFirstAndRemoved() {
    const std::string older =
        insertRow(u"highlights"_s, Json{{"bookmark_id", m_cardId},
                                        {"text", "older"},
                                        {"position_data", Json{{"type", "pdf"}, {"page", 1}}}});
    insertRow(u"highlights"_s, Json{{"bookmark_id", m_cardId}, {"text", "newer"}, {"color", "yellow"}});
    const HighlightRepository &highlights = m_fixture->data->highlightRepository();
    const auto listed = runToEnd(highlights.fetchHighlights(m_cardId));
    QVERIFY2(listed.value && listed.value->size() == 2, listed.error.c_str());
    // "newer" was inserted second and comes first, so highlights list newest first.
    QCOMPARE(listed.value->at(0).text, std::string("newer"));
    QCOMPARE(listed.value->at(1).positionData.value_or(Json()).value("page", 0), 1);
    // removeHighlight returns an empty text when it worked, and only one highlight remains for the
    // card.
    QCOMPARE(runTask(highlights.removeHighlight(older)), std::string());
    QCOMPARE(runToEnd(highlights.fetchHighlights(m_cardId)).value->size(), std::size_t(1));
}

void TstSmallRepositoriesE2e::collectionsInSortOrder() {
    // Inserted in the order third, first, second, so only sort_order can explain the listed order.
    for (const auto &[name, order] :
         std::vector<std::pair<std::string, int>>{{"third", 3}, {"first", 1}, {"second", 2}}) {
        insertRow(u"collections"_s, Json{{"name", name}, {"sort_order", order}});
    }
    const auto collections = runToEnd(m_fixture->data->collectionRepository().fetchCollections());
    QVERIFY2(collections.value, collections.error.c_str());
    QStringList names;
    for (const Collection &collection : *collections.value) {
        names.append(QString::fromStdString(collection.name));
    }
    // The names are joined with commas, so order and count are checked in one comparison.
    QCOMPARE(names.join(u','), u"first,second,third"_s);
}

void TstSmallRepositoriesE2e::autoTagRulesInOrder() {
    insertRow(u"auto_tag_rules"_s, Json{{"name", "b"}, {"sort_order", 1}});
    // "b" and "c" share sort_order 1, and the expected order puts b before c.
    insertRow(u"auto_tag_rules"_s, Json{{"name", "c"}, {"sort_order", 1}});
    // "a" has the lowest sort_order and carries one domain condition. The last check reads that
    // condition back as a parsed field.
    insertRow(u"auto_tag_rules"_s,
              Json{{"name", "a"},
                   {"sort_order", 0},
                   {"conditions",
                    Json::array({Json{{"field", "domain"}, {"operator", "equals"}, {"value", "x.test"}}})}});
    const auto rules = runToEnd(m_fixture->data->autoTagRuleRepository().fetchAutoTagRules());
    QVERIFY2(rules.value, rules.error.c_str());
    QStringList names;
    for (const AutoTagRule &rule : *rules.value) {
        names.append(QString::fromStdString(rule.name));
    }
    QCOMPARE(names.join(u','), u"a,b,c"_s);
    // The "domain" text in the stored condition comes back as RuleField::domain.
    QCOMPARE(rules.value->front().conditions.at(0).field, RuleField::domain);
}

// Each read or delete against a backend that has gone away: its text, and whether it repeated.
void TstSmallRepositoriesE2e::failureTexts_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QList<int>>("waits");
    QTest::addRow("fetchCollections repeats")
        << u"collections"_s << u"Failed to fetch collections: "_s << QList<int>{600, 1200};
    QTest::addRow("fetchAutoTagRules is not wrapped") << u"rules"_s << u"SocketException"_s << QList<int>{};
    QTest::addRow("fetchNotes") << u"notes"_s << u"Failed to fetch notes: "_s << QList<int>{};
    QTest::addRow("createNote") << u"createNote"_s << u"Failed to create note: "_s << QList<int>{};
    QTest::addRow("updateNote") << u"updateNote"_s << u"Failed to update note: "_s << QList<int>{};
    QTest::addRow("deleteNote") << u"deleteNote"_s << u"Failed to delete note: "_s << QList<int>{};
    QTest::addRow("fetchAttachments")
        << u"attachments"_s << u"Failed to fetch attachments: "_s << QList<int>{};
    // The highlight repository's failure texts are in Russian, and the prefix must match them
    // exactly.
    QTest::addRow("fetchHighlights") << u"highlights"_s << u"Не удалось загрузить хайлайты: "_s
                                     << QList<int>{};
    QTest::addRow("removeHighlight") << u"removeHighlight"_s << u"Не удалось удалить хайлайт: "_s
                                     << QList<int>{};
}

void TstSmallRepositoriesE2e::failureTexts() {
    QFETCH(QString, operation);
    QFETCH(QString, prefix);
    QFETCH(QList<int>, waits);
    // The account is created through the relay while it runs. The relay is destroyed right after,
    // so each request from this client fails with a socket error.
    auto relay = std::make_unique<BackendProxy>(m_backend.config.baseUrl);
    const auto account = TestAccount::create(m_backend, u"gone"_s, relay->url());
    relay.reset();
    BackendClient &client = account->client();
    auto recorded = std::make_shared<QList<int>>();
    RetryPolicy policy;
    // The recorder replaces the real wait, so the three attempts of the collections read take no
    // time.
    policy.sleep = [recorded](std::chrono::milliseconds duration) { return recordWait(recorded, duration); };
    // Any well-formed id will do, because no request gets through.
    const std::string id = "00000000-0000-4000-8000-000000000000";
    std::string error;
    if (operation == u"collections") {
        // Only this repository is built with the recording policy. For every other row the
        // recorded list stays empty, which the data rows expect.
        error = runToEnd(CollectionRepository(client, policy).fetchCollections()).error;
    } else if (operation == u"rules") {
        error = runToEnd(AutoTagRuleRepository(client).fetchAutoTagRules()).error;
    } else if (operation == u"notes") {
        error = runToEnd(NoteRepository(client).fetchNotes(id)).error;
    } else if (operation == u"createNote") {
        // A default Note is enough, since the request fails before reaching the backend.
        error = runToEnd(NoteRepository(client).createNote(Note{})).error;
    } else if (operation == u"updateNote") {
        error = runToEnd(NoteRepository(client).updateNote(Note{})).error;
    } else if (operation == u"deleteNote") {
        error = runTask(NoteRepository(client).deleteNote(id));
    } else if (operation == u"attachments") {
        error = runToEnd(AttachmentRepository(client, AttachmentStorage(client)).fetchAttachments(id)).error;
    } else if (operation == u"highlights") {
        error = runToEnd(HighlightRepository(client).fetchHighlights(id)).error;
    } else if (operation == u"removeHighlight") {
        error = runTask(HighlightRepository(client).removeHighlight(id));
    }
    const QString text = QString::fromStdString(error);
    QVERIFY2(text.startsWith(prefix), qPrintable(text));
    // Whatever the prefix, the socket error text is kept inside the message.
    QVERIFY2(text.contains(u"SocketException"_s), qPrintable(text));
    // The waits recorded must match the data row: two for the repeated collections read, none
    // otherwise.
    QCOMPARE(*recorded, waits);
}

// Runs the test class without a GUI, with an event loop for the coroutines.
QTEST_GUILESS_MAIN(TstSmallRepositoriesE2e)
#include "tst_small_repositories_e2e.moc"
