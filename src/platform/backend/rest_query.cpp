/*
 * Builds PostgREST query strings. Filter and FilterTree render conditions as op.value text, and
 * Query collects key/value pairs in insertion order and percent-encodes them only in encoded(). A
 * Filter renders two ways: paramValue for a top-level column= parameter, and treeLeaf for a tree
 * leaf, where the column moves into the text and the value is quoted. FilterTree recurses through
 * nested(), so a tree of trees becomes a single "or=(...)" or "and=(...)" value.
 */
#include "platform/backend/rest_query.h"

namespace tavrin::rest {

QByteArray percentEncode(const QString &text) {
    // QByteArray::toPercentEncoding leaves exactly the unreserved characters alone.
    return text.toUtf8().toPercentEncoding();
}

QString quoteListElement(const QString &value) {
    // The first checks need the whole string; the loop then tests each character and stops as soon
    // as quoting is known to be needed. Example: "a b" stays as is, while " a" and "a,b" get
    // quoted.
    bool needsQuotes =
        value.isEmpty() || value.front().isSpace() || value.back().isSpace() || value.front() == u'{';
    for (const QChar c : value) {
        if (needsQuotes) {
            break;
        }
        needsQuotes = c == u',' || c == u'(' || c == u')' || c == u'"' || c == u'\\';
    }
    if (!needsQuotes) {
        return value;
    }
    // Backslashes are doubled before quotes are escaped; in the other order the backslash added
    // before each quote would itself be doubled. Example: a"b becomes "a\"b".
    QString escaped = value;
    escaped.replace(u'\\', QStringLiteral("\\\\"));
    escaped.replace(u'"', QStringLiteral("\\\""));
    return u'"' + escaped + u'"';
}

QString listLiteral(const QStringList &values) {
    QStringList quoted;
    quoted.reserve(values.size());
    for (const QString &value : values) {
        quoted.append(quoteListElement(value));
    }
    return u'(' + quoted.join(u',') + u')';
}

// Unlike listLiteral, every element is quoted, so empty or comma-holding elements need no separate
// test. Example: a and "b c" give {"a","b c"}.
QString arrayLiteral(const QStringList &values) {
    QStringList quoted;
    quoted.reserve(values.size());
    for (QString value : values) {
        value.replace(u'\\', QStringLiteral("\\\\"));
        value.replace(u'"', QStringLiteral("\\\""));
        quoted.append(u'"' + value + u'"');
    }
    return u'{' + quoted.join(u',') + u'}';
}

Filter Filter::is(QString column, IsValue value) {
    // The default "null" is also the text IsValue::Null keeps, since that case only breaks.
    const char *text = "null";
    switch (value) {
    case IsValue::Null:
        break;
    case IsValue::True:
        text = "true";
        break;
    case IsValue::False:
        text = "false";
        break;
    case IsValue::Unknown:
        text = "unknown";
        break;
    }
    return scalar(std::move(column), "is", QString::fromLatin1(text));
}

Filter Filter::in(QString column, const QStringList &values) {
    // valueIsList is true because the list is already quoted element by element, so treeLeaf must
    // not quote it again as a whole.
    return Filter(std::move(column), QStringLiteral("in"), listLiteral(values), true);
}

Filter Filter::contains(QString column, const QStringList &values) {
    return scalar(std::move(column), "cs", arrayLiteral(values));
}

Filter Filter::containedBy(QString column, const QStringList &values) {
    return scalar(std::move(column), "cd", arrayLiteral(values));
}

Filter Filter::overlaps(QString column, const QStringList &values) {
    return scalar(std::move(column), "ov", arrayLiteral(values));
}

Filter Filter::containsJson(QString column, const nlohmann::ordered_json &value) {
    // The JSON dump goes in unquoted as a parameter; inside a tree, treeLeaf quotes it, since a
    // dump starting with '{' or holding commas would otherwise break the tree syntax.
    return scalar(std::move(column), "cs", QString::fromStdString(value.dump()));
}

Filter Filter::containedByJson(QString column, const nlohmann::ordered_json &value) {
    return scalar(std::move(column), "cd", QString::fromStdString(value.dump()));
}

Filter Filter::textSearch(QString column, QString query, TextSearch kind, QString config) {
    QString op;
    switch (kind) {
    case TextSearch::Fts:
        op = QStringLiteral("fts");
        break;
    case TextSearch::Plain:
        op = QStringLiteral("plfts");
        break;
    case TextSearch::Phrase:
        op = QStringLiteral("phfts");
        break;
    case TextSearch::Websearch:
        op = QStringLiteral("wfts");
        break;
    }
    if (!config.isEmpty()) {
        // Example: Websearch with config "english" gives the op "wfts(english)", so paramValue
        // yields "wfts(english).<query>".
        op += u'(' + config + u')';
    }
    return Filter(std::move(column), std::move(op), std::move(query), false);
}

Filter Filter::negated() const {
    // The copy toggles the flag, so negating twice gives back the original condition.
    Filter copy = *this;
    copy.m_negated = !m_negated;
    return copy;
}

QString Filter::paramValue() const {
    const QString body = m_op + u'.' + m_value;
    // Example: Filter::eq("age", 5).negated() gives "not.eq.5" as the value of the age= parameter.
    return m_negated ? QStringLiteral("not.") + body : body;
}

QString Filter::treeLeaf() const {
    // Inside a tree the value ends at the next unquoted ',' or ')': quote it (lists are quoted
    // element by element already).
    const QString value = m_valueIsList ? m_value : quoteListElement(m_value);
    // Example: a negated eq on column name with value a,b gives name.not.eq."a,b".
    return m_column + (m_negated ? QStringLiteral(".not.") : QStringLiteral(".")) + m_op + u'.' + value;
}

FilterTree FilterTree::negated() const {
    FilterTree copy = *this;
    copy.m_negated = !m_negated;
    return copy;
}

QString FilterTree::paramKey() const {
    const QString name = m_all ? QStringLiteral("and") : QStringLiteral("or");
    return m_negated ? QStringLiteral("not.") + name : name;
}

QString FilterTree::paramValue() const {
    QStringList parts;
    parts.reserve(qsizetype(m_nodes.size()));
    for (const Node &node : m_nodes) {
        if (const auto *filter = std::get_if<Filter>(&node)) {
            parts.append(filter->treeLeaf());
        } else {
            parts.append(std::get<FilterTree>(node).nested());
        }
    }
    // Example: anyOf({eq("a", 1), allOf({is("b", IsValue::Null)})}) gives
    // "(a.eq.1,and(b.is.null))".
    return u'(' + parts.join(u',') + u')';
}

QString FilterTree::nested() const {
    return paramKey() + paramValue();
}

QString OrderTerm::text() const {
    QString result =
        column + (direction == Direction::Ascending ? QStringLiteral(".asc") : QStringLiteral(".desc"));
    if (nulls == Nulls::First) {
        result += QStringLiteral(".nullsfirst");
    } else if (nulls == Nulls::Last) {
        result += QStringLiteral(".nullslast");
    }
    return result;
}

QString cleanSelect(const QString &columns) {
    QString result;
    result.reserve(columns.size());
    bool quoted = false;
    // A double quote toggles the quoted state and is itself kept, so whitespace survives only
    // inside quotes. Example: id, "full name" gives id,"full name".
    for (const QChar c : columns) {
        if (c == u'"') {
            quoted = !quoted;
        }
        if (!quoted && c.isSpace()) {
            continue;
        }
        result.append(c);
    }
    return result;
}

void Query::add(QString key, QString value) {
    m_items.append({std::move(key), std::move(value)});
}

void Query::addFilter(const Filter &filter, const QString &embed) {
    // With embed "collections" and column "name", the key becomes "collections.name" and the value
    // is unchanged.
    add(embed.isEmpty() ? filter.column() : embed + u'.' + filter.column(), filter.paramValue());
}

void Query::addTree(const FilterTree &tree, const QString &embed) {
    add(embed.isEmpty() ? tree.paramKey() : embed + u'.' + tree.paramKey(), tree.paramValue());
}

bool Query::contains(const QString &key) const {
    for (const auto &item : m_items) {
        if (item.first == key) {
            return true;
        }
    }
    return false;
}

void Query::set(const QString &key, QString value) {
    // Every earlier pair with this key is dropped, and the new pair is appended, so the key moves
    // to the end of the order.
    m_items.removeIf([&key](const QPair<QString, QString> &item) { return item.first == key; });
    add(key, std::move(value));
}

// Keys and values are encoded separately, so an '&' or '=' inside them becomes %26 or %3D and
// cannot split or join pairs.
QByteArray Query::encoded() const {
    QByteArray result;
    for (const auto &[key, value] : m_items) {
        if (!result.isEmpty()) {
            result += '&';
        }
        result += percentEncode(key);
        result += '=';
        result += percentEncode(value);
    }
    return result;
}

} // namespace tavrin::rest
