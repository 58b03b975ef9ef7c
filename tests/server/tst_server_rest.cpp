// The REST endpoint against the real server and database: filters (hostile values included),
// shaping, paging, writes, single objects, procedures and the error answers.
#include "backend_client.h"

#include <QDateTime>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;

using namespace tavrin::test;

namespace {

// Inserted in this order with sort_order 0 to 9, so kTitles[i] is the row whose sort_order is i;
// the filter rows below depend on that index. Each title holds text that matters to the filter
// syntax or to SQL: quotes, commas, parentheses, a backslash, a star, a plus, padding spaces, or
// the word null.
const QStringList kTitles = {
    QStringLiteral("O'Brien, \"quoted\" (paren)"),
    QStringLiteral("a,b)c("),
    QStringLiteral("back\\slash"),
    QStringLiteral("юникод ✓ 😀"),
    QStringLiteral("'; drop table bookmarks; --"),
    QStringLiteral("1 or 1=1"),
    QStringLiteral("star*text"),
    QStringLiteral("a+b c"),
    QStringLiteral("  padded  "),
    QStringLiteral("null"),
};
// Added only to the row whose title starts with star, row 6, beside the common tag every row has.
const QString kHostileTag = QStringLiteral("t,\"x\\ {y}");

// Sorted so that comparisons ignore the server's row order; each row must carry title as a string.
QStringList titlesOf(const Reply &reply) {
    QStringList out;
    for (const Json &row : reply.json())
        out << QString::fromStdString(row["title"].get<std::string>());
    out.sort();
    return out;
}

// A quoted element of in.() and logic trees.
QString quoted(const QString &value) {
    QString escaped = value;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

} // namespace

// Slots run in declaration order. paging expects exactly ten owner rows, so it must stay ahead of
// writes and upserts, which add more of the owner's rows.
class TstServerRest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void filters_data();
    void filters();
    void shaping();
    void paging_data();
    void paging();
    void writes();
    void upserts();
    void singleObject();
    void accessRules_data();
    void accessRules();
    void procedures_data();
    void procedures();
    void gateway_data();
    void gateway();
    void pipelinedAnswersKeepTheirOrder();
    void sharedCardsPaged_data();
    void sharedCardsPaged();

private:
    // Selects only title, so filter results compare as plain title lists.
    QByteArray rows(const QByteArray &query) const { return "/rest/v1/bookmarks?select=title&" + query; }

    std::unique_ptr<BackendClient> m_client;
    // Owns the ten kTitles rows.
    TestUser m_owner;
    // Owns one row titled null, used to show that each user sees only their own rows.
    TestUser m_other;
};

// Inserts all ten rows in one batch, then one row for m_other, before any slot runs.
void TstServerRest::initTestCase() {
    m_client = std::make_unique<BackendClient>(BackendEnv::load());
    m_owner = signUp(*m_client, QStringLiteral("rest-owner"));
    m_other = signUp(*m_client, QStringLiteral("rest-other"));
    Json batch = Json::array();
    int order = 0;
    for (const QString &title : kTitles) {
        Json tags = Json::array({"common"});
        if (title.startsWith(QLatin1String("star")))
            tags.push_back(kHostileTag.toStdString());
        // url and sort_order both come from order, which rises by one per title, so row i has
        // example.com/i and sort_order i.
        batch.push_back(Json{{"user_id", m_owner.id.toStdString()},
                             {"url", "https://example.com/" + std::to_string(order)},
                             {"title", title.toStdString()},
                             {"tags", tags},
                             {"sort_order", order++}});
    }
    const Reply created = m_client->send("POST", "/rest/v1/bookmarks", m_client->auth(m_owner.accessToken),
                                         QByteArray::fromStdString(batch.dump()));
    // Without a Prefer return header, the batch insert answers 201 with an empty body.
    QCOMPARE(created.status, 201);
    QVERIFY(created.body.isEmpty());
    // The title "null" is the same text as kTitles[9]; the row stays invisible to the owner, so
    // the "text 'null'" filter still finds only row 9.
    const Reply other = m_client->send(
        "POST", "/rest/v1/bookmarks", m_client->auth(m_other.accessToken),
        QByteArray::fromStdString(Json{{"user_id", m_other.id.toStdString()}, {"title", "null"}}.dump()));
    QCOMPARE(other.status, 201);
}

// Rows with status 200 list the expected titles; error rows hold the error code as their single
// element.
void TstServerRest::filters_data() {
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("expected"); // titles, or the error code

    // Each title filtered for equality must return only itself; the row name uses its position in
    // kTitles.
    for (const QString &title : kTitles)
        QTest::addRow("eq %d", int(kTitles.indexOf(title)))
            << "title=eq." + q(title) << 200 << QStringList{title};
    // Quoting keeps the commas and parentheses inside each element, so rows 0 and 1 match as two
    // whole values.
    QTest::addRow("quoted list elements keep commas, quotes and parentheses")
        << "title=in.(" + q(quoted(kTitles[0]) + QLatin1Char(',') + quoted(kTitles[1])) + ")" << 200
        << QStringList{kTitles[0], kTitles[1]};
    QTest::addRow("empty list matches nothing") << QByteArray("title=in.()") << 200 << QStringList{};
    QTest::addRow("or tree with quoted values")
        << "or=" + q(QStringLiteral("(title.eq.%1,title.eq.%2)").arg(quoted(kTitles[2]), quoted(kTitles[3])))
        << 200 << QStringList{kTitles[2], kTitles[3]};
    // sort_order >= 4 and not (title = kTitles[5] or sort_order > 6): rows 4 to 9 lose 5, 7, 8 and
    // 9, leaving 4 and 6.
    QTest::addRow("nested and/not tree")
        << "and=" + q(QStringLiteral("(sort_order.gte.4,not.or(title.eq.%1,sort_order.gt.6))")
                          .arg(quoted(kTitles[5])))
        << 200 << QStringList{kTitles[4], kTitles[6]};
    // The quote characters stay part of a compared value, and no title has this text.
    QTest::addRow("sql fragment is a value")
        << "title=eq." + q(QStringLiteral("x' or '1'='1")) << 200 << QStringList{};
    // Stars on both ends match only row 6; the ilike row below matches STAR at the start
    // regardless of case.
    QTest::addRow("like turns a star into a wildcard")
        << QByteArray("title=like.*star*") << 200 << QStringList{kTitles[6]};
    QTest::addRow("ilike") << QByteArray("title=ilike.STAR*") << 200 << QStringList{kTitles[6]};
    // The braces make a one-element array literal holding the quoted hostile tag; only row 6
    // carries it.
    QTest::addRow("array contains a hostile tag")
        << "tags=cs." + q(QLatin1Char('{') + quoted(kHostileTag) + QLatin1Char('}')) << 200
        << QStringList{kTitles[6]};
    // Both conditions apply: 2 <= sort_order < 4 gives rows 2 and 3.
    QTest::addRow("same column twice means and")
        << QByteArray("sort_order=gte.2&sort_order=lt.4") << 200 << QStringList{kTitles[2], kTitles[3]};
    // Only row 9 has a sort_order of at least 9.
    QTest::addRow("not.eq") << QByteArray("sort_order=not.lt.9") << 200 << QStringList{kTitles[9]};
    // No inserted row sets excerpt, so all are NULL; sort_order 0 narrows them to row 0, and the
    // next row finds none.
    QTest::addRow("is null") << QByteArray("excerpt=is.null&sort_order=eq.0") << 200
                             << QStringList{kTitles[0]};
    QTest::addRow("not is null") << QByteArray("excerpt=not.is.null") << 200 << QStringList{};
    // eq.null compares with the text null, which only row 9 has among the owner's rows.
    QTest::addRow("text 'null' is not NULL") << QByteArray("title=eq.null") << 200 << QStringList{kTitles[9]};
    QTest::addRow("is with a bad value")
        << QByteArray("excerpt=is.maybe") << 400 << QStringList{u"PGRST100"_s};
    QTest::addRow("unknown operator") << QByteArray("title=like2.x") << 400 << QStringList{u"PGRST100"_s};
    QTest::addRow("unbalanced tree") << QByteArray("or=(title.eq.a") << 400 << QStringList{u"PGRST100"_s};
    QTest::addRow("unknown column") << QByteArray("nope=eq.1") << 400 << QStringList{u"42703"_s};
    // The percent-encoded column name is looked up as a name and reported unknown, never run as
    // SQL.
    QTest::addRow("hostile column name")
        << "title%22%3Bdrop=eq.1" + QByteArray() << 400 << QStringList{u"42703"_s};
    QTest::addRow("value of the wrong type") << QByteArray("id=eq.abc") << 400 << QStringList{u"22P02"_s};
}

// On an error status only the code and the presence of a hint key are checked; on 200 both title
// lists are sorted before comparing.
void TstServerRest::filters() {
    QFETCH(QByteArray, query);
    QFETCH(int, status);
    QFETCH(QStringList, expected);
    const Reply reply = m_client->send("GET", rows(query), m_client->auth(m_owner.accessToken));
    QCOMPARE(reply.status, status);
    if (status != 200) {
        QCOMPARE(QString::fromStdString(reply.json()["code"].get<std::string>()), expected.front());
        QVERIFY(reply.json().contains("hint"));
        return;
    }
    expected.sort();
    QCOMPARE(titlesOf(reply), expected);
}

// url is renamed to label and sort_order cast to text under the name order. Descending with limit
// 2 gives rows 9 and 8, and the cast makes order the string "9", not a number.
void TstServerRest::shaping() {
    const Reply reply = m_client->send(
        "GET",
        "/rest/v1/"
        "bookmarks?select=title,label:url,order:sort_order::text&order=sort_order.desc.nullslast&limit=2",
        m_client->auth(m_owner.accessToken));
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.header("content-type"), QByteArray("application/json; charset=utf-8"));
    const Json body = reply.json();
    QCOMPARE(body.size(), size_t(2));
    QCOMPARE(body[0].dump(),
             Json({{"title", kTitles[9].toStdString()}, {"label", "https://example.com/9"}, {"order", "9"}})
                 .dump());
    QCOMPARE(body[1]["order"].get<std::string>(), std::string("8"));
}

// All rows are ordered by sort_order over the ten owner rows. Content-Range reads
// first-last/total, with * as total when no count is asked for.
void TstServerRest::paging_data() {
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<QByteArray>("range");
    QTest::addColumn<bool>("count");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentRange");
    QTest::addColumn<int>("rows");

    QTest::addRow("limit and offset")
        << QByteArray("limit=3&offset=2") << QByteArray() << false << 200 << QByteArray("2-4/*") << 3;
    // With an exact count and a page shorter than the set, the status becomes 206 and the total
    // 10.
    QTest::addRow("with exact count")
        << QByteArray("limit=3&offset=2") << QByteArray() << true << 206 << QByteArray("2-4/10") << 3;
    QTest::addRow("whole set counted")
        << QByteArray() << QByteArray() << true << 200 << QByteArray("0-9/10") << 10;
    // The Range header alone selects rows 5 and 6.
    QTest::addRow("range header") << QByteArray() << QByteArray("5-6") << false << 200 << QByteArray("5-6/*")
                                  << 2;
    // Offset 20 lies past the ten rows, so with a count it is refused with 416.
    QTest::addRow("offset past the end")
        << QByteArray("offset=20") << QByteArray() << true << 416 << QByteArray() << 0;
    QTest::addRow("empty page") << QByteArray("offset=10") << QByteArray() << false << 200
                                << QByteArray("*/*") << 0;
    QTest::addRow("negative limit") << QByteArray("limit=-1") << QByteArray() << false << 416 << QByteArray()
                                    << 0;
}

// Range and count=exact are added only when the row asks for them; for a 416 only the error code
// is checked.
void TstServerRest::paging() {
    QFETCH(QByteArray, query);
    QFETCH(QByteArray, range);
    QFETCH(bool, count);
    QFETCH(int, status);
    QFETCH(QByteArray, contentRange);
    QFETCH(int, rows);
    Headers headers = m_client->auth(m_owner.accessToken);
    if (!range.isEmpty())
        headers.emplace_back("Range", range);
    if (count)
        headers.emplace_back("Prefer", "count=exact");
    const Reply reply =
        m_client->send("GET", "/rest/v1/bookmarks?select=id&order=sort_order.asc&" + query, headers);
    QCOMPARE(reply.status, status);
    if (status == 416) {
        QCOMPARE(reply.json()["code"].get<std::string>(), std::string("PGRST103"));
        return;
    }
    QCOMPARE(reply.header("content-range"), contentRange);
    QCOMPARE(int(reply.json().size()), rows);
}

void TstServerRest::writes() {
    const Headers asOwner = m_client->auth(m_owner.accessToken);
    Headers representation = asOwner;
    representation.emplace_back("Prefer", "return=representation");
    const std::string uid = m_owner.id.toStdString();

    // Objects with different keys need columns=; then absent keys are NULL, or the column
    // default with missing=default.
    const QByteArray mixed = QByteArray::fromStdString(
        Json::array({Json{{"user_id", uid}, {"title", "mixed-1"}, {"description", "d"}},
                     Json{{"user_id", uid}, {"title", "mixed-2"}, {"type", "note"}}})
            .dump());
    QCOMPARE(m_client->send("POST", "/rest/v1/bookmarks", asOwner, mixed).json()["code"].get<std::string>(),
             std::string("PGRST102"));
    // With columns naming all four keys and missing=default, mixed-1 gets the type default link,
    // and mixed-2 gets NULL for its absent description.
    Headers withDefaults = asOwner;
    withDefaults.emplace_back("Prefer", "return=representation, missing=default");
    const Reply inserted = m_client->send("POST",
                                          "/rest/v1/"
                                          "bookmarks?columns=%22user_id%22,%22title%22,%22description%22,%"
                                          "22type%22&select=title,type,description",
                                          withDefaults, mixed);
    QCOMPARE(inserted.status, 201);
    QCOMPARE(inserted.json().dump(),
             Json::array({Json{{"title", "mixed-1"}, {"type", "link"}, {"description", "d"}},
                          Json{{"title", "mixed-2"}, {"type", "note"}, {"description", nullptr}}})
                 .dump());
    // A key that is not a column is refused as a whole with 400.
    const Reply unknownColumn =
        m_client->send("POST", "/rest/v1/bookmarks", asOwner,
                       QByteArray::fromStdString(Json{{"user_id", uid}, {"nope", 1}}.dump()));
    QCOMPARE(unknownColumn.status, 400);
    QCOMPARE(unknownColumn.json()["code"].get<std::string>(), std::string("PGRST204"));

    // PATCH touches only the filtered rows; without a filter it is refused.
    const Reply patched =
        m_client->send("PATCH", "/rest/v1/bookmarks?title=like.mixed-*&select=title,is_favorite",
                       representation, R"({"is_favorite":true})");
    QCOMPARE(patched.status, 200);
    QCOMPARE(patched.json().size(), size_t(2));
    QCOMPARE(patched.header("content-range"), QByteArray("0-1/*"));
    const Reply minimal =
        m_client->send("PATCH", "/rest/v1/bookmarks?title=eq.mixed-1", asOwner, R"({"excerpt":"e"})");
    // Without return=representation, a successful patch answers 204 with no body.
    QCOMPARE(minimal.status, 204);
    const Reply unfiltered = m_client->send("PATCH", "/rest/v1/bookmarks", asOwner, R"({"excerpt":"e"})");
    QCOMPARE(unfiltered.status, 400);
    QCOMPARE(unfiltered.json()["code"].get<std::string>(), std::string("21000"));
    // A body that is not JSON gives the same code as the mixed-keys insert.
    const Reply badJson = m_client->send("PATCH", "/rest/v1/bookmarks?id=eq.x", asOwner, "{not json");
    QCOMPARE(badJson.json()["code"].get<std::string>(), std::string("PGRST102"));

    // DELETE with a filter returns the removed rows on request.
    const Reply rule =
        m_client->send("POST", "/rest/v1/auto_tag_rules?select=id", representation,
                       QByteArray::fromStdString(
                           Json{{"user_id", uid}, {"name", "r"}, {"conditions", Json::array()}}.dump()));
    QCOMPARE(rule.status, 201);
    const QByteArray ruleId = QByteArray::fromStdString(rule.json()[0]["id"].get<std::string>());
    // The filtered delete returns the one removed rule; repeating it matches nothing and still
    // answers 204.
    const Reply deleted = m_client->send("DELETE", "/rest/v1/auto_tag_rules?id=eq." + ruleId, representation);
    QCOMPARE(deleted.status, 200);
    QCOMPARE(deleted.json().size(), size_t(1));
    QCOMPARE(m_client->send("DELETE", "/rest/v1/auto_tag_rules?id=eq." + ruleId, asOwner).status, 204);
}

// on_conflict names user_id and source_id. ignore-duplicates returns only rows actually inserted,
// so the identical second batch answers 201 with [].
void TstServerRest::upserts() {
    Headers ignore = m_client->auth(m_owner.accessToken);
    ignore.emplace_back("Prefer", "resolution=ignore-duplicates,return=representation");
    const std::string uid = m_owner.id.toStdString();
    const QByteArray batch = QByteArray::fromStdString(
        Json::array({Json{{"user_id", uid}, {"title", "chat"}, {"source", "telegram"}, {"source_id", "m1"}},
                     Json{{"user_id", uid}, {"title", "chat"}, {"source", "telegram"}, {"source_id", "m2"}}})
            .dump());
    const QByteArray path = "/rest/v1/bookmarks?on_conflict=user_id,source_id&select=id";
    const Reply first = m_client->send("POST", path, ignore, batch);
    QCOMPARE(first.status, 201);
    QCOMPARE(first.json().size(), size_t(2));
    const Reply again = m_client->send("POST", path, ignore, batch);
    QCOMPARE(again.status, 201);
    QCOMPARE(again.body, QByteArray("[]"));

    Headers merge = m_client->auth(m_owner.accessToken);
    merge.emplace_back("Prefer", "resolution=merge-duplicates, return=representation");
    // merge-duplicates updates the existing m1 row instead of inserting, so the status is 200 and
    // the title becomes renamed.
    const Reply merged = m_client->send(
        "POST", "/rest/v1/bookmarks?on_conflict=user_id,source_id&select=title", merge,
        QByteArray::fromStdString(Json{{"user_id", uid}, {"title", "renamed"}, {"source_id", "m1"}}.dump()));
    QCOMPARE(merged.status, 200);
    QCOMPARE(merged.body, QByteArray(R"([{"title":"renamed"}])"));

    // Without on_conflict, a second row with the owner's id and source_id m2 hits the unique key:
    // 409 with 23505.
    const Reply duplicate =
        m_client->send("POST", "/rest/v1/bookmarks", m_client->auth(m_owner.accessToken),
                       QByteArray::fromStdString(Json{{"user_id", uid}, {"source_id", "m2"}}.dump()));
    QCOMPARE(duplicate.status, 409);
    QCOMPARE(duplicate.json()["code"].get<std::string>(), std::string("23505"));
}

// Only row 3 has sort_order 3, so the single-object Accept yields a bare object, not an array.
void TstServerRest::singleObject() {
    Headers single = m_client->auth(m_owner.accessToken);
    single.emplace_back("Accept", "application/vnd.pgrst.object+json");
    const Reply one = m_client->send("GET", rows("sort_order=eq.3"), single);
    QCOMPARE(one.status, 200);
    QCOMPARE(one.header("content-type"), QByteArray("application/vnd.pgrst.object+json; charset=utf-8"));
    QCOMPARE(one.json()["title"].get<std::string>(), kTitles[3].toStdString());

    // No row matches sort_order 99, so the whole 406 body is compared byte for byte, with hint
    // null.
    const Reply none = m_client->send("GET", rows("sort_order=eq.99"), single);
    QCOMPARE(none.status, 406);
    QCOMPARE(
        none.body,
        QByteArray(
            R"({"code":"PGRST116","message":"JSON object requested, multiple (or no) rows returned","details":"The result contains 0 rows","hint":null})"));

    // A write that hits two rows fails as a whole and changes nothing.
    single.emplace_back("Prefer", "return=representation");
    // Rows 1 and 2 both match, so the patch fails with 406; the later read for excerpt x is empty,
    // showing that neither row changed.
    const Reply two =
        m_client->send("PATCH", "/rest/v1/bookmarks?sort_order=in.(1,2)", single, R"({"excerpt":"x"})");
    QCOMPARE(two.status, 406);
    QCOMPARE(m_client->send("GET", rows("excerpt=eq.x"), m_client->auth(m_owner.accessToken)).body,
             QByteArray("[]"));
}

// who picks the token in accessRules: owner, other, or any other text for an empty token. The body
// owner-row is replaced there by a row claiming the owner's user_id.
void TstServerRest::accessRules_data() {
    QTest::addColumn<QByteArray>("verb");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("who");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("expected"); // body, or the error code

    // The other user sees just their own row titled null among all bookmarks.
    QTest::addRow("another user sees only their row")
        << QByteArray("GET") << QByteArray("/rest/v1/bookmarks?select=title") << u"other"_s << QByteArray()
        << 200 << QByteArray(R"([{"title":"null"}])");
    QTest::addRow("anonymous read is refused with 401")
        << QByteArray("GET") << QByteArray("/rest/v1/bookmarks?select=title") << u"anon"_s << QByteArray()
        << 401 << QByteArray("42501");
    // The other user's token with the owner's user_id in the row is refused with 403.
    QTest::addRow("insert as someone else is refused with 403")
        << QByteArray("POST") << QByteArray("/rest/v1/bookmarks") << u"other"_s << QByteArray("owner-row")
        << 403 << QByteArray("42501");
    // Row 1 belongs to the owner and is invisible to the other user, so the patch matches nothing:
    // 200 with [].
    QTest::addRow("update of invisible rows changes nothing")
        << QByteArray("PATCH") << QByteArray("/rest/v1/bookmarks?sort_order=eq.1&select=id") << "other"
        << QByteArray(R"({"title":"hijacked"})") << 200 << QByteArray("[]");
    QTest::addRow("unknown table") << QByteArray("GET") << QByteArray("/rest/v1/nope") << u"owner"_s
                                   << QByteArray() << 404 << QByteArray("42P01");
    QTest::addRow("hidden invite table") << QByteArray("GET") << QByteArray("/rest/v1/collection_invites")
                                         << u"owner"_s << QByteArray() << 403 << QByteArray("42501");
    QTest::addRow("unsupported method") << QByteArray("PUT") << QByteArray("/rest/v1/bookmarks") << u"owner"_s
                                        << QByteArray("{}") << 405 << QByteArray("PGRST117");
}

// Every request asks for return=representation. Below 300 the whole body is compared; otherwise
// only the code. A 401 must also carry WWW-Authenticate: Bearer.
void TstServerRest::accessRules() {
    QFETCH(QByteArray, verb);
    QFETCH(QByteArray, path);
    QFETCH(QString, who);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QByteArray, expected);
    const QByteArray token = who == QLatin1String("owner")   ? m_owner.accessToken
                             : who == QLatin1String("other") ? m_other.accessToken
                                                             : QByteArray();
    if (body == "owner-row")
        body = QByteArray::fromStdString(Json{{"user_id", m_owner.id.toStdString()}}.dump());
    Headers headers = m_client->auth(token);
    headers.emplace_back("Prefer", "return=representation");
    const Reply reply = m_client->send(verb, path, headers, body);
    QCOMPARE(reply.status, status);
    if (status < 300)
        QCOMPARE(reply.body, expected);
    else
        QCOMPARE(QByteArray::fromStdString(reply.json()["code"].get<std::string>()), expected);
    if (status == 401)
        QCOMPARE(reply.header("www-authenticate"), QByteArray("Bearer"));
}

// shape is checked after the status: array means a non-empty JSON array, empty means no body, null
// means the literal body null, any means any status of 400 or more.
void TstServerRest::procedures_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("shape"); // array, string, empty, null, or an error code

    // The caller's select and limit apply to the procedure's rows; star matches row 6, so the
    // array is not empty.
    QTest::addRow("set of rows, with the caller's filters")
        << QByteArray("/rest/v1/rpc/search_bookmarks?select=title&limit=1")
        << QByteArray(R"({"search_query":"star"})") << 200 << QStringLiteral("array");
    // The body user is replaced in procedures by the owner's id as user_uuid.
    QTest::addRow("table result") << QByteArray("/rest/v1/rpc/get_user_tags") << QByteArray("user") << 200
                                  << QStringLiteral("array");
    QTest::addRow("void answers 204")
        << QByteArray("/rest/v1/rpc/reorder_bookmarks") << QByteArray(R"({"bookmark_ids":[]})") << 204
        << QStringLiteral("empty");
    // A slug that looks like SQL is just a value that matches no collection, so the answer is
    // null.
    QTest::addRow("scalar null") << QByteArray("/rest/v1/rpc/get_public_collection")
                                 << QByteArray(R"({"p_slug":"') or true; --"})") << 200
                                 << QStringLiteral("null");
    // No search_bookmarks takes an argument named query, so lookup fails like an unknown
    // procedure.
    QTest::addRow("unknown argument name")
        << QByteArray("/rest/v1/rpc/search_bookmarks") << QByteArray(R"({"query":"x"})") << 404
        << QStringLiteral("PGRST202");
    QTest::addRow("unknown procedure")
        << QByteArray("/rest/v1/rpc/nope") << QByteArray("{}") << 404 << QStringLiteral("PGRST202");
    QTest::addRow("raised error") << QByteArray("/rest/v1/rpc/get_user_tags")
                                  << QByteArray(R"({"user_uuid":"00000000-0000-0000-0000-000000000001"})")
                                  << 400 << QStringLiteral("any");
    QTest::addRow("array argument of the wrong type")
        << QByteArray("/rest/v1/rpc/soft_delete_bookmarks") << QByteArray(R"({"bookmark_ids":["x"]})") << 400
        << QStringLiteral("22P02");
}

// A body of user becomes the owner's id; every call is made with the owner's token.
void TstServerRest::procedures() {
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, shape);
    if (body == "user")
        body = QByteArray::fromStdString(Json{{"user_uuid", m_owner.id.toStdString()}}.dump());
    const Reply reply = m_client->send("POST", path, m_client->auth(m_owner.accessToken), body);
    // For any, every error status passes and no code is compared.
    QVERIFY2(reply.status == status || (shape == QLatin1String("any") && reply.status >= 400),
             reply.body.constData());
    if (shape == QLatin1String("array")) {
        QVERIFY(reply.json().is_array());
        QVERIFY(!reply.json().empty());
    } else if (shape == QLatin1String("empty")) {
        QVERIFY(reply.body.isEmpty());
    } else if (shape == QLatin1String("null")) {
        QCOMPARE(reply.body, QByteArray("null"));
    } else if (shape != QLatin1String("any")) {
        QCOMPARE(QString::fromStdString(reply.json()["code"].get<std::string>()), shape);
    }
}

// Every row must be refused with 401 and exactly this message. The apikey anon is replaced by the
// real anon key, and tokens use the real secret unless the row says otherwise; exp set 100 s
// before or after now.
void TstServerRest::gateway_data() {
    QTest::addColumn<QByteArray>("apikey");
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray secret = BackendEnv::load().jwtSecret;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QTest::addRow("no key") << QByteArray() << QByteArray() << QByteArray("No API key found in request");
    QTest::addRow("unknown key") << QByteArray("nope") << QByteArray() << QByteArray("Invalid API key");
    QTest::addRow("expired token") << QByteArray("anon")
                                   << makeJwt(Json{{"role", "authenticated"}, {"exp", now - 100}}, secret)
                                   << QByteArray("JWT expired");
    QTest::addRow("foreign signature") << QByteArray("anon")
                                       << makeJwt(Json{{"role", "authenticated"}, {"exp", now + 100}},
                                                  "another secret of at least thirty-two bytes")
                                       << QByteArray("JWSError JWSInvalidSignature");
    QTest::addRow("garbage token")
        << QByteArray("anon") << QByteArray("abc")
        << QByteArray("JWSError (CompactDecodeError Invalid number of parts: Expected 3 parts; got 1)");
    // A valid, unexpired token whose role is postgres is still refused.
    QTest::addRow("role the API does not expose")
        << QByteArray("anon") << makeJwt(Json{{"role", "postgres"}, {"exp", now + 100}}, secret)
        << QByteArray("JWT role is not allowed");
}

// An empty apikey or token in the row adds no header at all.
void TstServerRest::gateway() {
    QFETCH(QByteArray, apikey);
    QFETCH(QByteArray, token);
    QFETCH(QByteArray, expected);
    Headers headers;
    if (!apikey.isEmpty())
        headers.emplace_back("apikey", apikey == "anon" ? m_client->env().anonKey : apikey);
    if (!token.isEmpty())
        headers.emplace_back("Authorization", "Bearer " + token);
    const Reply reply = m_client->send("GET", "/rest/v1/bookmarks?select=id", headers, {}, false);
    QCOMPARE(reply.status, 401);
    QCOMPARE(QByteArray::fromStdString(reply.json()["message"].get<std::string>()), expected);
}

void TstServerRest::pipelinedAnswersKeepTheirOrder() {
    // The first request waits for the database, the second is answered without it; the
    // answers must still come back in request order.
    const QUrl base(m_client->env().url);
    QTcpSocket socket;
    socket.connectToHost(base.host(), quint16(base.port()));
    QVERIFY(socket.waitForConnected(5000));
    const QByteArray headers = "Host: x\r\napikey: " + m_client->env().anonKey +
                               "\r\nAuthorization: Bearer " + m_owner.accessToken + "\r\n";
    // Both requests go out in one write; Connection: close on the second lets the server close
    // after it, so the read loop ends once 5 s pass with no data.
    socket.write("GET /rest/v1/bookmarks?select=title&order=title HTTP/1.1\r\n" + headers + "\r\n" +
                 "GET /rest/v1/no_such_table HTTP/1.1\r\n" + headers + "Connection: close\r\n\r\n");
    QByteArray response;
    while (socket.waitForReadyRead(5000))
        response += socket.readAll();
    QVERIFY(response.startsWith("HTTP/1.1 200"));
    // The first five bytes of kTitles[0] come from the first answer's body, and the 404 status
    // line must appear after them.
    QVERIFY(response.indexOf("HTTP/1.1 404") > response.indexOf(kTitles[0].toUtf8().left(5)));
}

// cards counts what the member sees: five own cards plus the owner's four in the shared collection
// makes 9, with o-private hidden; filtering on the shared collection gives m-shared plus the
// owner's four, 5.
void TstServerRest::sharedCardsPaged_data() {
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<int>("pageSize");
    QTest::addColumn<int>("cards");

    QTest::addRow("own and shared, by sort order") << QByteArray("order=sort_order.desc,id.asc") << 2 << 9;
    QTest::addRow("own and shared, by title") << QByteArray("order=title.asc.nullslast,id.asc") << 4 << 9;
    QTest::addRow("one page holds all") << QByteArray("order=sort_order.asc,id.asc") << 50 << 9;
    QTest::addRow("the shared collection")
        << QByteArray("collection_id=eq.{shared}&order=sort_order.desc,id.asc") << 2 << 5;
    QTest::addRow("by id, after an id")
        << QByteArray("id=gt.00000000-0000-0000-0000-000000000000&order=id.asc") << 3 << 9;
}

// A member's cards and the cards of a collection shared with them come through paged reads
// exactly as through one unpaged read: each visible card once, in order, nothing else. The
// member's own card inside the shared collection is visible both as theirs and as shared.
void TstServerRest::sharedCardsPaged() {
    QFETCH(QByteArray, query);
    QFETCH(int, pageSize);
    QFETCH(int, cards);

    const TestUser owner = signUp(*m_client, QStringLiteral("rest-sharer"));
    const TestUser member = signUp(*m_client, QStringLiteral("rest-member"));
    Headers ownerHeaders = m_client->auth(owner.accessToken);
    ownerHeaders.emplace_back("Prefer", "return=representation");
    const Reply collection = m_client->send(
        "POST", "/rest/v1/collections?select=id", ownerHeaders,
        QByteArray::fromStdString(Json{{"user_id", owner.id.toStdString()}, {"name", "Общая"}}.dump()));
    QCOMPARE(collection.status, 201);
    const std::string shared = collection.json()[0]["id"].get<std::string>();
    const Reply invited =
        m_client->send("POST", "/rest/v1/rpc/invite_collaborator", m_client->auth(owner.accessToken),
                       QByteArray::fromStdString(Json{
                           {"p_collection_id", shared},
                           {"p_email", member.email.toLower().toStdString()},
                           {"p_role", "editor"}}.dump()));
    QVERIFY2(invited.status < 300, invited.body.constData());

    // collection_id is the shared id when inShared, else JSON null.
    const auto card = [](const TestUser &who, const std::string &title, int order, bool inShared,
                         const std::string &collectionId) {
        Json row{{"user_id", who.id.toStdString()},
                 {"url", "https://example.com/" + title},
                 {"title", title},
                 {"sort_order", order}};
        row["collection_id"] = inShared ? Json(collectionId) : Json();
        return row;
    };
    // Sort orders interleave the member's and the owner's cards.
    Json mine = Json::array();
    // Member orders are 0, 2, 4, 6 plus 3 for m-shared; owner orders are 1, 3, 5, 7 plus 5 for
    // o-private. 3 and 5 repeat, and id.asc as second key fixes their order.
    for (int i = 0; i < 4; ++i)
        mine.push_back(card(member, "m" + std::to_string(i), i * 2, false, shared));
    mine.push_back(card(member, "m-shared", 3, true, shared));
    Json theirs = Json::array();
    for (int i = 0; i < 4; ++i)
        theirs.push_back(card(owner, "o" + std::to_string(i), i * 2 + 1, true, shared));
    theirs.push_back(card(owner, "o-private", 5, false, shared));
    QCOMPARE(m_client
                 ->send("POST", "/rest/v1/bookmarks", m_client->auth(member.accessToken),
                        QByteArray::fromStdString(mine.dump()))
                 .status,
             201);
    QCOMPARE(m_client
                 ->send("POST", "/rest/v1/bookmarks", m_client->auth(owner.accessToken),
                        QByteArray::fromStdString(theirs.dump()))
                 .status,
             201);

    // The {shared} placeholder becomes the new collection's id; other queries are unchanged.
    query.replace("{shared}", QByteArray::fromStdString(shared));
    const QByteArray path = "/rest/v1/bookmarks?select=id,title&deleted_at=is.null&" + query;
    const Reply whole = m_client->send("GET", path, m_client->auth(member.accessToken));
    QCOMPARE(whole.status, 200);
    QCOMPARE(int(whole.json().size()), cards);
    Json paged = Json::array();
    // The loop reads one page past the end: 9 cards with pages of 2 read offsets 0, 2, 4, 6, 8 and
    // 10, and a page size of 50 reads 0 and 50.
    for (int offset = 0; offset < cards + pageSize; offset += pageSize) {
        const Reply page = m_client->send(
            "GET", path + "&limit=" + QByteArray::number(pageSize) + "&offset=" + QByteArray::number(offset),
            m_client->auth(member.accessToken));
        QCOMPARE(page.status, 200);
        for (const Json &row : page.json())
            paged.push_back(row);
    }
    // Equal dumps show that the concatenated pages hold each card once and in the unpaged order.
    QCOMPARE(QByteArray::fromStdString(paged.dump()), QByteArray::fromStdString(whole.json().dump()));
    for (const Json &row : whole.json())
        QVERIFY(row["title"].get<std::string>() != "o-private");
}

QTEST_GUILESS_MAIN(TstServerRest)
#include "tst_server_rest.moc"
