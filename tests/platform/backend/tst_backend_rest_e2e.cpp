// The REST part of the backend client against the local backend: filters with hostile values
// arrive intact, single-row reads, writes with and without representation, upserts, procedures,
// and error answers as BackendException.

#include "backend_test_support.h"
#include "platform/backend/backend_errors.h"
#include "platform/preferences.h"
#include "support/run_to_end.h"

#include <QTemporaryDir>
#include <QTest>

using namespace tavrin;
using namespace tavrin::test;
using namespace tavrin::rest;
using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

class TstBackendRestE2e : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void hostileValuesRoundTrip_data();
    void hostileValuesRoundTrip();
    void listAndArrayFiltersWithHostileValues();
    void sameColumnTwiceIsAnded();
    void singleRowReads();
    void writesAndRepresentation();
    void upsertIgnoringDuplicates();
    void procedures();
    void errorAnswers();
    void signedOutIsRefused();

private:
    QString insertCard(const Json &row);

    QTemporaryDir m_dir;
    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<BackendClient> m_client;
    QString m_userId;
    LocalBackend m_backend;
};

void TstBackendRestE2e::initTestCase() {
    m_backend = LocalBackend::fromEnvironment();
    m_preferences = std::make_unique<Preferences>(m_dir.filePath(u"prefs.ini"_s));
    m_client = std::make_unique<BackendClient>(clientOptions(m_backend), *m_preferences,
                                               std::make_unique<MemorySecretStore>());
    QVERIFY(runTask(m_client->initialize()).empty());
    const auto signedUp = runToEnd(m_client->auth().signUp(uniqueEmail(u"rest"_s), u"secret-pass-1"_s));
    QVERIFY2(signedUp.value && signedUp.value->session, signedUp.error.c_str());
    m_userId = signedUp.value->session->user.id;
}

void TstBackendRestE2e::cleanupTestCase() {
    m_client.reset();
}

QString TstBackendRestE2e::insertCard(const Json &row) {
    Json full = row;
    full["user_id"] = m_userId.toStdString();
    const auto inserted = runToEnd(m_client->from(u"bookmarks"_s).insert(full).select(u"id"_s).single());
    if (!inserted.value) {
        qWarning("insert failed: %s", inserted.error.c_str());
        return {};
    }
    return QString::fromStdString((*inserted.value)["id"].get<std::string>());
}

void TstBackendRestE2e::hostileValuesRoundTrip_data() {
    QTest::addColumn<QString>("title");
    QTest::addRow("plus of a time offset") << u"2025-03-05T09:07:00+03:00"_s;
    QTest::addRow("comma and parentheses") << u"a,b (c)"_s;
    QTest::addRow("quotes and backslash") << uR"(say "hi" \ bye)"_s;
    QTest::addRow("leading and trailing spaces") << u"  padded  "_s;
    QTest::addRow("brace at start") << u"{not,an,array}"_s;
    QTest::addRow("query syntax") << u"a&b=c#d?e%2B"_s;
    QTest::addRow("wildcards") << u"100% * _"_s;
    QTest::addRow("the word null") << u"null"_s;
    QTest::addRow("cyrillic and emoji") << u"Ёлка 🎄 чтение"_s;
    QTest::addRow("filter syntax") << u"eq.x,or=(id.is.null)"_s;
}

// Inserted, then found again by equality, by an in-list and by a tree leaf: the value the server
// compares is exactly the one written.
void TstBackendRestE2e::hostileValuesRoundTrip() {
    QFETCH(QString, title);
    const QString id =
        insertCard(Json{{"title", title.toStdString()}, {"tags", Json::array({title.toStdString()})}});
    QVERIFY(!id.isEmpty());

    const auto byTitle =
        runToEnd(m_client->from(u"bookmarks"_s).select(u"id,title"_s).eq(u"title"_s, title).execute());
    QVERIFY2(byTitle.value, byTitle.error.c_str());
    QCOMPARE(byTitle.value->size(), std::size_t(1));
    QCOMPARE(QString::fromStdString((*byTitle.value)[0]["title"].get<std::string>()), title);

    const auto byList = runToEnd(
        m_client->from(u"bookmarks"_s).select(u"id"_s).in(u"title"_s, {title, u"other"_s}).execute());
    QVERIFY2(byList.value, byList.error.c_str());
    QCOMPARE(byList.value->size(), std::size_t(1));

    const auto byTree = runToEnd(
        m_client->from(u"bookmarks"_s)
            .select(u"id"_s)
            .where(FilterTree::anyOf({Filter::eq(u"title"_s, title),
                                      Filter::eq(u"id"_s, u"00000000-0000-0000-0000-000000000000"_s)}))
            .execute());
    QVERIFY2(byTree.value, byTree.error.c_str());
    QCOMPARE(byTree.value->size(), std::size_t(1));

    const auto byTag =
        runToEnd(m_client->from(u"bookmarks"_s).select(u"id"_s).contains(u"tags"_s, {title}).execute());
    QVERIFY2(byTag.value, byTag.error.c_str());
    QCOMPARE(byTag.value->size(), std::size_t(1));
    QCOMPARE(QString::fromStdString((*byTag.value)[0]["id"].get<std::string>()), id);
}

void TstBackendRestE2e::listAndArrayFiltersWithHostileValues() {
    const QString a =
        insertCard(Json{{"title", "list-a"}, {"tags", Json::array({"x,y", "чтение", "q\"uote"})}});
    const QString b = insertCard(Json{{"title", "list-b"}, {"tags", Json::array({"x,y"})}});
    QVERIFY(!a.isEmpty() && !b.isEmpty());
    const auto both =
        runToEnd(m_client->from(u"bookmarks"_s).select(u"id"_s).contains(u"tags"_s, {u"x,y"_s}).execute());
    QVERIFY2(both.value, both.error.c_str());
    QCOMPARE(both.value->size(), std::size_t(2));
    const auto onlyA = runToEnd(m_client->from(u"bookmarks"_s)
                                    .select(u"id"_s)
                                    .contains(u"tags"_s, {u"x,y"_s, u"чтение"_s, u"q\"uote"_s})
                                    .execute());
    QVERIFY2(onlyA.value, onlyA.error.c_str());
    QCOMPARE(onlyA.value->size(), std::size_t(1));
    const auto byIds = runToEnd(m_client->from(u"bookmarks"_s)
                                    .select(u"id"_s)
                                    .in(u"id"_s, {a, b})
                                    .order(u"title"_s, Direction::Descending, Nulls::Last)
                                    .execute());
    QVERIFY2(byIds.value, byIds.error.c_str());
    QCOMPARE(byIds.value->size(), std::size_t(2));
    QCOMPARE(QString::fromStdString((*byIds.value)[0]["id"].get<std::string>()), b);
}

void TstBackendRestE2e::sameColumnTwiceIsAnded() {
    const QString note = insertCard(Json{{"title", "twice"}, {"type", "note"}});
    QVERIFY(!note.isEmpty());
    const auto none = runToEnd(m_client->from(u"bookmarks"_s)
                                   .select(u"id"_s)
                                   .eq(u"title"_s, u"twice"_s)
                                   .eq(u"type"_s, u"note"_s)
                                   .neq(u"type"_s, u"note"_s)
                                   .execute());
    QVERIFY2(none.value, none.error.c_str());
    QVERIFY(none.value->empty());
}

void TstBackendRestE2e::singleRowReads() {
    const QString id = insertCard(Json{{"title", "single"}});
    QVERIFY(!id.isEmpty());
    const auto one = runToEnd(m_client->from(u"bookmarks"_s).select().eq(u"id"_s, id).maybeSingle());
    QVERIFY2(one.value, one.error.c_str());
    QVERIFY(one.value->has_value());
    QCOMPARE(QString::fromStdString((**one.value)["title"].get<std::string>()), u"single"_s);

    const QString missingId = u"00000000-0000-4000-8000-000000000000"_s;
    const auto none = runToEnd(m_client->from(u"bookmarks"_s).select().eq(u"id"_s, missingId).maybeSingle());
    QVERIFY2(none.value, none.error.c_str());
    QVERIFY(!none.value->has_value());

    // The exception itself carries the status and the code.
    std::optional<BackendException> failure;
    const auto probe = [](BackendClient *client, QString id,
                          std::optional<BackendException> *out) -> QCoro::Task<> {
        try {
            co_await client->from(u"bookmarks"_s).select().eq(u"id"_s, id).single();
        } catch (const BackendException &error) {
            out->emplace(error);
        }
    };
    QCoro::waitFor(probe(m_client.get(), missingId, &failure));
    QVERIFY(failure);
    QCOMPARE(failure->status(), 406);
    QCOMPARE(failure->code(), std::string("PGRST116"));

    QVERIFY(!insertCard(Json{{"title", "single"}}).isEmpty());
    const auto two =
        runToEnd(m_client->from(u"bookmarks"_s).select().eq(u"title"_s, u"single"_s).maybeSingle());
    QVERIFY(!two.value);
    QVERIFY2(two.error.find("multiple (or no) rows") != std::string::npos, two.error.c_str());
}

void TstBackendRestE2e::writesAndRepresentation() {
    const QString id = insertCard(Json{{"title", "before"}, {"remind_at", "2025-03-05T09:07:00.123"}});
    QVERIFY(!id.isEmpty());
    const auto minimal = runToEnd(
        m_client->from(u"bookmarks"_s).update(Json{{"is_favorite", true}}).eq(u"id"_s, id).execute());
    QVERIFY2(minimal.value, minimal.error.c_str());
    QVERIFY(minimal.value->is_null());

    const auto updated = runToEnd(
        m_client->from(u"bookmarks"_s).update(Json{{"title", "after"}}).eq(u"id"_s, id).select().single());
    QVERIFY2(updated.value, updated.error.c_str());
    QCOMPARE(QString::fromStdString((*updated.value)["title"].get<std::string>()), u"after"_s);
    QVERIFY((*updated.value)["is_favorite"] == Json(true));
    // A local clock time comes back exactly as written, without an offset.
    QCOMPARE(QString::fromStdString((*updated.value)["remind_at"].get<std::string>()),
             u"2025-03-05T09:07:00.123"_s);

    const auto upcoming = runToEnd(m_client->from(u"bookmarks"_s)
                                       .select(u"id"_s)
                                       .filter(Filter::is(u"remind_at"_s, IsValue::Null).negated())
                                       .gte(u"remind_at"_s, u"2025-03-05T09:07:00"_s)
                                       .execute());
    QVERIFY2(upcoming.value, upcoming.error.c_str());
    QCOMPARE(upcoming.value->size(), std::size_t(1));

    const auto note = runToEnd(m_client->from(u"notes"_s)
                                   .insert(Json{{"bookmark_id", id.toStdString()},
                                                {"user_id", m_userId.toStdString()},
                                                {"content", "n"}})
                                   .select(u"id"_s)
                                   .single());
    QVERIFY2(note.value, note.error.c_str());
    const QString noteId = QString::fromStdString((*note.value)["id"].get<std::string>());
    const auto removed = runToEnd(m_client->from(u"notes"_s).remove().eq(u"id"_s, noteId).execute());
    QVERIFY2(removed.value, removed.error.c_str());
    const auto gone = runToEnd(m_client->from(u"notes"_s).select().eq(u"id"_s, noteId).execute());
    QVERIFY2(gone.value, gone.error.c_str());
    QVERIFY(gone.value->empty());
}

void TstBackendRestE2e::upsertIgnoringDuplicates() {
    const std::string user = m_userId.toStdString();
    const Json rows =
        Json::array({Json{{"user_id", user}, {"title", ""}, {"source", "telegram"}, {"source_id", "m1"}},
                     Json{{"user_id", user}, {"title", ""}, {"source", "telegram"}, {"source_id", "m2"}}});
    const auto first = runToEnd(
        m_client->from(u"bookmarks"_s).upsert(rows, u"user_id,source_id"_s, true).select(u"id"_s).execute());
    QVERIFY2(first.value, first.error.c_str());
    QCOMPARE(first.value->size(), std::size_t(2));
    const auto again = runToEnd(
        m_client->from(u"bookmarks"_s).upsert(rows, u"user_id,source_id"_s, true).select(u"id"_s).execute());
    QVERIFY2(again.value, again.error.c_str());
    QVERIFY(again.value->empty());
}

void TstBackendRestE2e::procedures() {
    const QString id = insertCard(Json{{"title", "tagged"}, {"tags", Json::array({"rpc-tag"})}});
    QVERIFY(!id.isEmpty());
    const auto tags =
        runToEnd(m_client->rpc(u"get_user_tags"_s, Json{{"user_uuid", m_userId.toStdString()}}).execute());
    QVERIFY2(tags.value, tags.error.c_str());
    QVERIFY(tags.value->is_array());
    bool found = false;
    for (const Json &row : *tags.value) {
        found = found || row["tag"] == Json("rpc-tag");
    }
    QVERIFY(found);

    // A card procedure answers the cards it let through.
    const auto trashed = runToEnd(
        m_client->rpc(u"soft_delete_bookmarks"_s, Json{{"bookmark_ids", Json::array({id.toStdString()})}})
            .execute());
    QVERIFY2(trashed.value, trashed.error.c_str());
    QVERIFY(trashed.value->is_array());
    QVERIFY(trashed.value->size() == 1 && (*trashed.value)[0] == Json(id.toStdString()));
    const auto card =
        runToEnd(m_client->from(u"bookmarks"_s).select(u"deleted_at"_s).eq(u"id"_s, id).single());
    QVERIFY2(card.value, card.error.c_str());
    QVERIFY((*card.value)["deleted_at"].is_string());
}

void TstBackendRestE2e::errorAnswers() {
    std::optional<BackendException> unknownColumn;
    std::optional<BackendException> badUuid;
    const auto probe = [](BackendClient *client, std::optional<BackendException> *column,
                          std::optional<BackendException> *uuid) -> QCoro::Task<> {
        try {
            co_await client->from(u"bookmarks"_s).select(u"no_such_column"_s).execute();
        } catch (const BackendException &error) {
            column->emplace(error);
        }
        try {
            co_await client->from(u"bookmarks"_s).select(u"id"_s).eq(u"id"_s, u"not-a-uuid"_s).execute();
        } catch (const BackendException &error) {
            uuid->emplace(error);
        }
    };
    QCoro::waitFor(probe(m_client.get(), &unknownColumn, &badUuid));
    QVERIFY(unknownColumn);
    QCOMPARE(unknownColumn->status(), 400);
    QVERIFY(badUuid);
    QCOMPARE(badUuid->status(), 400);
    QCOMPARE(badUuid->code(), std::string("22P02"));
}

// Without a session the anon key is the bearer: the access rules refuse the read (401 for the
// anon role), and no refresh is attempted for it.
void TstBackendRestE2e::signedOutIsRefused() {
    QVERIFY(!insertCard(Json{{"title", "private"}}).isEmpty());
    Preferences preferences(m_dir.filePath(u"anon.ini"_s));
    BackendClient anonymous(clientOptions(m_backend), preferences, std::make_unique<MemorySecretStore>());
    QVERIFY(runTask(anonymous.initialize()).empty());
    QVERIFY(!anonymous.hasSession());
    std::optional<BackendException> refusal;
    const auto probe = [](BackendClient *client, std::optional<BackendException> *out) -> QCoro::Task<> {
        try {
            co_await client->from(u"bookmarks"_s).select(u"id"_s).execute();
        } catch (const BackendException &error) {
            out->emplace(error);
        }
    };
    QCoro::waitFor(probe(&anonymous, &refusal));
    QVERIFY(refusal);
    QCOMPARE(refusal->status(), 401);
    QCOMPARE(refusal->code(), std::string("42501"));
}

QTEST_GUILESS_MAIN(TstBackendRestE2e)
#include "tst_backend_rest_e2e.moc"
