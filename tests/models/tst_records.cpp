/*
 * Checks the JSON readers and writers of the record models: collections, notes, attachments,
 * highlights, auto-tag rules with their conditions, and the sharing records, along with the text
 * and name lookups of their enums. Most read tests start from a minimal valid row builder, change
 * it with patchedRow, and compare the result with a record built by hand. The readers() table
 * pairs each reader with its base row, so badRow can feed malformed rows to every reader in the
 * same way. The writer tests compare dumped JSON byte for byte, which fixes both the key order and
 * the timestamp format. initTestCase holds a ZoneGuard built from kMoscow for the whole run, and
 * cleanupTestCase drops it.
 */
#include "json_rows.h"
#include "models/attachment.h"
#include "models/auto_tag_rule.h"
#include "models/bookmark_type.h"
#include "models/collection.h"
#include "models/format_error.h"
#include "models/highlight.h"
#include "models/note.h"
#include "models/sharing.h"
#include "zone_guard.h"

#include <QTest>
#include <functional>
#include <map>
#include <optional>

using nlohmann::ordered_json;
using namespace tavrin;
using namespace Qt::StringLiterals;

// These declarations let QTest::addColumn and QFETCH store these record types as test data
// columns. Without them the _data slots that use them would not compile.
Q_DECLARE_METATYPE(tavrin::Collection)
Q_DECLARE_METATYPE(tavrin::Attachment)
Q_DECLARE_METATYPE(tavrin::Highlight)
Q_DECLARE_METATYPE(tavrin::AutoTagRule)
Q_DECLARE_METATYPE(tavrin::Collaborator)
Q_DECLARE_METATYPE(tavrin::CollectionMembership)
Q_DECLARE_METATYPE(tavrin::InviteInfo)

namespace {

// These match the created_at and updated_at texts of the rows below. The half second in kUpdated
// checks that fractions survive, and the writers emit it as ".500Z".
const DateTime kCreated = parseDateTime("2024-05-01T10:00:00Z");
const DateTime kUpdated = parseDateTime("2024-05-02T10:00:00.5Z");

ordered_json collectionRow() {
    return ordered_json::parse(R"({"id":"k1","user_id":"u1","name":"Работа",
        "created_at":"2024-05-01T10:00:00Z","updated_at":"2024-05-02T10:00:00.5Z"})");
}

// This is the record collectionFromJson should build from collectionRow() with no patch. Every
// field not set here stays at its default, which collectionMaps shows as icon "folder", color
// "#6366f1", sort order 0 and not public.
Collection baseCollection() {
    Collection c;
    c.id = "k1";
    c.userId = "u1";
    c.name = "Работа";
    c.createdAt = kCreated;
    c.updatedAt = kUpdated;
    return c;
}

ordered_json noteRow() {
    return ordered_json::parse(R"({"id":"n1","bookmark_id":"c1","user_id":"u1","content":"мысль",
        "created_at":"2024-05-01T10:00:00Z","updated_at":"2024-05-02T10:00:00.5Z"})");
}

// The row has no size or mime, so readAttachment's "absent" case expects both to be std::nullopt.
ordered_json attachmentRow() {
    return ordered_json::parse(R"({"id":"a1","bookmark_id":"c1","user_id":"u1","path":"u1/x.pdf",
        "name":"Отчёт.PDF","created_at":"2024-05-01T10:00:00Z"})");
}

ordered_json highlightRow() {
    return ordered_json::parse(R"({"id":"h1","bookmark_id":"c1","user_id":"u1","text":"passage",
        "created_at":"2024-05-01T10:00:00Z"})");
}

ordered_json ruleRow() {
    return ordered_json::parse(R"({"id":"r1","user_id":"u1","name":"GitHub",
        "created_at":"2024-05-01T10:00:00Z","updated_at":"2024-05-02T10:00:00.5Z"})");
}

// This is the record autoTagRuleFromJson should build from ruleRow(). The defaults left here are
// enabled, match_all, sort order 0, no conditions and no tags, as ruleMaps' output shows.
AutoTagRule baseRule() {
    AutoTagRule r;
    r.id = "r1";
    r.userId = "u1";
    r.name = "GitHub";
    r.createdAt = kCreated;
    r.updatedAt = kUpdated;
    return r;
}

// The row has only the two keys the collaborator reader requires. Role and created_at are left for
// readSharing and badRow to patch in.
ordered_json collaboratorRow() {
    return ordered_json::parse(R"({"user_id":"u2","email":"b@example.com"})");
}

ordered_json membershipRow() {
    return ordered_json::parse(R"({"collection_id":"k1","name":"Общая","owner_email":"a@example.com",
        "joined_at":"2024-05-01T10:00:00+03:00"})");
}

// collection_id alone is enough for an invite, and readSharing's "status null" row shows which
// defaults fill in the rest.
ordered_json inviteRow() {
    return ordered_json::parse(R"({"collection_id":"k1"})");
}

using Reader = std::function<void(const ordered_json &)>;

// Built once as a function-local static. Each name maps to a reader that discards its result and
// to a builder for that reader's base row. The condition entry uses an empty object as its base
// row, since readRule shows that {} reads as url, contains, "".
const std::map<QString, std::pair<Reader, ordered_json (*)()>> &readers() {
    static const std::map<QString, std::pair<Reader, ordered_json (*)()>> table{
        {u"collection"_s, {[](const ordered_json &row) { collectionFromJson(row); }, collectionRow}},
        {u"note"_s, {[](const ordered_json &row) { noteFromJson(row); }, noteRow}},
        {u"attachment"_s, {[](const ordered_json &row) { attachmentFromJson(row); }, attachmentRow}},
        {u"highlight"_s, {[](const ordered_json &row) { highlightFromJson(row); }, highlightRow}},
        {u"rule"_s, {[](const ordered_json &row) { autoTagRuleFromJson(row); }, ruleRow}},
        {u"condition"_s,
         {[](const ordered_json &row) { ruleConditionFromJson(row); },
          [] { return ordered_json::object(); }}},
        {u"collaborator"_s, {[](const ordered_json &row) { collaboratorFromJson(row); }, collaboratorRow}},
        {u"membership"_s,
         {[](const ordered_json &row) { collectionMembershipFromJson(row); }, membershipRow}},
        {u"invite"_s, {[](const ordered_json &row) { inviteInfoFromJson(row); }, inviteRow}},
    };
    return table;
}

} // namespace

// Most read tests pair a _data slot with a slot that reads a patched row and compares it with the
// whole expected record. The map and copy tests build their records directly.
class TestRecords : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void readCollection_data();
    void readCollection();
    void collectionMaps();
    void copyCollection();
    void noteMaps();
    void readAttachment_data();
    void readAttachment();
    void readHighlight_data();
    void readHighlight();
    void readRule_data();
    void readRule();
    void ruleMaps();
    void readSharing_data();
    void readSharing();
    void badRow_data();
    void badRow();
    void enumTexts_data();
    void enumTexts();

private:
    // Held in an optional so the guard is created in initTestCase and destroyed in
    // cleanupTestCase, rather than living for the whole lifetime of the test object.
    std::optional<ZoneGuard> m_zone;
};

void TestRecords::initTestCase() {
    m_zone.emplace(kMoscow);
}

void TestRecords::cleanupTestCase() {
    m_zone.reset();
}

// Each row patches collectionRow(). Null icon, color and view_mode fall back to the same defaults
// as absent keys, and "Grid" does not match a view mode because the lookups are exact, so it also
// falls back.
void TestRecords::readCollection_data() {
    QTest::addColumn<QByteArray>("patch");
    QTest::addColumn<Collection>("expected");

    const Collection base = baseCollection();
    QTest::newRow("defaults") << QByteArray() << base;
    QTest::newRow("icon and color null")
        << QByteArray(R"({"icon":null,"color":null,"view_mode":null})") << base;
    QTest::newRow("view_mode Grid (case)") << QByteArray(R"({"view_mode":"Grid"})") << base;
    Collection full = base;
    full.parentId = "k0";
    // An empty description is kept as a set value, distinct from an absent one.
    full.description = "";
    full.icon = "star";
    full.color = "#ff0000";
    full.sortOrder = 2;
    full.isPublic = true;
    full.publicSlug = "abc";
    full.viewMode = ViewMode::masonry;
    QTest::newRow("every key") << QByteArray(R"({"parent_id":"k0","description":"","icon":"star",
        "color":"#ff0000","sort_order":2,"is_public":true,"public_slug":"abc","view_mode":"masonry"})")
                               << full;
}

void TestRecords::readCollection() {
    QFETCH(QByteArray, patch);
    QFETCH(Collection, expected);
    QCOMPARE(collectionFromJson(patchedRow(collectionRow(), patch)), expected);
}

// collectionToJson writes every field, including parent_id as null and both timestamps in UTC with
// milliseconds. collectionToWriteJson leaves out id, user_id, public_slug and the timestamps.
void TestRecords::collectionMaps() {
    Collection c = baseCollection();
    c.description = "d";
    c.viewMode = ViewMode::grid;
    c.publicSlug = "s";
    QCOMPARE(
        dumped(collectionToJson(c)),
        QByteArray(R"({"id":"k1","user_id":"u1","parent_id":null,"name":"Работа","description":"d",)"
                   R"("icon":"folder","color":"#6366f1","sort_order":0,"is_public":false,"public_slug":"s",)"
                   R"("view_mode":"grid","created_at":"2024-05-01T10:00:00.000Z",)"
                   R"("updated_at":"2024-05-02T10:00:00.500Z"})"));
    // A parent of none moves the collection to the top level on update.
    QCOMPARE(dumped(collectionToWriteJson(c)),
             QByteArray(R"({"parent_id":null,"name":"Работа","description":"d","icon":"folder",)"
                        R"("color":"#6366f1","sort_order":0,"is_public":false,"view_mode":"grid"})"));
    // Reading back the full map must give the same record, so the writer and the reader agree on
    // every field.
    QCOMPARE(collectionFromJson(collectionToJson(c)), c);
}

// Options left empty keep the collection as it is. A parentId of std::nullopt counts as not given,
// so the parent stays "k0" and cannot be cleared this way.
void TestRecords::copyCollection() {
    Collection c = baseCollection();
    c.parentId = "k0";
    QCOMPARE(copyCollectionWith(c, {}), c);
    QCOMPARE(copyCollectionWith(c, {.parentId = std::nullopt}).parentId, std::optional<std::string>("k0"));

    const DateTime later = parseDateTime("2025-01-01T00:00:00");
    Collection expected = c;
    expected.parentId = "k2";
    expected.name = "N";
    expected.description = "D";
    expected.icon = "code";
    expected.color = "#000000";
    expected.isPublic = true;
    expected.publicSlug = "slug";
    expected.updatedAt = later;
    QCOMPARE(copyCollectionWith(c, {.parentId = "k2",
                                    .name = "N",
                                    .description = "D",
                                    .icon = "code",
                                    .color = "#000000",
                                    .isPublic = true,
                                    .publicSlug = "slug",
                                    .updatedAt = later}),
             expected);
}

// noteToJson writes highlight_color as null when it is absent. noteToInsertJson drops id and both
// timestamps, and copyNoteWithContent changes only the content and updatedAt.
void TestRecords::noteMaps() {
    const Note note =
        noteFromJson(patchedRow(noteRow(), R"({"highlight_text":"цитата","highlight_color":null})"));
    QCOMPARE(note.highlightText, std::optional<std::string>("цитата"));
    QCOMPARE(
        dumped(noteToJson(note)),
        QByteArray(
            R"({"id":"n1","bookmark_id":"c1","user_id":"u1","content":"мысль",)"
            R"("highlight_text":"цитата","highlight_color":null,"created_at":"2024-05-01T10:00:00.000Z",)"
            R"("updated_at":"2024-05-02T10:00:00.500Z"})"));
    QCOMPARE(dumped(noteToInsertJson(note)),
             QByteArray(R"({"bookmark_id":"c1","user_id":"u1","content":"мысль","highlight_text":"цитата",)"
                        R"("highlight_color":null})"));
    QCOMPARE(noteFromJson(noteToJson(note)), note);

    const DateTime now = parseDateTime("2025-01-01T12:00:00");
    Note expected = note;
    expected.content = "новое";
    expected.updatedAt = now;
    QCOMPARE(copyNoteWithContent(note, "новое", now), expected);
}

void TestRecords::readAttachment_data() {
    QTest::addColumn<QByteArray>("patch");
    QTest::addColumn<Attachment>("expected");

    // This base record uses the values of attachmentRow() with no size and no mime.
    const Attachment base{"a1", "c1", "u1/x.pdf", "Отчёт.PDF", std::nullopt, std::nullopt};
    QTest::newRow("size and mime absent") << QByteArray() << base;
    QTest::newRow("size null") << QByteArray(R"({"size":null})") << base;
    Attachment sized = base;
    sized.size = 2048;
    // A fractional size is cut to an integer, so 2048.0 and 2048.99 both read as 2048. A size too
    // large for the field, such as 1e300, is refused in badRow instead.
    QTest::newRow("size 2048.0") << QByteArray(R"({"size":2048.0})") << sized;
    QTest::newRow("size 2048.99") << QByteArray(R"({"size":2048.99})") << sized;
    sized.mime = "application/pdf";
    QTest::newRow("size integer, mime") << QByteArray(R"({"size":2048,"mime":"application/pdf"})") << sized;
}

void TestRecords::readAttachment() {
    QFETCH(QByteArray, patch);
    QFETCH(Attachment, expected);
    QCOMPARE(attachmentFromJson(patchedRow(attachmentRow(), patch)), expected);
}

void TestRecords::readHighlight_data() {
    QTest::addColumn<QByteArray>("patch");
    QTest::addColumn<Highlight>("expected");

    // The "pdf position" row patches in color "yellow", but the expected record sets only note and
    // positionData. position_data is kept as the JSON object given, whatever its type key holds.
    const Highlight base{"h1", "passage", std::nullopt, std::nullopt};
    QTest::newRow("bare") << QByteArray() << base;
    QTest::newRow("nulls") << QByteArray(R"({"note":null,"color":null,"position_data":null})") << base;
    Highlight placed = base;
    placed.note = "n";
    placed.positionData = ordered_json::parse(R"({"type":"pdf","page":3,"attachment_id":"a1"})");
    QTest::newRow("pdf position") << QByteArray(R"({"note":"n","color":"yellow",
        "position_data":{"type":"pdf","page":3,"attachment_id":"a1"}})")
                                  << placed;
    Highlight chapter = base;
    chapter.positionData = ordered_json::parse(R"({"type":"epub","chapter":"c2"})");
    QTest::newRow("epub position") << QByteArray(R"({"position_data":{"type":"epub","chapter":"c2"}})")
                                   << chapter;
}

void TestRecords::readHighlight() {
    QFETCH(QByteArray, patch);
    QFETCH(Highlight, expected);
    QCOMPARE(highlightFromJson(patchedRow(highlightRow(), patch)), expected);
}

void TestRecords::readRule_data() {
    QTest::addColumn<QByteArray>("patch");
    QTest::addColumn<AutoTagRule>("expected");

    const AutoTagRule base = baseRule();
    QTest::newRow("defaults") << QByteArray() << base;
    QTest::newRow("nulls") << QByteArray(R"({"enabled":null,"match_all":null,"sort_order":null,
        "conditions":null,"tags":null})")
                           << base;
    AutoTagRule full = base;
    full.enabled = false;
    full.matchAll = false;
    full.sortOrder = 1;
    full.tags = {"dev", "dev"};
    // A condition of {} reads as url, contains and "". "URL" and "startswith" do not match,
    // because name lookups are exact, so they also read as url and contains while their value "x"
    // is kept. An unknown key in a condition is ignored, and duplicate tags are kept in their
    // order.
    full.conditions = {{RuleField::domain, RuleOperator::endsWith, "github.com"},
                       {RuleField::url, RuleOperator::contains, ""},
                       {RuleField::url, RuleOperator::contains, "x"},
                       {RuleField::description, RuleOperator::startsWith, "y"}};
    QTest::newRow("conditions, unknown names read as url and contains")
        << QByteArray(R"({"enabled":false,"match_all":false,"sort_order":1,"tags":["dev","dev"],"conditions":[
            {"field":"domain","operator":"endsWith","value":"github.com"},
            {},
            {"field":"URL","operator":"startswith","value":"x"},
            {"field":"description","operator":"startsWith","value":"y","extra":1}]})")
        << full;
}

void TestRecords::readRule() {
    QFETCH(QByteArray, patch);
    QFETCH(AutoTagRule, expected);
    QCOMPARE(autoTagRuleFromJson(patchedRow(ruleRow(), patch)), expected);
}

// autoTagRuleToJson leaves out id and the timestamps but writes enabled, match_all and sort_order
// at their defaults. copyRuleConditionWith replaces only the options given, and an empty value
// counts as given.
void TestRecords::ruleMaps() {
    AutoTagRule rule = baseRule();
    rule.conditions = {{RuleField::title, RuleOperator::equals, "A"},
                       {RuleField::url, RuleOperator::startsWith, "h"}};
    rule.tags = {"t"};
    QCOMPARE(dumped(autoTagRuleToJson(rule)),
             QByteArray(R"({"user_id":"u1","name":"GitHub","enabled":true,"match_all":true,"sort_order":0,)"
                        R"("conditions":[{"field":"title","operator":"equals","value":"A"},)"
                        R"({"field":"url","operator":"startsWith","value":"h"}],"tags":["t"]})"));

    const RuleCondition condition{RuleField::title, RuleOperator::equals, "A"};
    QCOMPARE(copyRuleConditionWith(condition, {}), condition);
    QCOMPARE(copyRuleConditionWith(condition, {.op = RuleOperator::endsWith}),
             (RuleCondition{RuleField::title, RuleOperator::endsWith, "A"}));
    QCOMPARE(copyRuleConditionWith(condition, {.field = RuleField::domain, .value = ""}),
             (RuleCondition{RuleField::domain, RuleOperator::equals, ""}));
}

// The expected column holds space-separated field=value pairs, and only the fields listed are
// checked. A collaborator role of "owner" or "Editor" reads as viewer, and an unknown invite
// status reads as valid.
void TestRecords::readSharing_data() {
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QByteArray>("patch");
    QTest::addColumn<QByteArray>("expected"); // "field=value" pairs of the record

    QTest::newRow("collaborator, role owner")
        << u"collaborator"_s << QByteArray(R"({"role":"owner"})") << QByteArray("role=viewer");
    QTest::newRow("collaborator, role editor")
        << u"collaborator"_s << QByteArray(R"({"role":"editor"})") << QByteArray("role=editor");
    QTest::newRow("collaborator, role Editor (case)")
        << u"collaborator"_s << QByteArray(R"({"role":"Editor"})") << QByteArray("role=viewer");
    QTest::newRow("collaborator, created_at null")
        << u"collaborator"_s << QByteArray(R"({"created_at":null,"role":null})") << QByteArray("role=viewer");
    QTest::newRow("collaborator, created_at set")
        << u"collaborator"_s << QByteArray(R"({"created_at":"2024-05-01T10:00:00Z"})")
        << QByteArray("role=viewer");
    QTest::newRow("membership defaults") << u"membership"_s << QByteArray(R"({"color":null})")
                                         << QByteArray("color=#6366f1 icon=folder role=viewer");
    QTest::newRow("membership set") << u"membership"_s
                                    << QByteArray(R"({"color":"#00ff00","icon":"star","role":"editor"})")
                                    << QByteArray("color=#00ff00 icon=star role=editor");
    QTest::newRow("invite, status null")
        << u"invite"_s << QByteArray(R"({"status":null})")
        << QByteArray("status=valid name=Коллекция color=#6366f1 role=viewer");
    QTest::newRow("invite, expired") << u"invite"_s << QByteArray(R"({"status":"expired"})")
                                     << QByteArray("status=expired");
    QTest::newRow("invite, used") << u"invite"_s << QByteArray(R"({"status":"used","role":"editor"})")
                                  << QByteArray("status=used role=editor");
    QTest::newRow("invite, unknown status")
        << u"invite"_s << QByteArray(R"({"status":"revoked"})") << QByteArray("status=valid");
    QTest::newRow("invite, names") << u"invite"_s
                                   << QByteArray(
                                          R"({"collection_name":"Книги","collection_color":"#123456"})")
                                   << QByteArray("name=Книги color=#123456");
}

// Each branch turns the record it read into the map shown, after checking the keys every row of
// that reader shares. Any reader name other than the first two falls through to the invite reader.
void TestRecords::readSharing() {
    QFETCH(QString, reader);
    QFETCH(QByteArray, patch);
    QFETCH(QByteArray, expected);

    std::map<QByteArray, QByteArray> shown;
    if (reader == u"collaborator"_s) {
        const Collaborator c = collaboratorFromJson(patchedRow(collaboratorRow(), patch));
        QCOMPARE(c.userId, "u2");
        QCOMPARE(c.email, "b@example.com");
        shown["role"] = QByteArray(toName(c.role).data());
    } else if (reader == u"membership"_s) {
        const CollectionMembership m = collectionMembershipFromJson(patchedRow(membershipRow(), patch));
        QCOMPARE(m.collectionId, "k1");
        QCOMPARE(m.name, "Общая");
        shown = {{"color", QByteArray::fromStdString(m.color)},
                 {"icon", QByteArray::fromStdString(m.icon)},
                 {"role", QByteArray(toName(m.role).data())}};
    } else {
        const InviteInfo i = inviteInfoFromJson(patchedRow(inviteRow(), patch));
        shown = {{"status", QByteArray(toName(i.status).data())},
                 {"name", QByteArray::fromStdString(i.collectionName)},
                 {"color", QByteArray::fromStdString(i.collectionColor)},
                 {"role", QByteArray(toName(i.role).data())}};
    }
    // Values are split on spaces and on '=', so expected values must contain neither. shown[...]
    // inserts an empty value for a field that was not recorded, and the comparison then fails.
    for (const QByteArray &pair : expected.split(' ')) {
        const QList<QByteArray> parts = pair.split('=');
        QCOMPARE(shown[parts[0]], parts[1]);
    }
}

// Each reader fails, with the key in its message, on a row it cannot read, and never crashes.
void TestRecords::badRow_data() {
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QByteArray>("patch");
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<QString>("message");

    const QStringList none;
    // Every reader gets the same five rows that are not objects. The "*" entry in removed tells
    // badRow to parse the patch as the whole row.
    for (const auto &[name, entry] : readers()) {
        for (const char *row : {"[]", "\"text\"", "null", "42", "true"}) {
            QTest::addRow("%s, row %s", qPrintable(name), row)
                << name << QByteArray(row) << QStringList{u"*"_s} << u"row must be an object"_s;
        }
    }
    QTest::newRow("collection, name missing")
        << u"collection"_s << QByteArray() << QStringList{u"name"_s} << u"Collection: key 'name'"_s;
    // Wrongly typed optional keys are refused rather than replaced by defaults, unlike a null
    // value, which readCollection shows falls back.
    QTest::newRow("collection, icon a number")
        << u"collection"_s << QByteArray(R"({"icon":1})") << none << u"key 'icon'"_s;
    QTest::newRow("collection, is_public a text")
        << u"collection"_s << QByteArray(R"({"is_public":"yes"})") << none << u"key 'is_public'"_s;
    QTest::newRow("collection, updated_at bad")
        << u"collection"_s << QByteArray(R"({"updated_at":"2024-05-01"})") << none << u"key 'updated_at'"_s;
    QTest::newRow("note, content null")
        << u"note"_s << QByteArray(R"({"content":null})") << none << u"Note: key 'content'"_s;
    QTest::newRow("note, bookmark_id missing")
        << u"note"_s << QByteArray() << QStringList{u"bookmark_id"_s} << u"key 'bookmark_id'"_s;
    QTest::newRow("attachment, user_id missing")
        << u"attachment"_s << QByteArray() << QStringList{u"user_id"_s} << u"Attachment: key 'user_id'"_s;
    QTest::newRow("attachment, created_at bad")
        << u"attachment"_s << QByteArray(R"({"created_at":"soon"})") << none << u"key 'created_at'"_s;
    QTest::newRow("attachment, size a text")
        << u"attachment"_s << QByteArray(R"({"size":"2048"})") << none << u"key 'size'"_s;
    // Unlike a fractional size, which is cut, 1e300 is out of range and fails.
    QTest::newRow("attachment, size 1e300")
        << u"attachment"_s << QByteArray(R"({"size":1e300})") << none << u"key 'size'"_s;
    // position_data must be a JSON object. A text holding JSON, or a list, is not converted.
    QTest::newRow("highlight, position_data a JSON text")
        << u"highlight"_s << QByteArray(R"({"position_data":"{\"type\":\"pdf\",\"page\":1}"})") << none
        << u"key 'position_data'"_s;
    QTest::newRow("highlight, position_data a list")
        << u"highlight"_s << QByteArray(R"({"position_data":[1]})") << none << u"key 'position_data'"_s;
    QTest::newRow("highlight, color a number")
        << u"highlight"_s << QByteArray(R"({"color":3})") << none << u"key 'color'"_s;
    QTest::newRow("highlight, user_id missing")
        << u"highlight"_s << QByteArray() << QStringList{u"user_id"_s} << u"key 'user_id'"_s;
    QTest::newRow("rule, conditions an object")
        << u"rule"_s << QByteArray(R"({"conditions":{"field":"url"}})") << none << u"key 'conditions'"_s;
    // Errors from a nested condition carry the outer key and the zero-based element index before
    // the inner reader's own message. Here element 1 is the text, while element 0, {}, reads.
    QTest::newRow("rule, a condition not an object")
        << u"rule"_s << QByteArray(R"({"conditions":[{}, "url contains x"]})") << none
        << u"key 'conditions', element 1: RuleCondition: row must be an object"_s;
    QTest::newRow("rule, condition value a number")
        << u"rule"_s << QByteArray(R"({"conditions":[{"value":5}]})") << none << u"key 'value'"_s;
    QTest::newRow("rule, enabled a number")
        << u"rule"_s << QByteArray(R"({"enabled":1})") << none << u"key 'enabled'"_s;
    QTest::newRow("collaborator, email missing")
        << u"collaborator"_s << QByteArray() << QStringList{u"email"_s} << u"Collaborator: key 'email'"_s;
    QTest::newRow("collaborator, created_at bad")
        << u"collaborator"_s << QByteArray(R"({"created_at":"1 мая"})") << none << u"key 'created_at'"_s;
    QTest::newRow("membership, owner_email missing")
        << u"membership"_s << QByteArray() << QStringList{u"owner_email"_s} << u"key 'owner_email'"_s;
    QTest::newRow("membership, joined_at missing")
        << u"membership"_s << QByteArray() << QStringList{u"joined_at"_s} << u"key 'joined_at'"_s;
    QTest::newRow("invite, collection_id missing")
        << u"invite"_s << QByteArray() << QStringList{u"collection_id"_s}
        << u"InviteInfo: key 'collection_id'"_s;
    QTest::newRow("invite, collection_name a list")
        << u"invite"_s << QByteArray(R"({"collection_name":[]})") << none << u"key 'collection_name'"_s;
}

// readers().at throws std::out_of_range for a name that is not in the table, so every reader
// column must use one of its keys.
void TestRecords::badRow() {
    QFETCH(QString, reader);
    QFETCH(QByteArray, patch);
    QFETCH(QStringList, removed);
    QFETCH(QString, message);

    const auto &[read, base] = readers().at(reader);
    // "*" stands for a row that is not an object at all: the patch is the whole row.
    const ordered_json row = removed == QStringList{u"*"_s} ? ordered_json::parse(patch.toStdString())
                                                            : patchedRow(base(), patch, removed);
    try {
        read(row);
        QFAIL("the row was read");
    } catch (const FormatError &error) {
        // Only FormatError counts as a refusal. Any other exception is not caught here and fails
        // the test.
        QVERIFY2(QString::fromUtf8(error.what()).contains(message), error.what());
    }
}

// toText gives "EnumName.value". The lookups by name fail on a different case or on trailing
// space, so the three has_value results add up to 0.
void TestRecords::enumTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    auto text = [](const std::string &s) { return QString::fromStdString(s); };
    QTest::newRow("bookmark type") << text(toText(BookmarkType::note)) << u"BookmarkType.note"_s;
    QTest::newRow("view mode") << text(toText(ViewMode::grid)) << u"ViewMode.grid"_s;
    QTest::newRow("view mode headlines") << text(toText(ViewMode::headlines)) << u"ViewMode.headlines"_s;
    QTest::newRow("rule field") << text(toText(RuleField::url)) << u"RuleField.url"_s;
    QTest::newRow("rule operator") << text(toText(RuleOperator::startsWith)) << u"RuleOperator.startsWith"_s;
    QTest::newRow("role") << text(toText(CollaboratorRole::editor)) << u"CollaboratorRole.editor"_s;
    QTest::newRow("invite status") << text(toText(InviteStatus::used)) << u"InviteStatus.used"_s;
    QTest::newRow("name lookups are exact")
        << QString::number(int(viewModeByName("Grid").has_value()) +
                           int(ruleOperatorByName("startswith").has_value()) +
                           int(collaboratorRoleByName("viewer ").has_value()))
        << u"0"_s;
    // Both lookups are dereferenced without a check, so this row relies on "expired" and
    // "description" being found.
    QTest::newRow("name lookups find")
        << text(toText(*inviteStatusByName("expired")) + " " + toText(*ruleFieldByName("description")))
        << u"InviteStatus.expired RuleField.description"_s;
}

void TestRecords::enumTexts() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

// Expands to a main() that creates a QCoreApplication instead of a GUI application and runs every
// slot of TestRecords.
QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
