/*
 * Reads an exported or browser bookmark file into ImportRows. parseBookmarkFile sniffs the format
 * from the text and refuses a file whose name suffix claims another format. It then hands off to
 * the JSON, Netscape HTML or CSV reader. Each reader keeps only rows whose address passes
 * isWebAddress and skips the rest, mostly with a count in ParsedBookmarks. A file that looks
 * truncated or cannot be read as a whole raises ImportFileError, so nothing is imported.
 */
#include "services/import_export/bookmark_file_import.h"

#include "common/html/document.h"
#include "common/html/selector.h"
#include "common/json_depth.h"
#include "models/format_error.h"
#include "services/import_export/csv_text.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace tavrin {

namespace {

using Json = nlohmann::ordered_json;

// Deep enough for any card list; deeper text is not a card export.
constexpr int kMaxJsonDepth = 64;

// Gives the format name as the user reads it, for the mismatch message.
QString formatName(BookmarkFileFormat format) {
    switch (format) {
    case BookmarkFileFormat::Json:
        return QStringLiteral("JSON");
    case BookmarkFileFormat::NetscapeHtml:
        return QStringLiteral("HTML-файл закладок");
    case BookmarkFileFormat::Csv:
        return QStringLiteral("CSV");
    }
    return {};
}

std::optional<BookmarkFileFormat> formatNamedBy(const QString &fileName) {
    // The suffix is compared case-insensitively; an unknown or missing suffix gives nullopt, which
    // skips the name check.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("json")) {
        return BookmarkFileFormat::Json;
    }
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm")) {
        return BookmarkFileFormat::NetscapeHtml;
    }
    if (suffix == QLatin1String("csv")) {
        return BookmarkFileFormat::Csv;
    }
    return std::nullopt;
}

QString cutOffMessage() {
    return QStringLiteral(
        "Файл обрывается: похоже, он сохранён или скачан не полностью. Ничего не импортировано.");
}

// Trims first, so a cover with surrounding spaces is kept in trimmed form; anything that is not a
// web address becomes nullopt.
std::optional<QString> webAddressOrNone(const std::optional<QString> &text) {
    if (!text) {
        return std::nullopt;
    }
    const QString trimmed = text->trimmed();
    return isWebAddress(trimmed) ? std::optional<QString>(trimmed) : std::nullopt;
}

// Separators may be one character or a regular expression. Empty pieces, e.g. from "a,,b" or a
// trailing comma, are dropped after trimming.
template <typename Separator> QStringList splitTags(const QString &text, const Separator &separators) {
    QStringList tags;
    for (const QString &part : text.split(separators)) {
        const QString tag = part.trimmed();
        if (!tag.isEmpty()) {
            tags.append(tag);
        }
    }
    return tags;
}

// The text directly inside an element: a description line of a bookmark file is plain text,
// and a folder's description may be followed by the folder's whole list inside the same `dd`.
QString ownText(const html::Node &element) {
    QString text;
    for (const html::Node *child = element.firstChild(); child; child = child->nextSibling()) {
        if (child->kind() == html::Node::Kind::Text) {
            text += child->data();
        }
    }
    return text;
}

// The `dd` that describes an anchor. The HTML parser puts the anchor inside its `dt` and the
// `dd` after that `dt`, so the anchor itself has no next sibling there.
const html::Node *descriptionOf(const html::Node &anchor) {
    const html::Node *next = anchor.nextElementSibling();
    if (!next) {
        const html::Node *parent = anchor.parentElement();
        if (parent && parent->isElement(u"dt")) {
            next = parent->nextElementSibling();
        }
    }
    return next && next->isElement(u"dd") ? next : nullptr;
}

// A bookmark file whose last link is not followed by the end of its list was cut off.
bool netscapeFileIsCutOff(QStringView text) {
    // The search ignores case, so upper-case <A HREF> is found as well.
    const qsizetype lastAnchor = text.lastIndexOf(QLatin1String("<a "), -1, Qt::CaseInsensitive);
    if (lastAnchor < 0) {
        return false;
    }
    const qsizetype lastListEnd = text.lastIndexOf(QLatin1String("</dl>"), -1, Qt::CaseInsensitive);
    // Only the first 4096 characters decide whether this is a bookmark file at all; other HTML is
    // never called cut off.
    const bool isBookmarkFile =
        text.left(4096).contains(QLatin1String("netscape-bookmark-file"), Qt::CaseInsensitive) ||
        text.left(4096).contains(QLatin1String("<dl"), Qt::CaseInsensitive);
    // E.g. text that stops after its last <DT><A ...> line with no </DL> after it is cut off. A
    // file with no anchor never is.
    return isBookmarkFile && lastListEnd < lastAnchor;
}

} // namespace

BookmarkFileFormat detectBookmarkFormat(QStringView text) {
    // Leading whitespace is ignored and the first character decides JSON, so a CSV starting with
    // '[' is read as JSON.
    const QStringView start = text.trimmed();
    if (start.startsWith(u'[') || start.startsWith(u'{')) {
        return BookmarkFileFormat::Json;
    }
    if (start.startsWith(QLatin1String("<!doctype"), Qt::CaseInsensitive) ||
        start.startsWith(QLatin1String("<html"), Qt::CaseInsensitive) ||
        start.contains(QLatin1String("<a href"), Qt::CaseInsensitive)) {
        return BookmarkFileFormat::NetscapeHtml;
    }
    return BookmarkFileFormat::Csv;
}

ParsedBookmarks parseBookmarkFile(const QString &text, const QString &fileName) {
    // The content decides the format and the name only has to agree: "list.csv" holding JSON is
    // refused naming CSV, while "list.txt" is read as whatever it contains.
    const BookmarkFileFormat format = detectBookmarkFormat(text);
    if (const auto named = formatNamedBy(fileName); named && *named != format) {
        throw ImportFileError(
            QStringLiteral("Файл «%1» назван как %2, но внутри не %2. Ничего не импортировано.")
                .arg(QFileInfo(fileName).fileName(), formatName(*named)));
    }
    switch (format) {
    case BookmarkFileFormat::Json:
        return parseCardsJson(text);
    case BookmarkFileFormat::NetscapeHtml:
        return parseNetscapeBookmarks(text);
    case BookmarkFileFormat::Csv:
        return parseCsvBookmarks(text);
    }
    return {};
}

ImportRow cardToImportRow(const Card &card) {
    ImportRow row;
    row.url = QString::fromStdString(card.url);
    row.title = QString::fromStdString(card.title);
    row.description = QString::fromStdString(card.description.value_or(std::string()));
    // Stored in UTC whatever offset the card carries.
    row.createdAt = card.createdAt.toUtc();
    for (const std::string &tag : card.tags) {
        row.tags.append(QString::fromStdString(tag));
    }
    if (card.coverImageUrl) {
        row.cover = QString::fromStdString(*card.coverImageUrl);
    }
    return row;
}

ParsedBookmarks parseCardsJson(const QString &text) {
    const QByteArray utf8 = text.toUtf8();
    // Nesting is checked on the raw bytes before parsing, so deeply nested text is refused without
    // being built.
    if (!jsonDepthWithin(utf8, kMaxJsonDepth)) {
        throw ImportFileError(QStringLiteral("Файл JSON вложен слишком глубоко: это не список карточек."));
    }
    // With allow_exceptions false, malformed or truncated JSON yields a discarded value instead of
    // throwing.
    const Json document = Json::parse(utf8.constData(), utf8.constData() + utf8.size(), nullptr, false);
    if (document.is_discarded()) {
        throw ImportFileError(QStringLiteral("Файл JSON повреждён или обрывается. Ничего не импортировано."));
    }
    ParsedBookmarks parsed;
    // For each element, a card that cardFromJson cannot read counts as badRows and one without a
    // web address as withoutWebAddress; neither stops the rest.
    const auto readOne = [&parsed](const Json &element) {
        ImportRow row;
        try {
            row = cardToImportRow(cardFromJson(element));
        } catch (const std::exception &) {
            ++parsed.badRows;
            return;
        }
        row.url = row.url.trimmed();
        if (!isWebAddress(row.url)) {
            ++parsed.withoutWebAddress;
            return;
        }
        // A cover that is not a web address is dropped, but the bookmark itself is kept.
        row.cover = webAddressOrNone(row.cover);
        parsed.rows.push_back(std::move(row));
    };
    // An array is a card list and a lone object is one card; any other JSON value gives an empty
    // result with no counts.
    if (document.is_array()) {
        parsed.rows.reserve(document.size());
        for (const Json &element : document) {
            readOne(element);
        }
    } else if (document.is_object()) {
        readOne(document);
    }
    return parsed;
}

std::optional<DateTime> instantFromEpochSeconds(qint64 seconds) {
    // Zero and negative seconds give no time. The upper bound keeps seconds × 1,000,000 within
    // kMaxMicroseconds, so the multiplication cannot overflow.
    if (seconds < 1 || seconds > DateTime::kMaxMicroseconds / 1'000'000) {
        return std::nullopt;
    }
    return DateTime::fromMicrosecondsSinceEpoch(seconds * 1'000'000, true);
}

ParsedBookmarks parseNetscapeBookmarks(const QString &text) {
    if (netscapeFileIsCutOff(text)) {
        throw ImportFileError(cutOffMessage());
    }
    // The selector is parsed once and reused by every call.
    static const html::Selector anchors = html::Selector::parse(u"a[href]");
    const html::Document document = html::Document::parse(text);
    ParsedBookmarks parsed;
    for (const html::Node *anchor : document.select(anchors)) {
        ImportRow row;
        row.url = anchor->attributeOr(u"href");
        if (!isWebAddress(row.url)) {
            ++parsed.withoutWebAddress;
            continue;
        }
        row.title = anchor->text().trimmed();
        if (row.title.isEmpty()) {
            row.title = row.url;
        }
        if (const html::Node *description = descriptionOf(*anchor)) {
            row.description = ownText(*description).trimmed();
        }
        // A missing or non-numeric ADD_DATE leaves createdAt unset, and so does a number that
        // instantFromEpochSeconds refuses.
        bool isNumber = false;
        const qint64 seconds = anchor->attributeOr(u"add_date").trimmed().toLongLong(&isNumber);
        if (isNumber) {
            row.createdAt = instantFromEpochSeconds(seconds);
        }
        row.tags = splitTags(anchor->attributeOr(u"tags"), QChar(u','));
        parsed.rows.push_back(std::move(row));
    }
    return parsed;
}

// Aliases are tried in the given order, and for each one the rightmost column of that name is
// used. If that cell is empty, the next alias is tried rather than an earlier column of the same
// name. Columns past the end of a short record are ignored. E.g. header url,link with record
// ,<address> gives the link value.
QString firstAliasedValue(const QStringList &columns, const QStringList &record,
                          std::initializer_list<QLatin1StringView> aliases) {
    const qsizetype paired = std::min(columns.size(), record.size());
    for (const QLatin1StringView alias : aliases) {
        for (qsizetype i = paired - 1; i >= 0; --i) {
            if (columns[i] == alias) {
                if (!record[i].isEmpty()) {
                    return record[i];
                }
                break;
            }
        }
    }
    return {};
}

std::optional<DateTime> parseImportedDate(const QString &text) {
    const QString value = text.trimmed();
    if (value.isEmpty()) {
        return std::nullopt;
    }
    static const QRegularExpression bareDate(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    // A bare YYYY-MM-DD gets T00:00 appended so parseDateTime reads it as midnight.
    const QString dateTime = bareDate.match(value).hasMatch() ? value + QLatin1String("T00:00") : value;
    // Text that parseDateTime rejects falls through to a whole number of epoch seconds; anything
    // else gives no date.
    try {
        return parseDateTime(dateTime.toStdString());
    } catch (const FormatError &) {
    } catch (const std::out_of_range &) {
    }
    bool isNumber = false;
    const qint64 seconds = value.toLongLong(&isNumber);
    return isNumber ? instantFromEpochSeconds(seconds) : std::nullopt;
}

ParsedBookmarks parseCsvBookmarks(const QString &text) {
    const CsvRecords csv = readCsvRecords(text);
    // An open quote at the end means the file was cut inside a field.
    if (csv.unterminatedQuote) {
        throw ImportFileError(cutOffMessage());
    }
    ParsedBookmarks parsed;
    if (csv.records.empty()) {
        return parsed;
    }
    QStringList columns;
    // Header names are trimmed and lower-cased, so " URL " matches url.
    for (const QString &name : csv.records.front()) {
        columns.append(name.trimmed().toLower());
    }
    const bool hasAddressColumn = columns.contains(QLatin1String("url")) ||
                                  columns.contains(QLatin1String("href")) ||
                                  columns.contains(QLatin1String("link"));
    if (!hasAddressColumn) {
        throw ImportFileError(QStringLiteral(
            "В первой строке CSV нет столбца с адресом (url, href или link). Ничего не импортировано."));
    }
    static const QRegularExpression tagSeparators(QStringLiteral("[;,]"));
    // records is not empty here, so size() - 1 cannot wrap.
    parsed.rows.reserve(csv.records.size() - 1);
    for (std::size_t i = 1; i < csv.records.size(); ++i) {
        const QStringList &record = csv.records[i];
        // Rows whose fields are all empty or whitespace, such as trailing empty lines, are skipped
        // without being counted.
        const bool blank = std::all_of(record.begin(), record.end(),
                                       [](const QString &field) { return field.trimmed().isEmpty(); });
        if (blank) {
            continue;
        }
        ImportRow row;
        row.url = firstAliasedValue(
                      columns, record,
                      {QLatin1StringView("url"), QLatin1StringView("href"), QLatin1StringView("link")})
                      .trimmed();
        if (!isWebAddress(row.url)) {
            ++parsed.withoutWebAddress;
            continue;
        }
        row.createdAt = parseImportedDate(
            firstAliasedValue(columns, record,
                              {QLatin1StringView("created_at"), QLatin1StringView("created"),
                               QLatin1StringView("date"), QLatin1StringView("add_date")}));
        // Tags may be separated by ';', as exportCardsCsv writes them, or by ','.
        row.tags = splitTags(firstAliasedValue(columns, record, {QLatin1StringView("tags")}), tagSeparators);
        row.title =
            firstAliasedValue(columns, record, {QLatin1StringView("title"), QLatin1StringView("name")});
        if (row.title.isEmpty()) {
            row.title = row.url;
        }
        row.description = firstAliasedValue(
            columns, record,
            {QLatin1StringView("description"), QLatin1StringView("note"), QLatin1StringView("excerpt")});
        const QString cover = firstAliasedValue(
            columns, record,
            {QLatin1StringView("cover"), QLatin1StringView("cover_image_url"), QLatin1StringView("image")});
        // An empty cover leaves row.cover unset, and a cover that is not a web address is dropped
        // too.
        if (!cover.isEmpty()) {
            row.cover = webAddressOrNone(cover);
        }
        parsed.rows.push_back(std::move(row));
    }
    return parsed;
}

} // namespace tavrin
