/*
 * Parses request query parameter text into filters, logic trees, select lists, order lists and
 * column lists, returning either the parsed value or a RestError. Each parser walks a Cursor over
 * the input. readName and readField read identifiers with "->"/"->>" JSON steps, readOperator
 * reads "[not.]op[(modifier)].", and readList and readQuoted read values. Logic trees recurse
 * through readTree and readTreeItem, bounded by kMaxTreeDepth, while comma lists are first cut by
 * splitTopLevel. Error messages echo at most 200 characters of the input.
 */
#include "rest/query_parser.h"

#include <QSet>

namespace tavrin::server {

namespace {

// Any run of letters not in this set makes readOperator fail; the set is built once, on first use.
const QSet<QString> &knownOperators() {
    static const QSet<QString> ops = {
        QStringLiteral("eq"),     QStringLiteral("neq"),   QStringLiteral("gt"),
        QStringLiteral("gte"),    QStringLiteral("lt"),    QStringLiteral("lte"),
        QStringLiteral("like"),   QStringLiteral("ilike"), QStringLiteral("match"),
        QStringLiteral("imatch"), QStringLiteral("is"),    QStringLiteral("isdistinct"),
        QStringLiteral("in"),     QStringLiteral("cs"),    QStringLiteral("cd"),
        QStringLiteral("ov"),     QStringLiteral("fts"),   QStringLiteral("plfts"),
        QStringLiteral("phfts"),  QStringLiteral("wfts"),  QStringLiteral("sl"),
        QStringLiteral("sr"),     QStringLiteral("nxr"),   QStringLiteral("nxl"),
        QStringLiteral("adj"),
    };
    return ops;
}

// Only these operators accept the (any) or (all) modifier.
bool takesQuantifier(const QString &op) {
    static const QSet<QString> ops = {
        QStringLiteral("eq"),    QStringLiteral("gt"),    QStringLiteral("gte"),
        QStringLiteral("lt"),    QStringLiteral("lte"),   QStringLiteral("like"),
        QStringLiteral("ilike"), QStringLiteral("match"), QStringLiteral("imatch")};
    return ops.contains(op);
}

// Only these operators accept a modifier other than any/all, e.g. the "english" of fts(english).
bool isTextSearch(const QString &op) {
    return op == QLatin1String("fts") || op == QLatin1String("plfts") || op == QLatin1String("phfts") ||
           op == QLatin1String("wfts");
}

// A position in the text being parsed.
struct Cursor {
    // The Cursor keeps a reference, so the text must outlive it.
    const QString &text;
    qsizetype pos = 0;

    bool atEnd() const { return pos >= text.size(); }
    // At the end peek returns a null QChar, which matches no quote or stop character, so loops end
    // there.
    QChar peek() const { return atEnd() ? QChar() : text[pos]; }
    // take advances only when the text at pos matches; otherwise the position is left unchanged.
    bool lookingAt(QLatin1String s) const { return QStringView(text).mid(pos).startsWith(s); }
    bool take(QLatin1String s) {
        if (!lookingAt(s))
            return false;
        pos += s.size();
        return true;
    }
};

// Builds a message such as "failed to parse order (x)", wrapped in double quotes, around the
// summarised input.
RestError failure(const QString &what, const QString &input, const QString &details = {}) {
    return parseError(QStringLiteral("\"failed to parse %1 (%2)\"").arg(what, input), details);
}

// Reads an identifier: double-quoted, or up to one of the stop characters or "->".
std::optional<QString> readName(Cursor &c, const QString &stops) {
    // A quoted name runs verbatim to the next '"' with no escapes and may be empty; the cursor
    // ends after the closing quote.
    if (c.peek() == QLatin1Char('"')) {
        const qsizetype end = c.text.indexOf(QLatin1Char('"'), c.pos + 1);
        if (end < 0)
            return std::nullopt;
        QString name = c.text.mid(c.pos + 1, end - c.pos - 1);
        c.pos = end + 1;
        return name;
    }
    const qsizetype start = c.pos;
    // An unquoted name ends at a stop character, "->" or the end, then is trimmed; with stops
    // ".,()", "data->>x.eq" reads "data".
    while (!c.atEnd() && !stops.contains(c.peek()) && !c.lookingAt(QLatin1String("->")))
        ++c.pos;
    const QString name = c.text.mid(start, c.pos - start).trimmed();
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

// Example: "data->a->>b" gives column data with step a (JSON) then step b (as text).
std::optional<FieldRef> readField(Cursor &c, const QString &stops) {
    const auto column = readName(c, stops);
    if (!column)
        return std::nullopt;
    FieldRef field{*column, {}};
    while (c.lookingAt(QLatin1String("->"))) {
        JsonStep step;
        // "->>" is tried first because "->" is a prefix of it.
        step.asText = c.take(QLatin1String("->>"));
        if (!step.asText)
            c.take(QLatin1String("->"));
        const auto key = readName(c, stops);
        if (!key)
            return std::nullopt;
        step.key = *key;
        field.path.push_back(step);
    }
    return field;
}

// Splits on commas outside double quotes, parentheses and braces.
std::vector<QString> splitTopLevel(const QString &text) {
    std::vector<QString> parts;
    int depth = 0;
    bool quoted = false;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (quoted) {
            current += ch;
            // Inside quotes an escaped quote is copied with its backslash and does not end the
            // quoted run.
            if (ch == QLatin1Char('\\') && i + 1 < text.size()) {
                current += text[++i];
            } else if (ch == QLatin1Char('"')) {
                quoted = false;
            }
            continue;
        }
        if (ch == QLatin1Char('"'))
            quoted = true;
        else if (ch == QLatin1Char('(') || ch == QLatin1Char('{'))
            ++depth;
        else if (ch == QLatin1Char(')') || ch == QLatin1Char('}'))
            --depth;
        if (ch == QLatin1Char(',') && depth == 0) {
            parts.push_back(current);
            current.clear();
        } else {
            current += ch;
        }
    }
    parts.push_back(current);
    return parts;
}

// Reads a double-quoted value; a backslash takes the next character literally.
std::optional<QString> readQuoted(Cursor &c) {
    if (c.peek() != QLatin1Char('"'))
        return std::nullopt;
    ++c.pos;
    QString out;
    while (!c.atEnd()) {
        const QChar ch = c.text[c.pos++];
        if (ch == QLatin1Char('\\')) {
            if (c.atEnd())
                return std::nullopt;
            out += c.text[c.pos++];
        } else if (ch == QLatin1Char('"')) {
            return out;
        } else {
            out += ch;
        }
    }
    return std::nullopt;
}

// The elements of "(a,"b,c",d)", starting at '('; leaves the cursor after ')'.
std::optional<std::vector<QString>> readList(Cursor &c) {
    if (!c.take(QLatin1String("(")))
        return std::nullopt;
    std::vector<QString> items;
    if (c.take(QLatin1String(")")))
        return items;
    while (true) {
        if (c.peek() == QLatin1Char('"')) {
            const auto value = readQuoted(c);
            if (!value)
                return std::nullopt;
            items.push_back(*value);
        } else {
            const qsizetype start = c.pos;
            while (!c.atEnd() && c.peek() != QLatin1Char(',') && c.peek() != QLatin1Char(')'))
                ++c.pos;
            items.push_back(c.text.mid(start, c.pos - start));
        }
        if (c.take(QLatin1String(",")))
            continue;
        if (c.take(QLatin1String(")")))
            return items;
        return std::nullopt;
    }
}

// "[not.]op[(modifier)]." at the cursor.
std::optional<Filter> readOperator(Cursor &c) {
    Filter f;
    if (c.take(QLatin1String("not.")))
        f.negated = true;
    const qsizetype start = c.pos;
    while (!c.atEnd() && c.peek().isLetter())
        ++c.pos;
    f.op = c.text.mid(start, c.pos - start);
    if (!knownOperators().contains(f.op))
        return std::nullopt;
    if (c.take(QLatin1String("("))) {
        const qsizetype close = c.text.indexOf(QLatin1Char(')'), c.pos);
        if (close < 0)
            return std::nullopt;
        f.modifier = c.text.mid(c.pos, close - c.pos);
        c.pos = close + 1;
        // any/all are allowed only for takesQuantifier operators, and any other modifier only for
        // text search and non-empty, so eq(english) and fts() both fail.
        const bool quantifier = f.modifier == QLatin1String("any") || f.modifier == QLatin1String("all");
        if (quantifier ? !takesQuantifier(f.op) : !isTextSearch(f.op))
            return std::nullopt;
        if (!quantifier && f.modifier.isEmpty())
            return std::nullopt;
    }
    // The '.' is required even when the value that follows is empty.
    if (!c.take(QLatin1String(".")))
        return std::nullopt;
    return f;
}

// For "is" the value must be null, true, false or unknown in any case and is stored lower-cased
// ("NULL" becomes "null"); other operators pass unchecked.
bool checkValue(Filter &f) {
    if (f.op == QLatin1String("is")) {
        const QString lower = f.value.toLower();
        if (lower != QLatin1String("null") && lower != QLatin1String("true") &&
            lower != QLatin1String("false") && lower != QLatin1String("unknown"))
            return false;
        f.value = lower;
    }
    return true;
}

// Deeper logic trees are refused: parsing, planning and freeing them all recurse.
constexpr int kMaxTreeDepth = 32;

// readTree and readTreeItem call each other, one level per nested group.
std::optional<Condition> readTree(Cursor &c, Condition::Kind kind, bool negated, int depth);

// An item is a nested [not.]or(...)/and(...) group or a field.op.value leaf.
std::optional<Condition> readTreeItem(Cursor &c, int depth) {
    bool negated = false;
    const qsizetype start = c.pos;
    if (c.take(QLatin1String("not.")))
        negated = true;
    if (c.lookingAt(QLatin1String("or(")) || c.lookingAt(QLatin1String("and("))) {
        const bool isOr = c.lookingAt(QLatin1String("or("));
        // "or" is two characters and "and" three, leaving the cursor on the '(' that readTree
        // requires.
        c.pos += isOr ? 2 : 3; // onto '('
        return readTree(c, isOr ? Condition::Kind::Or : Condition::Kind::And, negated, depth + 1);
    }
    // Undoes a consumed "not." that began no group, so a column literally named not is read as the
    // field, e.g. "not.eq.1".
    c.pos = start;
    // ',' and ')' are stops so a field cannot run into the tree's separators.
    const auto field = readField(c, QStringLiteral(".,()"));
    if (!field || !c.take(QLatin1String(".")))
        return std::nullopt;
    auto filter = readOperator(c);
    if (!filter)
        return std::nullopt;
    filter->field = *field;
    // "in" takes a parenthesised list, e.g. "id.in.(1,2)".
    if (filter->op == QLatin1String("in")) {
        auto list = readList(c);
        if (!list)
            return std::nullopt;
        filter->list = std::move(*list);
    } else if (c.peek() == QLatin1Char('"')) {
        const auto value = readQuoted(c);
        if (!value)
            return std::nullopt;
        filter->value = *value;
    } else {
        const qsizetype valueStart = c.pos;
        // A value starting with '{' skips to the first '}' so commas inside an array literal such
        // as tags.cs.{a,b} don't end the item.
        if (c.peek() == QLatin1Char('{')) {
            const qsizetype close = c.text.indexOf(QLatin1Char('}'), c.pos);
            if (close < 0)
                return std::nullopt;
            c.pos = close + 1;
        }
        while (!c.atEnd() && c.peek() != QLatin1Char(',') && c.peek() != QLatin1Char(')'))
            ++c.pos;
        filter->value = c.text.mid(valueStart, c.pos - valueStart);
    }
    if (!checkValue(*filter))
        return std::nullopt;
    Condition leaf;
    leaf.leaf = std::move(*filter);
    return leaf;
}

// parseLogic starts depth at 1 and each nested group adds one, so a tree more than 32 levels deep
// fails before reading. An empty group "()" fails because its first item reads an empty name.
std::optional<Condition> readTree(Cursor &c, Condition::Kind kind, bool negated, int depth) {
    if (depth > kMaxTreeDepth || !c.take(QLatin1String("(")))
        return std::nullopt;
    Condition group;
    group.kind = kind;
    group.negated = negated;
    while (true) {
        auto item = readTreeItem(c, depth);
        if (!item)
            return std::nullopt;
        group.children.push_back(std::move(*item));
        if (c.take(QLatin1String(",")))
            continue;
        if (c.take(QLatin1String(")")))
            return group;
        return std::nullopt;
    }
}

// Caps echoed input at 200 characters followed by "...".
QString parsedSummary(const QString &text) {
    return text.size() > 200 ? text.left(200) + QStringLiteral("...") : text;
}

} // namespace

// Exactly these four keys name a logic tree rather than a field filter.
bool isLogicKey(const QString &key) {
    return key == QLatin1String("or") || key == QLatin1String("and") || key == QLatin1String("not.or") ||
           key == QLatin1String("not.and");
}

// ':' is a stop here, so a leftover alias or cast fails, and the whole text must be consumed:
// "a.b" fails because the cursor stops at '.'.
Parsed<FieldRef> parseField(const QString &text) {
    Cursor c{text};
    const auto field = readField(c, QStringLiteral(".,():"));
    if (!field || !c.atEnd())
        return failure(QStringLiteral("field"), parsedSummary(text));
    return *field;
}

// Blank text or a "*" item selects every column. Other items are [alias:]field[::cast], and
// anything with '(' or a leading "..." is refused with PGRST200.
Parsed<std::vector<SelectItem>> parseSelect(const QString &text) {
    std::vector<SelectItem> items;
    if (text.trimmed().isEmpty()) {
        items.push_back(SelectItem{true, {}, {}, {}});
        return items;
    }
    for (const QString &raw : splitTopLevel(text)) {
        const QString part = raw.trimmed();
        if (part == QLatin1String("*")) {
            items.push_back(SelectItem{true, {}, {}, {}});
            continue;
        }
        if (part.isEmpty())
            return failure(QStringLiteral("select"), parsedSummary(text),
                           QStringLiteral("empty select item"));
        if (part.contains(QLatin1Char('(')) || part.startsWith(QLatin1String("...")))
            return RestError{400, "PGRST200",
                             QStringLiteral("Embedded resources are not available on this server"),
                             QStringLiteral("Requested: ") + parsedSummary(part), std::nullopt};
        SelectItem item;
        QString rest = part;
        // "alias:field", but not the "::" of a cast.
        for (qsizetype i = 0; i < rest.size(); ++i) {
            if (rest[i] == QLatin1Char('"') && i == 0)
                break;
            if (rest[i] == QLatin1Char(':')) {
                if (i + 1 < rest.size() && rest[i + 1] == QLatin1Char(':'))
                    break;
                item.alias = rest.left(i).trimmed();
                rest = rest.mid(i + 1).trimmed();
                break;
            }
        }
        // The last "::" is the cast unless a quote follows it; "data->>x::INT" gives cast int, and
        // castAt > 0 keeps a leading "::" out.
        const qsizetype castAt = rest.lastIndexOf(QLatin1String("::"));
        if (castAt > 0 && !rest.mid(castAt).contains(QLatin1Char('"'))) {
            item.cast = rest.mid(castAt + 2).trimmed().toLower();
            rest = rest.left(castAt).trimmed();
        }
        auto field = parseField(rest);
        if (auto *error = std::get_if<RestError>(&field))
            return *error;
        item.field = std::get<FieldRef>(field);
        // Only a quoted empty name "" gives an empty column, and it is accepted only under an
        // alias.
        if (item.alias.isEmpty() && item.field.column.isEmpty())
            return failure(QStringLiteral("select"), parsedSummary(text));
        items.push_back(std::move(item));
    }
    return items;
}

// The key is the field; the value after the operator is kept verbatim, so "eq.a,b" gives value
// "a,b". For "in", the list must end the value.
Parsed<Condition> parseFilter(const QString &key, const QString &value) {
    auto field = parseField(key);
    if (auto *error = std::get_if<RestError>(&field))
        return *error;
    Cursor c{value};
    auto filter = readOperator(c);
    if (!filter)
        return failure(QStringLiteral("filter"), parsedSummary(value));
    filter->field = std::get<FieldRef>(field);
    if (filter->op == QLatin1String("in")) {
        auto list = readList(c);
        if (!list || !c.atEnd())
            return failure(QStringLiteral("filter"), parsedSummary(value));
        filter->list = std::move(*list);
    } else {
        filter->value = value.mid(c.pos);
    }
    if (!checkValue(*filter))
        return failure(QStringLiteral("filter"), parsedSummary(value),
                       QStringLiteral("unexpected value; expecting null, true, false or unknown"));
    Condition leaf;
    leaf.leaf = std::move(*filter);
    return leaf;
}

// The key ending in "or" picks Or, otherwise And; the value must be one whole group, e.g.
// "(a.eq.1,b.gt.2)", with nothing after it.
Parsed<Condition> parseLogic(const QString &key, const QString &value) {
    const bool negated = key.startsWith(QLatin1String("not."));
    const bool isOr = key.endsWith(QLatin1String("or"));
    Cursor c{value};
    auto tree = readTree(c, isOr ? Condition::Kind::Or : Condition::Kind::And, negated, 1);
    if (!tree || !c.atEnd())
        return failure(QStringLiteral("logic tree"), parsedSummary(value));
    return *tree;
}

// Each item is a field followed by dot modifiers, e.g. "created_at.desc.nullslast". Empty text
// gives one empty part, which fails as an empty name.
Parsed<std::vector<OrderItem>> parseOrder(const QString &text) {
    std::vector<OrderItem> items;
    for (const QString &raw : splitTopLevel(text)) {
        const QString part = raw.trimmed();
        Cursor c{part};
        const auto field = readField(c, QStringLiteral(".,()"));
        if (!field)
            return failure(QStringLiteral("order"), parsedSummary(text));
        OrderItem item{*field, false, std::nullopt};
        // SkipEmptyParts lets "a..desc" read the same as "a.desc".
        const QStringList modifiers = part.mid(c.pos).split(QLatin1Char('.'), Qt::SkipEmptyParts);
        // What readField leaves must start with '.', so an item such as "a(x)" fails.
        if (!part.mid(c.pos).isEmpty() && !part.mid(c.pos).startsWith(QLatin1Char('.')))
            return failure(QStringLiteral("order"), parsedSummary(text));
        int directions = 0;
        int nulls = 0;
        for (const QString &m : modifiers) {
            if (m == QLatin1String("asc") || m == QLatin1String("desc")) {
                item.descending = m == QLatin1String("desc");
                ++directions;
            } else if (m == QLatin1String("nullsfirst") || m == QLatin1String("nullslast")) {
                item.nullsFirst = m == QLatin1String("nullsfirst");
                ++nulls;
            } else {
                return failure(QStringLiteral("order"), parsedSummary(text));
            }
        }
        // At most one direction and one nulls modifier per item; an unstated nulls order stays
        // nullopt.
        if (directions > 1 || nulls > 1)
            return failure(QStringLiteral("order"), parsedSummary(text));
        items.push_back(std::move(item));
    }
    return items;
}

// One pair of surrounding quotes is stripped without unescaping; a blank entry such as the middle
// of "a,,b" fails.
Parsed<std::vector<QString>> parseColumnList(const QString &text) {
    std::vector<QString> columns;
    for (const QString &raw : splitTopLevel(text)) {
        QString name = raw.trimmed();
        if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
            name = name.mid(1, name.size() - 2);
        if (name.isEmpty())
            return failure(QStringLiteral("columns"), parsedSummary(text));
        columns.push_back(name);
    }
    return columns;
}

} // namespace tavrin::server
