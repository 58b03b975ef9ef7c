// The exact query text of the card reads (filters in their order, escaping of tags, the order
// mapping) and the counting rule, without a backend.

#include "backend_test_support.h"
#include "data/cards/card_queries.h"
#include "data/cards/card_repository.h"
#include "platform/preferences.h"

#include <QTemporaryDir>
#include <QTest>

using namespace tavrin;
using namespace tavrin::test;
using Json = nlohmann::ordered_json;
using namespace Qt::StringLiterals;

// Checks, without sending anything, the query strings that cardsRead and the other read builders
// produce, and the tallies countSections makes from rows of live cards. It also checks the text
// names of sort values and which filters count as active. Each query is percent-decoded before
// comparison, so the expected strings can show braces, quotes and non-ASCII text as they are. This
// macro lets CardFilter be a data-table column.
Q_DECLARE_METATYPE(tavrin::CardFilter)

namespace {

const QString kColumns = QString::fromLatin1(kCardListColumns);

QString decodedQuery(const RestBuilder &request) {
    return QUrl::fromPercentEncoding(request.request().query.encoded());
}

} // namespace

class TstCardQueries : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void listFilters_data();
    void listFilters();
    void otherReads();
    void counting_data();
    void counting();
    void sortFieldNames();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<BackendClient> m_client;
};

void TstCardQueries::initTestCase() {
    // The client only builds requests here and none is sent. Automatic refresh is off and secrets
    // go to an in-memory store, so the only thing written is the preferences file in the temporary
    // directory.
    m_preferences = std::make_unique<Preferences>(m_dir.filePath(QStringLiteral("prefs.ini")));
    BackendClient::Options options;
    options.config.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:9"));
    options.config.anonKey = QStringLiteral("anon");
    options.autoRefresh = false;
    m_client =
        std::make_unique<BackendClient>(options, *m_preferences, std::make_unique<MemorySecretStore>());
}

void TstCardQueries::cleanupTestCase() {
    m_client.reset();
}

void TstCardQueries::listFilters_data() {
    QTest::addColumn<CardFilter>("filter");
    QTest::addColumn<QString>("query");
    // Every list read selects the card columns and only live cards, then adds the filters, then
    // the order. The default order is newest created_at first, nulls last, with ascending id
    // breaking ties.
    const QString head = u"select="_s + kColumns + u"&deleted_at=is.null"_s;
    const QString newest = u"&order=created_at.desc.nullslast,id.asc"_s;

    QTest::addRow("default: every live card, newest first") << CardFilter{} << head + newest;
    QTest::addRow("collection") << CardFilter{.collectionId = "c-1"}
                                << head + u"&collection_id=eq.c-1"_s + newest;
    // Conflicting filters are not merged; both conditions are sent, the collection first.
    QTest::addRow("collection and unsorted both sent")
        << CardFilter{.collectionId = "c-1", .unsortedOnly = true}
        << head + u"&collection_id=eq.c-1&collection_id=is.null"_s + newest;
    QTest::addRow("favourites") << CardFilter{.isFavorite = true}
                                << head + u"&is_favorite=eq.true"_s + newest;
    // isFavorite set to false is a filter of its own, unlike an unset isFavorite.
    QTest::addRow("not favourites") << CardFilter{.isFavorite = false}
                                    << head + u"&is_favorite=eq.false"_s + newest;
    QTest::addRow("empty tag list adds nothing")
        << CardFilter{.tags = std::vector<std::string>{}} << head + newest;
    // Each tag is double-quoted inside the braces, with a quote written as \" and a backslash as
    // \\, while spaces and Cyrillic are kept as they are.
    QTest::addRow("tags quoted and escaped")
        << CardFilter{.tags = std::vector<std::string>{"a b", "say \"hi\"", "back\\slash", "чтение"}}
        << head + uR"(&tags=cs.{"a b","say \"hi\"","back\\slash","чтение"})"_s + newest;
    QTest::addRow("type") << CardFilter{.type = BookmarkType::video} << head + u"&type=eq.video"_s + newest;
    QTest::addRow("links: notes excluded")
        << CardFilter{.excludeNotes = true} << head + u"&type=neq.note"_s + newest;
    QTest::addRow("type and exclude notes both sent")
        << CardFilter{.type = BookmarkType::note, .excludeNotes = true}
        << head + u"&type=eq.note&type=neq.note"_s + newest;
    // The fixed order is collection, unsorted, favourite, tags, type and excluded notes, then the
    // order clause.
    QTest::addRow("every filter in its order")
        << CardFilter{.collectionId = "c-2",
                      .isFavorite = true,
                      .type = BookmarkType::article,
                      .tags = std::vector<std::string>{"x"},
                      .excludeNotes = true,
                      .unsortedOnly = true}
        << head +
               u"&collection_id=eq.c-2&collection_id=is.null&is_favorite=eq.true&tags=cs.{\"x\"}&type=eq.article&type=neq.note"_s +
               newest;
    QTest::addRow("title ascending") << CardFilter{.sortField = SortField::title,
                                                   .sortDirection = SortDirection::asc}
                                     << head + u"&order=title.asc.nullslast,id.asc"_s;
    // Only the field is set, so the direction stays descending.
    QTest::addRow("domain descending")
        << CardFilter{.sortField = SortField::domain} << head + u"&order=domain.desc.nullslast,id.asc"_s;
    QTest::addRow("updated ascending")
        << CardFilter{.sortField = SortField::updatedAt, .sortDirection = SortDirection::asc}
        << head + u"&order=updated_at.asc.nullslast,id.asc"_s;
}

void TstCardQueries::listFilters() {
    QFETCH(CardFilter, filter);
    QFETCH(QString, query);
    QCOMPARE(decodedQuery(cardsRead(*m_client, filter)), query);
}

void TstCardQueries::otherReads() {
    QCOMPARE(decodedQuery(cardRead(*m_client, u"b-1"_s)), u"select=*&id=eq.b-1"_s);
    // Section counts fetch only the four columns that countSections reads, and only live cards.
    QCOMPARE(decodedQuery(sectionCountsRead(*m_client)),
             u"select=id,is_favorite,collection_id,type&deleted_at=is.null&order=id.asc"_s);
    QCOMPARE(decodedQuery(trashRead(*m_client)),
             u"select="_s + kColumns + u"&deleted_at=not.is.null&order=deleted_at.desc.nullslast,id.asc"_s);
    // The last CivilTime field, 123000, shows up as .123 in the remind_at bound. The time is sent
    // to the millisecond, with no zone offset.
    const DateTime now = DateTime::local(CivilTime{2025, 3, 5, 9, 7, 0, 123000});
    QCOMPARE(
        decodedQuery(upcomingRemindersRead(*m_client, now, u"u-1"_s)),
        u"select="_s + kColumns +
            u"&deleted_at=is.null&remind_at=not.is.null&remind_at=gte.2025-03-05T09:07:00.123&user_id=eq.u-1"
            u"&order=remind_at.asc.nullslast,id.asc"_s);
}

void TstCardQueries::counting_data() {
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("unsorted");
    QTest::addColumn<int>("notes");
    QTest::addColumn<int>("favorites");
    QTest::addColumn<QString>("perCollection");
    // total counts every row, unsorted a null collection_id, notes the exact type "note", and
    // favourites only a JSON true. With no rows, every count is zero and no collection is listed.
    QTest::addRow("no live cards: zeros and no collections")
        << QByteArray("[]") << 0 << 0 << 0 << 0 << QString();
    // Four rows give one unsorted, two notes and one favourite. Collection a appears twice and b
    // once, and only collections that occur in the rows are listed.
    QTest::addRow("collections counted from zero")
        << QByteArray(R"([{"is_favorite":false,"collection_id":"a","type":"link"},
                          {"is_favorite":false,"collection_id":"b","type":"note"},
                          {"is_favorite":true,"collection_id":"a","type":"video"},
                          {"is_favorite":false,"collection_id":null,"type":"note"}])")
        << 4 << 1 << 2 << 1 << u"a=2 b=1"_s;
    // A string "true", 1 and null are not favourites, and "Note" is not a note. Only the last row
    // is a favourite, no row is a note, and all four rows are unsorted.
    QTest::addRow("only a real true counts as favourite")
        << QByteArray(R"([{"is_favorite":"true","collection_id":null,"type":"link"},
                          {"is_favorite":1,"collection_id":null,"type":"link"},
                          {"is_favorite":null,"collection_id":null,"type":"link"},
                          {"is_favorite":true,"collection_id":null,"type":"Note"}])")
        << 4 << 4 << 0 << 1 << QString();
}

void TstCardQueries::counting() {
    QFETCH(QByteArray, rows);
    QFETCH(int, total);
    QFETCH(int, unsorted);
    QFETCH(int, notes);
    QFETCH(int, favorites);
    QFETCH(QString, perCollection);
    const SectionCounts counts = countSections(Json::parse(rows.toStdString()));
    QCOMPARE(counts.total, total);
    QCOMPARE(counts.unsorted, unsorted);
    QCOMPARE(counts.notes, notes);
    QCOMPARE(counts.favorites, favorites);
    QStringList parts;
    // perCollection is joined in its own iteration order, here a before b.
    for (const auto &[id, count] : counts.perCollection) {
        parts.append(QString::fromStdString(id) + u'=' + QString::number(count));
    }
    QCOMPARE(parts.join(u' '), perCollection);
}

void TstCardQueries::sortFieldNames() {
    // toText prefixes the value with the name of its enum.
    QCOMPARE(toText(SortField::updatedAt), std::string("SortField.updatedAt"));
    QCOMPARE(toText(SortDirection::asc), std::string("SortDirection.asc"));
    // Favourites and excluding notes do not make a filter active, and neither does an empty tag
    // list; a tag or a type does.
    QVERIFY(!hasActiveFilter(CardFilter{.isFavorite = true, .excludeNotes = true}));
    QVERIFY(!hasActiveFilter(CardFilter{.tags = std::vector<std::string>{}}));
    QVERIFY(hasActiveFilter(CardFilter{.tags = std::vector<std::string>{"x"}}));
    QVERIFY(hasActiveFilter(CardFilter{.type = BookmarkType::link}));
}

QTEST_GUILESS_MAIN(TstCardQueries)
#include "tst_card_queries.moc"
