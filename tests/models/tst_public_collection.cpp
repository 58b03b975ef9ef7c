// The public page's reader: which keys a public card needs, how it reads the others, and when a
// whole page is refused.

#include "models/format_error.h"
#include "models/public_collection.h"

#include <QTest>
#include <limits>

using nlohmann::ordered_json;
using namespace tavrin;
using namespace Qt::StringLiterals;

// Qt Test runs each private slot as a test, and each slot ending in _data fills the table of rows
// that the slot of the same name without the suffix reads back through QFETCH, once per row.
class TstPublicCollection : public QObject {
    Q_OBJECT

private slots:
    void publicCard_data();
    void publicCard();
    void publicCardFailures_data();
    void publicCardFailures();
    void publicCollection_data();
    void publicCollection();
};

namespace {

// This is the smallest row the public card reader accepts in these tests. It has no updated_at, no
// type, no tags and no sort_order, so each table row that adds nothing checks the fallbacks for
// those keys.
ordered_json cardRow() {
    return ordered_json::parse(R"({"id":"c1","url":"https://example.test/a","title":"Статья",
        "created_at":"2024-05-01T10:00:00Z"})");
}

// The user_id here is an empty text, and publicCollection checks that it reaches the page's
// collection unchanged rather than being refused.
ordered_json collectionRow() {
    return ordered_json::parse(R"({"id":"k1","user_id":"","name":"Чтение",
        "created_at":"2024-05-01T10:00:00Z","updated_at":"2024-05-02T10:00:00Z"})");
}

} // namespace

// Each row merges its extra JSON into cardRow() and then renders one part of the card as text for
// comparison. "ownership" is userId|some-or-none|favourite, and "optional" joins four optional
// texts with "-" standing for an absent one.
void TstPublicCollection::publicCard_data() {
    QTest::addColumn<QByteArray>("extra"); // JSON merged into the minimal row
    QTest::addColumn<QString>("field");    // what to look at
    QTest::addColumn<QString>("expected");

    QTest::addRow("minimal row: link type") << QByteArray("{}") << u"type"_s << u"link"_s;
    QTest::addRow("minimal row: no tags") << QByteArray("{}") << u"tags"_s << u""_s;
    QTest::addRow("minimal row: sort 0") << QByteArray("{}") << u"sort"_s << u"0"_s;
    QTest::addRow("minimal row: no owner, no collection, not favourite")
        << QByteArray("{}") << u"ownership"_s << u"|none|false"_s;
    QTest::addRow("created time is also the update time") << QByteArray("{}") << u"times"_s << u"same"_s;
    QTest::addRow("known type") << QByteArray(R"({"type":"video"})") << u"type"_s << u"video"_s;
    QTest::addRow("unknown type reads as link")
        << QByteArray(R"({"type":"podcast"})") << u"type"_s << u"link"_s;
    QTest::addRow("type of another case reads as link")
        << QByteArray(R"({"type":"Video"})") << u"type"_s << u"link"_s;
    QTest::addRow("type not a text reads as link") << QByteArray(R"({"type":5})") << u"type"_s << u"link"_s;
    QTest::addRow("tags kept in order") << QByteArray(R"({"tags":["b","a"]})") << u"tags"_s << u"b,a"_s;
    QTest::addRow("null tags") << QByteArray(R"({"tags":null})") << u"tags"_s << u""_s;
    // The sort order is cut toward zero and clamped to int, so 3.9 gives 3, -2.5 gives -2 and 1e15
    // gives std::numeric_limits<int>::max().
    QTest::addRow("fractional sort order cut") << QByteArray(R"({"sort_order":3.9})") << u"sort"_s << u"3"_s;
    QTest::addRow("negative fraction cut toward zero")
        << QByteArray(R"({"sort_order":-2.5})") << u"sort"_s << u"-2"_s;
    QTest::addRow("huge sort order kept in range") << QByteArray(R"({"sort_order":1e15})") << u"sort"_s
                                                   << QString::number(std::numeric_limits<int>::max());
    QTest::addRow("optional texts") << QByteArray(
                                           R"({"description":"d","cover_image_url":"https://i.test/c.png",
        "favicon_url":"https://i.test/f.ico","domain":"example.test"})")
                                    << u"optional"_s
                                    << u"d|https://i.test/c.png|https://i.test/f.ico|example.test"_s;
    QTest::addRow("optional texts null")
        << QByteArray(R"({"description":null,"domain":null})") << u"optional"_s << u"-|-|-|-"_s;
    // The row carries an owner and a favourite flag, yet the card still shows an empty userId, no
    // collection and isFavorite false, so the public reader does not take these keys from the row.
    QTest::addRow("extra keys ignored")
        << QByteArray(R"({"user_id":"u9","is_favorite":true,"full_text":"x"})") << u"ownership"_s
        << u"|none|false"_s;
}

void TstPublicCollection::publicCard() {
    QFETCH(QByteArray, extra);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    ordered_json row = cardRow();
    // nlohmann's merge_patch follows JSON Merge Patch, where a null in the patch deletes that key,
    // so the table rows that set a key to null actually test a row without that key.
    row.merge_patch(ordered_json::parse(extra.toStdString()));
    const Card card = publicCardFromJson(row);
    QCOMPARE(card.id, std::string("c1"));
    QCOMPARE(card.title, std::string("Статья"));
    // Turns an absent optional text into "-" so that absence can be told apart from an empty text
    // in the joined string.
    const auto text = [](const std::optional<std::string> &value) {
        return value ? QString::fromStdString(*value) : QStringLiteral("-");
    };
    QString actual;
    if (field == u"type"_s) {
        actual = QString::fromLatin1(toName(card.type));
    } else if (field == u"tags"_s) {
        QStringList tags;
        for (const std::string &tag : card.tags) {
            tags << QString::fromStdString(tag);
        }
        actual = tags.join(u',');
    } else if (field == u"sort"_s) {
        actual = QString::number(card.sortOrder);
    } else if (field == u"ownership"_s) {
        actual = QString::fromStdString(card.userId) + u"|"_s + (card.collectionId ? u"some"_s : u"none"_s) +
                 u"|"_s + (card.isFavorite ? u"true"_s : u"false"_s);
    } else if (field == u"times"_s) {
        // cardRow() has no updated_at, so this passes only when the reader copies created_at into
        // updatedAt and both equal the parsed row time.
        actual = card.createdAt == card.updatedAt && card.createdAt == parseDateTime("2024-05-01T10:00:00Z")
                     ? u"same"_s
                     : u"different"_s;
    } else if (field == u"optional"_s) {
        actual = text(card.description) + u"|"_s + text(card.coverImageUrl) + u"|"_s + text(card.faviconUrl) +
                 u"|"_s + text(card.domain);
    }
    QCOMPARE(actual, expected);
}

// The message column holds a substring of FormatError::what(). Missing or wrongly typed required
// keys name "PublicCard: key '…'", while a bad date, tag list or sort order is only matched by its
// key name.
void TstPublicCollection::publicCardFailures_data() {
    QTest::addColumn<QByteArray>("patch");
    QTest::addColumn<QString>("message");
    QTest::addRow("no id") << QByteArray(R"({"id":null})") << u"PublicCard: key 'id'"_s;
    QTest::addRow("no url") << QByteArray(R"({"url":null})") << u"PublicCard: key 'url'"_s;
    QTest::addRow("title a number") << QByteArray(R"({"title":7})") << u"PublicCard: key 'title'"_s;
    QTest::addRow("no created_at") << QByteArray(R"({"created_at":null})")
                                   << u"PublicCard: key 'created_at'"_s;
    QTest::addRow("created_at not a date") << QByteArray(R"({"created_at":"yesterday"})") << u"created_at"_s;
    QTest::addRow("tags not a list") << QByteArray(R"({"tags":"a,b"})") << u"tags"_s;
    QTest::addRow("sort order a text") << QByteArray(R"({"sort_order":"1"})") << u"sort_order"_s;
}

// Only FormatError is caught here. Any other exception leaves the test slot and is reported by Qt
// Test as a failure, and a row that reads without throwing fails through QFAIL.
void TstPublicCollection::publicCardFailures() {
    QFETCH(QByteArray, patch);
    QFETCH(QString, message);
    ordered_json row = cardRow();
    row.merge_patch(ordered_json::parse(patch.toStdString()));
    try {
        publicCardFromJson(row);
        QFAIL("the row was read");
    } catch (const FormatError &e) {
        // The full what() text is passed as the failure message, so a mismatch shows the whole
        // error.
        QVERIFY2(QString::fromUtf8(e.what()).contains(message), e.what());
    }
}

// A page is a map with "collection" and "bookmarks", built here by pasting the dumped rows into
// text. A cards value of -1 means publicCollectionFromJson must throw FormatError.
void TstPublicCollection::publicCollection_data() {
    QTest::addColumn<QByteArray>("map");
    QTest::addColumn<int>("cards"); // -1: the map is refused

    const QByteArray collection = QByteArray::fromStdString(collectionRow().dump());
    const QByteArray card = QByteArray::fromStdString(cardRow().dump());
    const QByteArray start = "{\"collection\":" + collection;
    QTest::addRow("two cards in order") << start + ",\"bookmarks\":[" + card + "," + card + "]}" << 2;
    QTest::addRow("no cards key") << start + "}" << 0;
    QTest::addRow("null cards") << start + ",\"bookmarks\":null}" << 0;
    QTest::addRow("empty cards") << start + ",\"bookmarks\":[]}" << 0;
    QTest::addRow("collection missing") << QByteArray("{\"bookmarks\":[]}") << -1;
    QTest::addRow("collection a list") << QByteArray("{\"collection\":[],\"bookmarks\":[]}") << -1;
    // This collection map has an id but no name or created_at, which is enough for the whole page
    // to be refused.
    QTest::addRow("collection without name")
        << QByteArray(R"({"collection":{"id":"k1"},"bookmarks":[]})") << -1;
    QTest::addRow("cards a map") << start + ",\"bookmarks\":{}}" << -1;
    // The second card has only an id, so it lacks url, title and created_at. The whole page fails
    // instead of being read with one card.
    QTest::addRow("one bad card refuses the page")
        << start + ",\"bookmarks\":[" + card + ",{\"id\":\"c2\"}]}" << -1;
    QTest::addRow("not a map") << QByteArray("[1,2]") << -1;
}

// When the map reads but cards is -1, QVERIFY2 fails at once. The name and the empty userId are
// only checked on pages that read successfully.
void TstPublicCollection::publicCollection() {
    QFETCH(QByteArray, map);
    QFETCH(int, cards);
    try {
        const PublicCollection page = publicCollectionFromJson(ordered_json::parse(map.toStdString()));
        QVERIFY2(cards >= 0, "a malformed map was read");
        // The card count must equal the number of cards in the map; "two cards in order" uses the
        // same card twice, so only the count is compared.
        QCOMPARE(static_cast<int>(page.cards.size()), cards);
        QCOMPARE(page.collection.name, std::string("Чтение"));
        QCOMPARE(page.collection.userId, std::string());
    } catch (const FormatError &e) {
        QVERIFY2(cards < 0, e.what());
    }
}

// Expands to a main() that creates a QCoreApplication instead of a GUI application and runs every
// slot of TstPublicCollection.
QTEST_GUILESS_MAIN(TstPublicCollection)
#include "tst_public_collection.moc"
