// The REST query language: parsing of filters, trees, select lists and orders, and the rule
// that every value becomes a statement parameter while the SQL text only names catalogue
// columns.
#include "rest/query_parser.h"
#include "rest/sql_fragments.h"

#include <QTest>

using namespace Qt::StringLiterals;

using namespace tavrin::server;

// Registers std::vector<QString> with Qt's meta-type system, which test data columns of that type
// require.
Q_DECLARE_METATYPE(std::vector<QString>)

namespace {

// The catalogue every fragment is built against: a relation named bookmarks, written t in the SQL,
// with three typed columns. A * select expands to these columns in this order, and any other name
// is an unknown column.
Relation bookmarks() {
    return Relation{QStringLiteral("bookmarks"),
                    "t",
                    {{QStringLiteral("title"), QStringLiteral("text")},
                     {QStringLiteral("tags"), QStringLiteral("text[]")},
                     {QStringLiteral("data"), QStringLiteral("jsonb")}}};
}

} // namespace

class TstServerQueryParser : public QObject {
    Q_OBJECT

private slots:
    void filters_data();
    void filters();
    void selectLists_data();
    void selectLists();
    void orders_data();
    void orders();
};

void TstServerQueryParser::filters_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("sql"); // empty: a parse error; "!<code>": an error with that code
    QTest::addColumn<QStringList>("params");

    // The filter value is never placed in the SQL text. Everything after the operator, quotes
    // included, becomes $1.
    QTest::addRow("eq keeps quotes literally")
        << u"title"_s << u"eq.\"x\""_s << u"t.\"title\" = $1"_s << QStringList{u"\"x\""_s};
    // Only the first dot separates operator from value, so later dots and commas stay in the
    // value.
    QTest::addRow("value with dots and commas")
        << u"title"_s << u"eq.a.b,c"_s << u"t.\"title\" = $1"_s << QStringList{u"a.b,c"_s};
    QTest::addRow("injection attempt is a value")
        << u"title"_s << u"eq.'); drop table x; --"_s << u"t.\"title\" = $1"_s
        << QStringList{u"'); drop table x; --"_s};
    // not. wraps the condition in NOT (...), and in LIKE patterns * becomes %.
    QTest::addRow("negation") << u"title"_s << u"not.like.a*b"_s << u"NOT (t.\"title\" LIKE $1)"_s
                              << QStringList{u"a%b"_s};
    QTest::addRow("is null") << u"title"_s << u"is.NULL"_s << u"t.\"title\" IS NULL"_s << QStringList{};
    QTest::addRow("is something else") << u"title"_s << u"is.x; drop"_s << u""_s << QStringList{};
    // in.(...) becomes a single array parameter. Quoted items keep their commas and backslash
    // escapes, unquoted items keep their surrounding spaces, and every item is written quoted in
    // the array literal, so " e " stays " e ".
    QTest::addRow("in with quoting") << u"title"_s << u"in.(\"a,b\",\"c\\\"d\", e ,\"f\\\\\")"_s
                                     << u"t.\"title\" = ANY($1)"_s
                                     << QStringList{u"{\"a,b\",\"c\\\"d\",\" e \",\"f\\\\\"}"_s};
    QTest::addRow("in without parentheses") << u"title"_s << u"in.a,b"_s << u""_s << QStringList{};
    // A quantifier in parentheses gives LIKE ANY over one array parameter. The braces pass through
    // as the array literal, with * turned into %.
    QTest::addRow("quantifier") << u"title"_s << u"like(any).{a*,b}"_s << u"t.\"title\" LIKE ANY($1)"_s
                                << QStringList{u"{a%,b}"_s};
    // The configuration becomes a second parameter cast to regconfig; it is numbered after the
    // search text, which is $1.
    QTest::addRow("text search with configuration")
        << u"title"_s << u"fts(english).cat"_s << u"t.\"title\" @@ to_tsquery($2::regconfig, $1::text)"_s
        << QStringList{u"cat"_s, u"english"_s};
    // JSON keys are bound as parameters too: the key is $1 and the compared value $2, in their
    // order of appearance in the fragment.
    QTest::addRow("json path") << u"data->>name"_s << u"eq.x"_s << u"t.\"data\"->>$1::text = $2"_s
                               << QStringList{u"name"_s, u"x"_s};
    // Parsing does not look at the catalogue, so this parses. conditionSql then returns 42703
    // because the column is not among the relation's columns.
    QTest::addRow("unknown column") << u"titel"_s << u"eq.x"_s << u"!42703"_s << QStringList{};
    // A name containing a quote matches no catalogue column, so it never reaches the SQL text.
    QTest::addRow("quote in a column name")
        << u"title\" or 1=1 --"_s << u"eq.x"_s << u"!42703"_s << QStringList{};
    QTest::addRow("unknown operator") << u"title"_s << u"contains.x"_s << u""_s << QStringList{};
}

void TstServerQueryParser::filters() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, sql);
    QFETCH(QStringList, params);
    const auto parsed = parseFilter(key, value);
    // An empty expected fragment means parseFilter itself must fail, with code PGRST100.
    if (sql.isEmpty()) {
        QVERIFY(std::holds_alternative<RestError>(parsed));
        QCOMPARE(std::get<RestError>(parsed).code, QByteArray("PGRST100"));
        return;
    }
    QVERIFY(std::holds_alternative<Condition>(parsed));
    SqlParams collected;
    // `collected` receives the parameter values in the order of their $n numbers.
    const auto fragment = conditionSql(std::get<Condition>(parsed), bookmarks(), collected);
    if (sql.startsWith(QLatin1Char('!'))) {
        QCOMPARE(QString::fromLatin1(std::get<RestError>(fragment).code), sql.mid(1));
        return;
    }
    QCOMPARE(QString::fromUtf8(std::get<QByteArray>(fragment)), sql);
    QStringList values;
    // A null parameter would show as the text NULL.
    for (const auto &p : collected.values())
        values << QString::fromUtf8(p.value_or("NULL"));
    QCOMPARE(values, params);
}

void TstServerQueryParser::selectLists_data() {
    QTest::addColumn<QString>("select");
    QTest::addColumn<QString>("sql"); // empty: an error

    // The star is replaced by the catalogue's columns, each qualified with t.
    QTest::addRow("star expands to the catalogue") << u"*"_s << u"t.\"title\", t.\"tags\", t.\"data\""_s;
    // The alias comes before the colon and the cast after the double colon, and the cast is
    // written with CAST ... AS.
    QTest::addRow("alias and cast") << u"name:title::text"_s << u"CAST(t.\"title\" AS text) AS \"name\""_s;
    // The path keys are parameters, and the output column takes the last key, b, as its name.
    QTest::addRow("json path is named by its last key")
        << u"data->a->>b"_s << u"t.\"data\"->$1::text->>$2::text AS \"b\""_s;
    // A quote inside an alias is doubled within the quoted identifier.
    QTest::addRow("alias with a quote stays an identifier")
        << u"x\"y:title"_s << u"t.\"title\" AS \"x\"\"y\""_s;
    // A cast that is not one of the allowed type names is an error, not SQL text.
    QTest::addRow("cast outside the allowed list") << u"title::text); drop table x; --"_s << u""_s;
    // An embedded resource is an error. The check below accepts failure either at parse time or at
    // build time.
    QTest::addRow("embedded resource") << u"*,collection:collections(id)"_s << u""_s;
}

void TstServerQueryParser::selectLists() {
    QFETCH(QString, select);
    QFETCH(QString, sql);
    const auto parsed = parseSelect(select);
    SqlParams params;
    // A parse error is carried forward as the result, so failures from either step end up in the
    // same checks.
    const auto fragment = std::holds_alternative<RestError>(parsed)
                              ? SqlResult(std::get<RestError>(parsed))
                              : selectListSql(std::get<std::vector<SelectItem>>(parsed), bookmarks(), params);
    if (sql.isEmpty()) {
        QVERIFY(std::holds_alternative<RestError>(fragment));
        return;
    }
    if (const auto *error = std::get_if<RestError>(&fragment))
        QFAIL(qPrintable(error->message));
    QCOMPARE(QString::fromUtf8(std::get<QByteArray>(fragment)), sql);
}

void TstServerQueryParser::orders_data() {
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("sql");

    // The direction defaults to ASC, and NULLS placement is written only when it is given.
    QTest::addRow("several columns") << u"title.desc.nullslast,tags"_s
                                     << u"t.\"title\" DESC NULLS LAST, t.\"tags\" ASC"_s;
    QTest::addRow("nulls first") << u"title.nullsfirst"_s << u"t.\"title\" ASC NULLS FIRST"_s;
    // Any modifier other than a direction or a nulls placement is a parse error.
    QTest::addRow("unknown modifier") << u"title.sideways"_s << u""_s;
    // A second direction on the same column is a parse error.
    QTest::addRow("two directions") << u"title.asc.desc"_s << u""_s;
}

void TstServerQueryParser::orders() {
    QFETCH(QString, order);
    QFETCH(QString, sql);
    const auto parsed = parseOrder(order);
    if (sql.isEmpty()) {
        QVERIFY(std::holds_alternative<RestError>(parsed));
        return;
    }
    SqlParams params;
    const auto fragment = orderSql(std::get<std::vector<OrderItem>>(parsed), bookmarks(), params);
    QCOMPARE(QString::fromUtf8(std::get<QByteArray>(fragment)), sql);
}

QTEST_GUILESS_MAIN(TstServerQueryParser)
#include "tst_server_query_parser.moc"
