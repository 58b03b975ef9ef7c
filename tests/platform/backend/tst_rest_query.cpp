// The REST query string: encoding, the quoting of list and tree values, filters, order, and the
// requests the application's repositories send.

#include "platform/backend/backend_errors.h"
#include "platform/backend/rest_builder.h"
#include "platform/backend/rest_query.h"

#include <QTest>

using namespace tavrin;
using namespace Qt::StringLiterals;
using namespace tavrin::rest;
using Json = nlohmann::ordered_json;

// Registers RestRequest as a metatype so it can be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(tavrin::RestRequest)

class TstRestQuery : public QObject {
    Q_OBJECT

private slots:
    void percentEncoding_data();
    void percentEncoding();
    void listElementQuoting_data();
    void listElementQuoting();
    void arrayLiterals_data();
    void arrayLiterals();
    void filters_data();
    void filters();
    void trees();
    void selectWhitespace();
    void encodedUrlKeepsEscapes_data();
    void encodedUrlKeepsEscapes();
    void requests_data();
    void requests();
    void maybeSingleRows();
};

// Only letters, digits and - . _ ~ stay as they are; every other character, including + : / * ( )
// and comma, is escaped byte by byte.
void TstRestQuery::percentEncoding_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("encoded");
    QTest::addRow("unreserved stay") << "AZaz09-._~" << QByteArray("AZaz09-._~");
    // A bare + in a query string is commonly read as a space, so an offset's + must go out as %2B.
    QTest::addRow("plus of an offset")
        << "2025-03-05T09:07:00+03:00" << QByteArray("2025-03-05T09%3A07%3A00%2B03%3A00");
    QTest::addRow("space is %%20, never +") << "a b" << QByteArray("a%20b");
    QTest::addRow("query delimiters") << "a&b=c#d?e" << QByteArray("a%26b%3Dc%23d%3Fe");
    QTest::addRow("list syntax") << "(\"a,b\")" << QByteArray("%28%22a%2Cb%22%29");
    QTest::addRow("percent itself") << "100%" << QByteArray("100%25");
    // Text is encoded as UTF-8 and each byte escaped: three letters give six escapes here.
    QTest::addRow("cyrillic as UTF-8") << QString::fromUtf8("тег") << QByteArray("%D1%82%D0%B5%D0%B3");
    QTest::addRow("wildcard and slash") << "*/x" << QByteArray("%2A%2Fx");
}

void TstRestQuery::percentEncoding() {
    QFETCH(QString, text);
    QFETCH(QByteArray, encoded);
    QCOMPARE(percentEncode(text), encoded);
}

void TstRestQuery::listElementQuoting_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("quoted");
    QTest::addRow("plain") << "abc"
                           << "abc";
    QTest::addRow("uuid") << "8d6c4b1e-0000-4000-8000-000000000001"
                          << "8d6c4b1e-0000-4000-8000-000000000001";
    QTest::addRow("comma") << "a,b"
                           << "\"a,b\"";
    QTest::addRow("parentheses") << "f(x)"
                                 << "\"f(x)\"";
    QTest::addRow("closing parenthesis only") << "x)"
                                              << "\"x)\"";
    QTest::addRow("double quote escaped") << "say \"hi\""
                                          << "\"say \\\"hi\\\"\"";
    QTest::addRow("backslash escaped") << "a\\b"
                                       << "\"a\\\\b\"";
    QTest::addRow("leading space kept by quoting") << " a"
                                                   << "\" a\"";
    QTest::addRow("trailing space kept by quoting") << "a "
                                                    << "\"a \"";
    // An inner space does not need quoting, unlike a leading or trailing one.
    QTest::addRow("inner space needs nothing") << "a b"
                                               << "a b";
    QTest::addRow("brace at start") << "{x}"
                                    << "\"{x}\"";
    // A brace only forces quoting at the start, where it could be read as an array literal.
    QTest::addRow("brace inside") << "a{x}"
                                  << "a{x}";
    // An empty value becomes "" so it still stands as an element between commas.
    QTest::addRow("empty") << ""
                           << "\"\"";
    QTest::addRow("dots and colons") << "a.b:c"
                                     << "a.b:c";
}

void TstRestQuery::listElementQuoting() {
    QFETCH(QString, value);
    QFETCH(QString, quoted);
    QCOMPARE(quoteListElement(value), quoted);
}

// Array literals quote every element, unlike list elements, with the same backslash escapes, so
// "NULL" stays a string rather than a null.
void TstRestQuery::arrayLiterals_data() {
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("literal");
    QTest::addRow("none") << QStringList{} << "{}";
    QTest::addRow("two tags") << QStringList{u"a"_s, u"b"_s} << "{\"a\",\"b\"}";
    QTest::addRow("comma and brace inside") << QStringList{u"a,b"_s, u"}"_s} << "{\"a,b\",\"}\"}";
    QTest::addRow("quote and backslash") << QStringList{u"x\"y"_s, u"c:\\"_s} << "{\"x\\\"y\",\"c:\\\\\"}";
    QTest::addRow("cyrillic and null word")
        << QStringList{u"чтение"_s, u"NULL"_s} << QString::fromUtf8("{\"чтение\",\"NULL\"}");
}

void TstRestQuery::arrayLiterals() {
    QFETCH(QStringList, values);
    QFETCH(QString, literal);
    QCOMPARE(arrayLiteral(values), literal);
}

void TstRestQuery::filters_data() {
    QTest::addColumn<QString>("param");
    QTest::addColumn<QString>("expectedParam");
    QTest::addColumn<QString>("leaf");
    QTest::addColumn<QString>("expectedLeaf");

    // Each row checks both forms of a filter: the value of a column=value query parameter, and the
    // column.op.value leaf used inside an or/and tree.
    const auto row = [](const char *name, const Filter &filter, const char *param, const char *leaf) {
        QTest::addRow("%s", name) << filter.paramValue() << QString::fromUtf8(param) << filter.treeLeaf()
                                  << QString::fromUtf8(leaf);
    };
    // The parameter form needs no quoting because the comma is percent-encoded later; inside a
    // tree a comma separates leaves, so the leaf quotes it.
    row("eq text", Filter::eq(u"title"_s, u"a,b"_s), "eq.a,b", "title.eq.\"a,b\"");
    // Quotes stay literal in the parameter, but in the leaf they are escaped and the value is
    // wrapped in quotes.
    row("eq keeps quotes literally", Filter::eq(u"title"_s, u"\"x\""_s), "eq.\"x\"",
        "title.eq.\"\\\"x\\\"\"");
    row("eq bool", Filter::eq(u"is_favorite"_s, true), "eq.true", "is_favorite.eq.true");
    row("neq", Filter::neq(u"type"_s, u"note"_s), "neq.note", "type.neq.note");
    row("gte local time", Filter::gte(u"remind_at"_s, u"2025-03-05T09:07:00.123"_s),
        "gte.2025-03-05T09:07:00.123", "remind_at.gte.2025-03-05T09:07:00.123");
    row("is null", Filter::is(u"deleted_at"_s, IsValue::Null), "is.null", "deleted_at.is.null");
    row("not is null", Filter::is(u"deleted_at"_s, IsValue::Null).negated(), "not.is.null",
        "deleted_at.not.is.null");
    // in uses list quoting in both forms, so a comma value and an empty value are quoted either
    // way.
    row("in list", Filter::in(u"id"_s, {u"1"_s, u"a,b"_s, u""_s}), "in.(1,\"a,b\",\"\")",
        "id.in.(1,\"a,b\",\"\")");
    row("in nothing", Filter::in(u"id"_s, {}), "in.()", "id.in.()");
    row("cs tags", Filter::contains(u"tags"_s, {u"t1"_s, u"t\"2"_s}), "cs.{\"t1\",\"t\\\"2\"}",
        "tags.cs.\"{\\\"t1\\\",\\\"t\\\\\\\"2\\\"}\"");
    // The JSON is written compact, {"page":1}, and in the leaf it is quoted because it starts with
    // a brace.
    row("cs json", Filter::containsJson(u"position_data"_s, Json{{"page", 1}}), "cs.{\"page\":1}",
        "position_data.cs.\"{\\\"page\\\":1}\"");
    // The * wildcards and the inner space pass through without quoting in both forms.
    row("ilike wildcard", Filter::ilike(u"title"_s, u"*a b*"_s), "ilike.*a b*", "title.ilike.*a b*");
    // Websearch with a config renders as wfts(english) before the search text.
    row("fts with config",
        Filter::textSearch(u"body"_s, u"cat & dog"_s, Filter::TextSearch::Websearch, u"english"_s),
        "wfts(english).cat & dog", "body.wfts(english).cat & dog");
}

void TstRestQuery::filters() {
    QFETCH(QString, param);
    QFETCH(QString, expectedParam);
    QFETCH(QString, leaf);
    QFETCH(QString, expectedLeaf);
    QCOMPARE(param, expectedParam);
    QCOMPARE(leaf, expectedLeaf);
}

// anyOf renders under the key "or" with the leaves in parentheses; the comma in each ilike value
// forces quoting in the leaves.
void TstRestQuery::trees() {
    const FilterTree search = FilterTree::anyOf(
        {Filter::ilike(u"title"_s, u"*a,b*"_s), Filter::ilike(u"description"_s, u"*a,b*"_s)});
    QCOMPARE(search.paramKey(), QStringLiteral("or"));
    QCOMPARE(search.paramValue(), QStringLiteral("(title.ilike.\"*a,b*\",description.ilike.\"*a,b*\")"));

    // Nested trees render as and(...) inside the parent, and a negated tree gets a not. prefix,
    // giving not.and(...).
    const FilterTree nested = FilterTree::anyOf(
        {Filter::eq(u"a"_s, 1), FilterTree::allOf({Filter::gt(u"b"_s, 2), Filter::lt(u"b"_s, 5)}),
         FilterTree::allOf({Filter::eq(u"c"_s, 1), Filter::eq(u"d"_s, 2)}).negated(),
         Filter::in(u"id"_s, {u"1"_s, u"2"_s})});
    QCOMPARE(nested.paramValue(),
             QStringLiteral("(a.eq.1,and(b.gt.2,b.lt.5),not.and(c.eq.1,d.eq.2),id.in.(1,2))"));
    QCOMPARE(nested.negated().paramKey(), QStringLiteral("not.or"));

    Query query;
    // Adding a tree with a prefix puts that prefix in front of the key, giving "collections.or".
    query.addTree(search, QStringLiteral("collections"));
    QCOMPARE(query.items().front().first, QStringLiteral("collections.or"));
}

void TstRestQuery::selectWhitespace() {
    // Spaces around commas are dropped, but the space inside a quoted column name is kept.
    QCOMPARE(cleanSelect(QStringLiteral(" id, title ,\"my col\" ")), QStringLiteral("id,title,\"my col\""));
}

void TstRestQuery::encodedUrlKeepsEscapes_data() {
    QTest::addColumn<QString>("value");
    QTest::addRow("plus") << "eq.+03:00";
    // An escape sequence given as text must itself be escaped, to %252B, and not be read as +.
    QTest::addRow("encoded percent sequence as text") << "eq.%2B";
    QTest::addRow("ampersand and hash") << "eq.a&b#c";
    QTest::addRow("unicode") << QString::fromUtf8("eq.Ёж");
}

// QUrl normalises what it is given; the escapes that change meaning must survive it.
void TstRestQuery::encodedUrlKeepsEscapes() {
    QFETCH(QString, value);
    RestRequest request;
    request.resource = QStringLiteral("bookmarks");
    request.query.add(QStringLiteral("title"), value);
    BackendConfig config;
    config.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:54321"));
    const QUrl url = request.toCall(config, RestRequest::Shape::Rows).url;
    QCOMPARE(url.toEncoded(),
             QByteArray("http://127.0.0.1:54321/rest/v1/bookmarks?title=") + percentEncode(value));
    // mid(6) skips the six characters of "title=", and decoding the rest must give back the
    // original value.
    QCOMPARE(QUrl::fromPercentEncoding(url.query(QUrl::FullyEncoded).mid(6).toLatin1()), value);
}

void TstRestQuery::requests_data() {
    QTest::addColumn<RestRequest>("request");
    QTest::addColumn<bool>("single");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QByteArray>("prefer");
    QTest::addColumn<QByteArray>("accept");
    QTest::addColumn<QByteArray>("body");

    // Builders are given a null client; these rows only read request() back and never run a query.
    const auto builder = [](RestRequest::Kind kind, const char *resource) {
        RestRequest request;
        request.kind = kind;
        request.resource = QString::fromLatin1(resource);
        // Rpc requests start with an empty object body, which is sent as {}.
        if (kind == RestRequest::Kind::Rpc) {
            request.body = Json::object();
        }
        return RestBuilder(nullptr, request);
    };
    using Kind = RestRequest::Kind;

    // Repeated columns stay as separate parameters in call order, and range(50, 99) becomes offset
    // 50 with limit 50 (99 - 50 + 1).
    QTest::addRow("card page: repeated columns, order, paging")
        << builder(Kind::Read, "bookmarks")
               .select(u"id, title"_s)
               .is(u"deleted_at"_s, IsValue::Null)
               .eq(u"collection_id"_s, u"c1"_s)
               .is(u"collection_id"_s, IsValue::Null)
               .contains(u"tags"_s, {u"a b"_s, u"c"_s})
               .neq(u"type"_s, u"note"_s)
               .order(u"created_at"_s, Direction::Descending, Nulls::Last)
               .range(50, 99)
               .request()
        << false << QByteArray("GET")
        << "/rest/v1/bookmarks?select=id%2Ctitle&deleted_at=is.null&collection_id=eq.c1&collection_id=is.null"
           "&tags=cs.%7B%22a%20b%22%2C%22c%22%7D&type=neq.note&order=created_at.desc.nullslast&offset=50&"
           "limit=50"
        << QByteArray() << QByteArray("application/json") << QByteArray();
    // Several order keys join with a comma in one order parameter, and select() without columns
    // sends *, encoded %2A.
    QTest::addRow("two order keys in one parameter")
        << builder(Kind::Read, "auto_tag_rules")
               .select()
               .order(u"sort_order"_s, Direction::Ascending, Nulls::Last)
               .order(u"created_at"_s, Direction::Ascending, Nulls::Last)
               .request()
        << false << QByteArray("GET")
        << "/rest/v1/auto_tag_rules?select=%2A&order=sort_order.asc.nullslast%2Ccreated_at.asc.nullslast"
        << QByteArray() << QByteArray("application/json") << QByteArray();
    // Insert with select asks for return=representation, and the Single shape asks for one object
    // instead of an array.
    QTest::addRow("insert read back as one row")
        << builder(Kind::Read, "notes").insert(Json{{"content", "x"}}).select().request() << true
        << QByteArray("POST") << "/rest/v1/notes?select=%2A" << QByteArray("return=representation")
        << QByteArray("application/vnd.pgrst.object+json") << QByteArray("{\"content\":\"x\"}");
    // columns names the union of the rows' keys in first-seen order, each quoted; without select
    // there is no Prefer header.
    QTest::addRow("bulk insert names the union of keys")
        << builder(Kind::Read, "bookmarks")
               .insert(Json::array(
                   {Json{{"url", "a"}}, Json{{"url", "b"}, {"created_at", "2025-01-01T00:00:00"}}}))
               .request()
        << false << QByteArray("POST") << "/rest/v1/bookmarks?columns=%22url%22%2C%22created_at%22"
        << QByteArray() << QByteArray("application/json")
        << QByteArray("[{\"url\":\"a\"},{\"url\":\"b\",\"created_at\":\"2025-01-01T00:00:00\"}]");
    // Ignoring duplicates adds resolution=ignore-duplicates, and select adds return=representation
    // to the same Prefer header; on_conflict loses its spaces.
    QTest::addRow("upsert skipping duplicates, ids back")
        << builder(Kind::Read, "bookmarks")
               .upsert(Json::array({Json{{"source_id", "1"}}}), u"user_id, source_id"_s, true)
               .select(u"id"_s)
               .request()
        << false << QByteArray("POST")
        << "/rest/v1/bookmarks?columns=%22source_id%22&on_conflict=user_id%2Csource_id&select=id"
        << QByteArray("resolution=ignore-duplicates,return=representation") << QByteArray("application/json")
        << QByteArray("[{\"source_id\":\"1\"}]");
    // update is sent as PATCH, with the in list's parentheses and comma percent-encoded.
    QTest::addRow("link statuses by id list")
        << builder(Kind::Read, "bookmarks")
               .update(Json{{"http_status", 404}})
               .in(u"id"_s, {u"a"_s, u"b"_s})
               .request()
        << false << QByteArray("PATCH") << "/rest/v1/bookmarks?id=in.%28a%2Cb%29" << QByteArray()
        << QByteArray("application/json") << QByteArray("{\"http_status\":404}");
    QTest::addRow("delete by id") << builder(Kind::Read, "notes").remove().eq(u"id"_s, u"n1"_s).request()
                                  << false << QByteArray("DELETE") << "/rest/v1/notes?id=eq.n1"
                                  << QByteArray() << QByteArray("application/json") << QByteArray();
    // A procedure is called by POST under /rpc/ with its arguments as the body.
    QTest::addRow("procedure with named arguments")
        << builder(Kind::Rpc, "search_bookmarks").request() << false << QByteArray("POST")
        << "/rest/v1/rpc/search_bookmarks" << QByteArray() << QByteArray("application/json")
        << QByteArray("{}");
}

void TstRestQuery::requests() {
    QFETCH(RestRequest, request);
    QFETCH(bool, single);
    QFETCH(QByteArray, method);
    QFETCH(QString, target);
    QFETCH(QByteArray, prefer);
    QFETCH(QByteArray, accept);
    QFETCH(QByteArray, body);
    BackendConfig config;
    config.baseUrl = QUrl(QStringLiteral("https://ref.example.co"));
    const BackendCall call =
        request.toCall(config, single ? RestRequest::Shape::Single : RestRequest::Shape::Rows);
    // Header names are matched ignoring case; a missing header gives an empty array, so an empty
    // expected value also passes when the header is absent.
    const auto header = [&call](const char *name) {
        for (const auto &[key, value] : call.headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0) {
                return value;
            }
        }
        return QByteArray();
    };
    QCOMPARE(call.method, method);
    QCOMPARE(QString::fromLatin1(call.url.toEncoded()), QStringLiteral("https://ref.example.co") + target);
    QCOMPARE(header("Prefer"), prefer);
    QCOMPARE(header("Accept"), accept);
    QCOMPARE(call.body, body);
    // Reads send the schema in Accept-Profile, and every other method sends it in Content-Profile.
    QCOMPARE(header(method == "GET" ? "Accept-Profile" : "Content-Profile"), QByteArray("public"));
}

void TstRestQuery::maybeSingleRows() {
    // An empty array and a null value both mean no row rather than an error.
    QVERIFY(!maybeSingleRow(Json::array()));
    QVERIFY(!maybeSingleRow(Json()));
    QVERIFY(*maybeSingleRow(Json::array({Json{{"id", "a"}}})) == (Json{{"id", "a"}}));
    // Two rows must throw BackendException with status 406 and code PGRST116; reaching QFAIL means
    // nothing was thrown.
    try {
        maybeSingleRow(Json::array({Json::object(), Json::object()}));
        QFAIL("two rows must not pass as one");
    } catch (const BackendException &error) {
        QCOMPARE(error.status(), 406);
        QCOMPARE(error.code(), std::string("PGRST116"));
    }
}

QTEST_GUILESS_MAIN(TstRestQuery)
#include "tst_rest_query.moc"
