/*
 * Checks how the card model turns JSON rows into Card values and back, along with its copy and
 * title helpers. Most row tests start from minimalRow and add or drop keys with patchedRow. They
 * then read the row with cardFromJson and either compare chosen keys of cardToJson's output or
 * expect a FormatError whose text contains a fragment. fullCard gives a value with every field
 * set, used for the exact-text checks of cardToJson and cardToWriteJson, for round trips and for
 * the copy helpers. A ZoneGuard built from kMoscow is held from initTestCase to cleanupTestCase,
 * so every test function runs with it in place.
 */
#include "json_rows.h"
#include "models/card.h"
#include "models/format_error.h"
#include "zone_guard.h"

#include <QTest>
#include <cmath>
#include <limits>
#include <optional>

using nlohmann::ordered_json;
using tavrin::BookmarkType;
using tavrin::Card;
using tavrin::CardChanges;
using tavrin::DateTime;
using namespace Qt::StringLiterals;

namespace {

// A minimal row as a list query returns it: only the required keys.
ordered_json minimalRow() {
    // Both stamps carry an explicit +00:00 offset and updated_at a half-second fraction, so the
    // defaults row can check that they come back as UTC texts, with 0.5 s written as .500Z and a
    // whole second as .000Z.
    return ordered_json::parse(R"({"id": "c1", "user_id": "u1", "url": "https://example.com/a", "title": "A",
        "created_at": "2024-05-01T10:00:00+00:00", "updated_at": "2024-05-02T11:00:00.5+00:00"})");
}

// Every field is set, with values chosen to show edge cases in the exact-output tests: unsorted
// duplicate tags to prove order and duplicates survive, a negative sort order, Cyrillic text, and
// date-times mixing Z and zone-less forms. Their fractions are six digits (.123456), none, and a
// sub-millisecond .000250. fullMap then shows that Z is written only for UTC values and that six
// fraction digits appear only when the microseconds are not a whole millisecond.
Card fullCard() {
    Card card;
    card.id = "c1";
    card.userId = "u1";
    card.collectionId = "col1";
    card.url = "https://www.example.com/a";
    card.title = "Статья";
    card.description = "Описание";
    card.excerpt = "Excerpt";
    card.coverImageUrl = "https://example.com/c.png";
    card.faviconUrl = "https://example.com/f.ico";
    card.type = BookmarkType::article;
    card.tags = {"b", "a", "b"};
    card.isFavorite = true;
    card.sortOrder = -3;
    card.domain = "www.example.com";
    card.createdAt = tavrin::parseDateTime("2024-05-01T10:00:00.123456Z");
    card.updatedAt = tavrin::parseDateTime("2024-05-02T10:00:00");
    card.deletedAt = tavrin::parseDateTime("2024-05-03T10:00:00Z");
    card.fullText = "text";
    card.cachedHtml = "<p>text</p>";
    card.cachedAt = tavrin::parseDateTime("2024-05-04T10:00:00.000250");
    card.lastCheckedAt = tavrin::parseDateTime("2024-05-05T10:00:00");
    card.httpStatus = 404;
    card.filePath = "u1/x.pdf";
    card.fileName = "x.pdf";
    card.fileSize = 1536;
    card.fileMime = "application/pdf";
    card.remindAt = tavrin::parseDateTime("2024-06-01T09:07:00");
    return card;
}

} // namespace

// Qt Test runs each private slot as a test function; a slot with a matching _data slot runs once
// per row that slot adds, and QFETCH reads that row's columns by name.
class TestCard : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void readRow_data();
    void readRow();
    void badRow_data();
    void badRow();
    void unrepresentableFileSize_data();
    void unrepresentableFileSize();
    void fullMap();
    void writeMap();
    void roundTrip_data();
    void roundTrip();
    void copyWith();
    void copyWithoutReminder();
    void placeholderTitle_data();
    void placeholderTitle();
    void typeNames();

private:
    // Held in an optional so the guard can be built in initTestCase and destroyed in
    // cleanupTestCase, bracketing all test functions, instead of living and dying with the test
    // object.
    std::optional<ZoneGuard> m_zone;
};

void TestCard::initTestCase() {
    m_zone.emplace(kMoscow);
}

void TestCard::cleanupTestCase() {
    m_zone.reset();
}

// Each row patches the minimal row; `expected` lists keys of the full map the card must show.
void TestCard::readRow_data() {
    QTest::addColumn<QByteArray>("patch");
    QTest::addColumn<QByteArray>("expected");

    // An empty patch reads the minimal row unchanged, so this row lists what reading fills in for
    // absent optional keys: null, link, an empty tag list, false and 0.
    QTest::newRow("defaults") << QByteArray()
                              << QByteArray(
                                     R"({"collection_id":null,"type":"link","tags":[],"is_favorite":false,
                                    "sort_order":0,"file_size":null,"deleted_at":null,"remind_at":null,
                                    "created_at":"2024-05-01T10:00:00.000Z",
                                    "updated_at":"2024-05-02T11:00:00.500Z"})");
    QTest::newRow("type note") << QByteArray(R"({"type":"note"})") << QByteArray(R"({"type":"note"})");
    QTest::newRow("type video") << QByteArray(R"({"type":"video"})") << QByteArray(R"({"type":"video"})");
    // An unknown name, a different letter case, null and a non-string all fall back to link
    // instead of failing the read.
    QTest::newRow("type website") << QByteArray(R"({"type":"website"})") << QByteArray(R"({"type":"link"})");
    QTest::newRow("type Link (case)") << QByteArray(R"({"type":"Link"})") << QByteArray(R"({"type":"link"})");
    QTest::newRow("type null") << QByteArray(R"({"type":null})") << QByteArray(R"({"type":"link"})");
    QTest::newRow("type a number") << QByteArray(R"({"type":3})") << QByteArray(R"({"type":"link"})");
    QTest::newRow("tags null") << QByteArray(R"({"tags":null})") << QByteArray(R"({"tags":[]})");
    QTest::newRow("duplicate tags kept")
        << QByteArray(R"({"tags":["x","y","x"]})") << QByteArray(R"({"tags":["x","y","x"]})");
    QTest::newRow("is_favorite and sort_order null")
        << QByteArray(R"({"is_favorite":null,"sort_order":null})")
        << QByteArray(R"({"is_favorite":false,"sort_order":0})");
    // A fractional size is truncated toward zero: 1536.9 reads as 1536 and -2.7 as -2, not -3 as
    // flooring would give.
    QTest::newRow("file_size fraction cut")
        << QByteArray(R"({"file_size":1536.9})") << QByteArray(R"({"file_size":1536})");
    QTest::newRow("file_size negative fraction cut toward zero")
        << QByteArray(R"({"file_size":-2.7})") << QByteArray(R"({"file_size":-2})");
    // 5000000000 is above 2^32, so it only reads back intact if the size is held in a wider type.
    QTest::newRow("file_size beyond 32 bits")
        << QByteArray(R"({"file_size":5000000000})") << QByteArray(R"({"file_size":5000000000})");
    // cached_at uses a space separator and no offset, so it comes back as a local text with T and
    // no Z, while deleted_at, given with Z, stays a UTC text.
    QTest::newRow("optional date-times") << QByteArray(R"({"deleted_at":"2024-05-03T10:00:00Z",
                                                "cached_at":"2024-05-04 10:00:00","remind_at":null})")
                                         << QByteArray(R"({"deleted_at":"2024-05-03T10:00:00.000Z",
                                                "cached_at":"2024-05-04T10:00:00.000","remind_at":null})");
    QTest::newRow("http_status") << QByteArray(R"({"http_status":0})") << QByteArray(R"({"http_status":0})");
    // A note may have an empty url and title; those keys only need to be strings.
    QTest::newRow("note with empty url and title")
        << QByteArray(R"({"url":"","title":"","description":"текст","type":"note"})")
        << QByteArray(R"({"url":"","title":"","description":"текст","type":"note"})");
    // Only id is compared, so this row checks that unknown keys of any JSON type do not make the
    // read fail.
    QTest::newRow("extra keys ignored")
        << QByteArray(R"({"source":"telegram","source_id":null,"x":[1]})") << QByteArray(R"({"id":"c1"})");
}

// Reads the patched row, writes it back with cardToJson and compares only the keys listed in
// expected. Values are compared as dumped text, so 1536 and 1536.0 would differ, and keys that are
// not listed go unchecked.
void TestCard::readRow() {
    QFETCH(QByteArray, patch);
    QFETCH(QByteArray, expected);

    const ordered_json map = tavrin::cardToJson(tavrin::cardFromJson(patchedRow(minimalRow(), patch)));
    const ordered_json expectedKeys = ordered_json::parse(expected.toStdString());
    for (const auto &[key, value] : expectedKeys.items()) {
        QVERIFY2(map.contains(key), key.c_str());
        QCOMPARE(dumped(map.at(key)), dumped(value));
    }
}

// Each row breaks one key, either by patching it or by removing it, and message is a fragment the
// FormatError text must contain. The first rows give whole messages to fix the form "Card: key '…'
// must be a string (found: …)", with nothing, number or null as the found kind.
void TestCard::badRow_data() {
    QTest::addColumn<QByteArray>("patch");
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<QString>("message");

    QTest::newRow("id missing") << QByteArray() << QStringList{u"id"_s}
                                << u"Card: key 'id' must be a string (found: nothing)"_s;
    QTest::newRow("id a number") << QByteArray(R"({"id":7})") << QStringList{}
                                 << u"Card: key 'id' must be a string (found: number)"_s;
    QTest::newRow("user_id null") << QByteArray(R"({"user_id":null})") << QStringList{}
                                  << u"Card: key 'user_id' must be a string (found: null)"_s;
    QTest::newRow("url missing") << QByteArray() << QStringList{u"url"_s} << u"key 'url'"_s;
    QTest::newRow("title an object") << QByteArray(R"({"title":{}})") << QStringList{} << u"key 'title'"_s;
    QTest::newRow("created_at missing")
        << QByteArray() << QStringList{u"created_at"_s} << u"key 'created_at'"_s;
    // A string that is not a date-time gets its own wording, and an epoch number is refused
    // instead of being taken as seconds.
    QTest::newRow("updated_at unreadable") << QByteArray(R"({"updated_at":"вчера"})") << QStringList{}
                                           << u"key 'updated_at' must be a date-time text"_s;
    QTest::newRow("updated_at a number")
        << QByteArray(R"({"updated_at":1714557600})") << QStringList{} << u"key 'updated_at'"_s;
    QTest::newRow("remind_at unreadable")
        << QByteArray(R"({"remind_at":"2024-13-01T00:00:00"})") << QStringList{} << u"key 'remind_at'"_s;
    QTest::newRow("description a number")
        << QByteArray(R"({"description":5})") << QStringList{} << u"key 'description'"_s;
    QTest::newRow("file_size a text")
        << QByteArray(R"({"file_size":"12"})") << QStringList{} << u"key 'file_size'"_s;
    // Unlike a fraction such as 1536.9, which is truncated, 1e30 and the largest unsigned 64-bit
    // value lie outside the signed 64-bit range and are rejected.
    QTest::newRow("file_size 1e30") << QByteArray(R"({"file_size":1e30})") << QStringList{}
                                    << u"key 'file_size'"_s;
    QTest::newRow("file_size beyond 64 bits")
        << QByteArray(R"({"file_size":18446744073709551615})") << QStringList{} << u"key 'file_size'"_s;
    // sort_order is not truncated the way file_size is: 1.5 is an error, and 4294967296 (2^32) is
    // out of its range.
    QTest::newRow("sort_order a fraction")
        << QByteArray(R"({"sort_order":1.5})") << QStringList{} << u"key 'sort_order'"_s;
    QTest::newRow("sort_order beyond 32 bits")
        << QByteArray(R"({"sort_order":4294967296})") << QStringList{} << u"key 'sort_order'"_s;
    QTest::newRow("http_status a text")
        << QByteArray(R"({"http_status":"200"})") << QStringList{} << u"key 'http_status'"_s;
    QTest::newRow("is_favorite a text")
        << QByteArray(R"({"is_favorite":"true"})") << QStringList{} << u"key 'is_favorite'"_s;
    QTest::newRow("tags a text") << QByteArray(R"({"tags":"a,b"})") << QStringList{} << u"key 'tags'"_s;
    // The message gives the index of the bad element counting from zero, so in ["a",1] the number
    // is element 1.
    QTest::newRow("tags with a number") << QByteArray(R"({"tags":["a",1]})") << QStringList{}
                                        << u"key 'tags' must be a list of strings (element 1 is number)"_s;
}

// QFAIL is reached only if cardFromJson returns. An exception other than FormatError is not caught
// here and fails the test too. The message is matched with contains, so a row may give only a
// fragment.
void TestCard::badRow() {
    QFETCH(QByteArray, patch);
    QFETCH(QStringList, removed);
    QFETCH(QString, message);

    try {
        tavrin::cardFromJson(patchedRow(minimalRow(), patch, removed));
        QFAIL("the row was read");
    } catch (const tavrin::FormatError &error) {
        QVERIFY2(QString::fromUtf8(error.what()).contains(message), error.what());
    }
}

// Values a JSON parser never yields but a row built in code may hold.
void TestCard::unrepresentableFileSize_data() {
    QTest::addColumn<double>("size");

    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity();
    // 2^63 is one past the largest signed 64-bit value and -1e19 is below the smallest, so neither
    // fits, and neither do NaN or the infinities.
    QTest::newRow("2^63") << std::ldexp(1.0, 63);
    QTest::newRow("-1e19") << -1e19;
}

// The row is built in code because NaN and infinities cannot be written in JSON text, and
// assigning a double stores a floating-point number, as a parsed fraction would.
void TestCard::unrepresentableFileSize() {
    QFETCH(double, size);
    ordered_json row = minimalRow();
    row["file_size"] = size;
    QVERIFY_THROWS_EXCEPTION(tavrin::FormatError, tavrin::cardFromJson(row));
}

// Compares exact dumped text, and ordered_json keeps insertion order, so this pins both the values
// and the order of keys that cardToJson writes.
void TestCard::fullMap() {
    QCOMPARE(dumped(tavrin::cardToJson(fullCard())),
             QByteArray(
                 R"({"id":"c1","user_id":"u1","collection_id":"col1","url":"https://www.example.com/a",)"
                 R"("title":"Статья","description":"Описание","excerpt":"Excerpt",)"
                 R"("cover_image_url":"https://example.com/c.png","favicon_url":"https://example.com/f.ico",)"
                 R"("type":"article","tags":["b","a","b"],"is_favorite":true,"sort_order":-3,)"
                 R"("domain":"www.example.com","created_at":"2024-05-01T10:00:00.123456Z",)"
                 R"("updated_at":"2024-05-02T10:00:00.000","deleted_at":"2024-05-03T10:00:00.000Z",)"
                 R"("full_text":"text","cached_html":"<p>text</p>","cached_at":"2024-05-04T10:00:00.000250",)"
                 R"("last_checked_at":"2024-05-05T10:00:00.000","http_status":404,"file_path":"u1/x.pdf",)"
                 R"("file_name":"x.pdf","file_size":1536,"file_mime":"application/pdf",)"
                 R"("remind_at":"2024-06-01T09:07:00.000"})"));

    // Reading the minimal row and writing it back shows that every optional key is written out as
    // null instead of being left out.
    const Card bare = tavrin::cardFromJson(minimalRow());
    QCOMPARE(dumped(tavrin::cardToJson(bare)),
             QByteArray(
                 R"({"id":"c1","user_id":"u1","collection_id":null,"url":"https://example.com/a",)"
                 R"("title":"A","description":null,"excerpt":null,"cover_image_url":null,)"
                 R"("favicon_url":null,"type":"link","tags":[],"is_favorite":false,"sort_order":0,)"
                 R"("domain":null,"created_at":"2024-05-01T10:00:00.000Z",)"
                 R"("updated_at":"2024-05-02T11:00:00.500Z","deleted_at":null,"full_text":null,)"
                 R"("cached_html":null,"cached_at":null,"last_checked_at":null,"http_status":null,)"
                 R"("file_path":null,"file_name":null,"file_size":null,"file_mime":null,"remind_at":null})"));
}

// The write map leaves out id, user_id, domain, every date-time, the cache fields, http_status and
// last_checked_at, and keeps the fields a client sets.
void TestCard::writeMap() {
    QCOMPARE(
        dumped(tavrin::cardToWriteJson(fullCard())),
        QByteArray(
            R"({"collection_id":"col1","url":"https://www.example.com/a","title":"Статья",)"
            R"("description":"Описание","excerpt":"Excerpt","cover_image_url":"https://example.com/c.png",)"
            R"("favicon_url":"https://example.com/f.ico","type":"article","tags":["b","a","b"],)"
            R"("is_favorite":true,"sort_order":-3,"file_path":"u1/x.pdf","file_name":"x.pdf",)"
            R"("file_size":1536,"file_mime":"application/pdf"})"));

    // Nones go out as null so that an update clears the columns, a moved-out card included.
    QCOMPARE(
        dumped(tavrin::cardToWriteJson(tavrin::cardFromJson(minimalRow()))),
        QByteArray(R"({"collection_id":null,"url":"https://example.com/a","title":"A","description":null,)"
                   R"("excerpt":null,"cover_image_url":null,"favicon_url":null,"type":"link","tags":[],)"
                   R"("is_favorite":false,"sort_order":0,"file_path":null,"file_name":null,"file_size":null,)"
                   R"("file_mime":null})"));
}

// The variant selects how roundTrip builds its card: 0 keeps fullCard, 1 reads the minimal row, 2
// builds a note starting from a default Card.
void TestCard::roundTrip_data() {
    QTest::addColumn<int>("variant");
    QTest::newRow("every field set") << 0;
    QTest::newRow("only required fields") << 1;
    QTest::newRow("unsaved note") << 2;
}

// Equality must hold both for the JSON value and after dumping and reparsing it, so reading must
// accept everything writing produces, including zone-less local date-times and sub-millisecond
// fractions.
void TestCard::roundTrip() {
    QFETCH(int, variant);
    Card card = fullCard();
    if (variant == 1) {
        card = tavrin::cardFromJson(minimalRow());
    } else if (variant == 2) {
        // Apart from type, description and the two stamps, the note keeps Card's defaults, and
        // these must also read back equal.
        card = Card{};
        card.type = BookmarkType::note;
        card.description = "";
        card.createdAt = DateTime::nowLocal();
        card.updatedAt = card.createdAt;
    }
    const ordered_json map = tavrin::cardToJson(card);
    QCOMPARE(tavrin::cardFromJson(map), card);
    // Through text as well, as the export writes it.
    QCOMPARE(tavrin::cardFromJson(ordered_json::parse(map.dump())), card);
}

// An empty CardChanges copies the card unchanged, and giving a field std::nullopt also leaves it
// as it was instead of clearing it.
void TestCard::copyWith() {
    const Card card = fullCard();
    QCOMPARE(tavrin::copyCardWith(card, {}), card);
    QCOMPARE(tavrin::copyCardWith(card, {.collectionId = std::nullopt}).collectionId, card.collectionId);

    const DateTime later = tavrin::parseDateTime("2025-01-01T00:00:00");
    // Empty strings, an empty tag list and false count as values to set, so title, fullText and
    // cachedHtml become empty and isFavorite false. Fields not named here, such as id, excerpt,
    // sortOrder and the file fields, must keep fullCard's values.
    const CardChanges changes{.collectionId = "col2",
                              .url = "https://other.org",
                              .title = "",
                              .description = "d",
                              .coverImageUrl = "c",
                              .faviconUrl = "f",
                              .type = BookmarkType::note,
                              .tags = std::vector<std::string>{},
                              .isFavorite = false,
                              .domain = "other.org",
                              .updatedAt = later,
                              .fullText = "",
                              .cachedHtml = "",
                              .cachedAt = later,
                              .remindAt = later};
    Card expected = card;
    expected.collectionId = "col2";
    expected.url = "https://other.org";
    expected.title = "";
    expected.description = "d";
    expected.coverImageUrl = "c";
    expected.faviconUrl = "f";
    expected.type = BookmarkType::note;
    expected.tags = {};
    expected.isFavorite = false;
    expected.domain = "other.org";
    expected.updatedAt = later;
    expected.fullText = "";
    expected.cachedHtml = "";
    expected.cachedAt = later;
    expected.remindAt = later;
    QCOMPARE(tavrin::copyCardWith(card, changes), expected);
}

// With an explicit time, only remindAt is cleared and updatedAt is set to that time. Without one,
// updatedAt must be a local value that is not before a now read just before the call.
void TestCard::copyWithoutReminder() {
    const Card card = fullCard();
    const DateTime now = tavrin::parseDateTime("2025-01-01T12:00:00");
    Card expected = card;
    expected.remindAt.reset();
    expected.updatedAt = now;
    QCOMPARE(tavrin::copyCardWithoutReminder(card, now), expected);

    const DateTime before = DateTime::nowUtc();
    const Card cleared = tavrin::copyCardWithoutReminder(card);
    QCOMPARE(cleared.remindAt, std::nullopt);
    QVERIFY(!cleared.updatedAt.isUtc());
    QVERIFY(!cleared.updatedAt.isBefore(before));
}

void TestCard::placeholderTitle_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<bool>("hasDomain");
    QTest::addColumn<bool>("expected");

    const QString d = u"www.example.com"_s;
    QTest::newRow("blank") << u"  "_s << d << true << true;
    QTest::newRow("empty") << u""_s << QString() << false << true;
    // U+00A0 is a no-break space and U+3000 an ideographic space, so trimming must treat Unicode
    // white space as blank, not only ASCII.
    QTest::newRow("Unicode blanks") << QString::fromUtf8("\u00A0\t\u3000\n") << d << true << true;
    QTest::newRow("equal to the URL") << u"https://www.example.com/a"_s << d << true << true;
    QTest::newRow("URL with spaces around") << u" https://www.example.com/a\n"_s << d << true << true;
    QTest::newRow("domain without leading www.") << u"example.com"_s << d << true << true;
    QTest::newRow("whole domain that has no www.") << u"example.com"_s << u"example.com"_s << true << true;
    QTest::newRow("whole domain with www.") << u"www.example.com"_s << d << true << false;
    QTest::newRow("www. inside the domain stays")
        << u"shop.example.com"_s << u"shop.www.example.com"_s << true << false;
    QTest::newRow("domain with www. inside, equal")
        << u"shop.www.example.com"_s << u"shop.www.example.com"_s << true << true;
    QTest::newRow("case differs") << u"Example.com"_s << u"example.com"_s << true << false;
    QTest::newRow("domain is only www.") << u"www."_s << u"www."_s << true << false;
    QTest::newRow("no domain, a real title") << QString::fromUtf8("Статья") << QString() << false << false;
    QTest::newRow("real title") << QString::fromUtf8("Статья") << d << true << false;
}

// hasDomain separates an unset domain from an empty one: when it is false, the card's domain keeps
// Card's default.
void TestCard::placeholderTitle() {
    QFETCH(QString, title);
    QFETCH(QString, domain);
    QFETCH(bool, hasDomain);
    QFETCH(bool, expected);

    Card card;
    card.url = "https://www.example.com/a";
    card.title = title.toStdString();
    if (hasDomain) {
        card.domain = domain.toStdString();
    }
    QCOMPARE(tavrin::hasPlaceholderTitle(card), expected);
}

// toText gives the enum-qualified form, while toName gives the bare name that bookmarkTypeByName
// reads back. Every member of kAllBookmarkTypes must survive that round trip, and the lookup is
// case-sensitive, so "Note" finds nothing.
void TestCard::typeNames() {
    QCOMPARE(QByteArray::fromStdString(tavrin::toText(BookmarkType::note)), QByteArray("BookmarkType.note"));
    for (const BookmarkType type : tavrin::kAllBookmarkTypes) {
        QCOMPARE(tavrin::bookmarkTypeByName(tavrin::toName(type)), type);
    }
    QCOMPARE(tavrin::bookmarkTypeByName("Note"), std::nullopt);
}

QTEST_GUILESS_MAIN(TestCard)
#include "tst_card.moc"
