/*
 * Parses a small selector language and matches elements against it. Parser reads comma-separated
 * groups, each a chain of compounds joined by a space (descendant) or '>' (child). A compound
 * holds '*' or a tag name, plus any number of '.class', '#id', '[name]' and '[name=value]' tests.
 * Any other syntax throws SelectorSyntaxError. matches() tries each group from its last compound
 * towards the first, walking up through parent elements.
 */
#include "common/html/selector.h"

#include "common/html/node.h"

namespace tavrin::html {

namespace {

bool isSelectorSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

bool isNameCharacter(QChar c) {
    // Digits may start a name and any code unit from 0x80 up counts, so "1a" or a non-ASCII word
    // parses as a tag.
    return c.isLetterOrNumber() || c == u'-' || c == u'_' || c.unicode() >= 0x80;
}

// Whether the space-separated list `list` holds `word`.
bool listContains(QStringView list, QStringView word) {
    qsizetype i = 0;
    const qsizetype n = list.size();
    while (i < n) {
        while (i < n && isSelectorSpace(list[i]))
            ++i;
        const qsizetype start = i;
        while (i < n && !isSelectorSpace(list[i]))
            ++i;
        // Case-sensitive whole-word match, so "Btn" does not match class "btn" and "bt" does not
        // match "btn".
        if (i > start && list.mid(start, i - start) == word)
            return true;
    }
    return false;
}

} // namespace

class Selector::Parser {
public:
    explicit Parser(QStringView text)
        : m_text(text) {}

    std::vector<Complex> parseGroups() {
        std::vector<Complex> groups;
        // Empty text or a trailing comma reaches parseCompound with nothing to read and fails with
        // "selector expected".
        for (;;) {
            skipSpace();
            groups.push_back(parseComplex());
            skipSpace();
            if (atEnd())
                return groups;
            expect(u',');
        }
    }

private:
    Complex parseComplex() {
        Complex complex;
        complex.compounds.push_back(parseCompound());
        for (;;) {
            // Whether space came before the next character tells a descendant step from junk: in
            // "a:hover" the ':' follows with no space and is refused.
            const bool hadSpace = skipSpace();
            if (atEnd() || peek() == u',')
                return complex;
            Combinator combinator = Combinator::Descendant;
            if (peek() == u'>') {
                ++m_pos;
                skipSpace();
                combinator = Combinator::Child;
            } else if (!hadSpace) {
                fail("unexpected character");
            }
            complex.combinators.push_back(combinator);
            complex.compounds.push_back(parseCompound());
        }
    }

    Compound parseCompound() {
        Compound compound;
        // A lone '*' leaves the tag empty, which matchesCompound treats as any element.
        bool empty = true;
        if (!atEnd() && peek() == u'*') {
            ++m_pos;
            empty = false;
        } else if (!atEnd() && isNameCharacter(peek())) {
            // Only the tag is lowered; class names and attribute values keep their case for exact
            // comparison.
            compound.tag = parseName().toLower();
            empty = false;
        }
        while (!atEnd()) {
            const QChar c = peek();
            if (c == u'.') {
                ++m_pos;
                compound.classes.push_back(parseName());
            } else if (c == u'#') {
                ++m_pos;
                // "#main" becomes the test [id=main], compared exactly like any attribute value.
                compound.attributes.push_back(AttributeTest{QStringLiteral("id"), parseName()});
            } else if (c == u'[') {
                ++m_pos;
                compound.attributes.push_back(parseAttributeTest());
            } else {
                break;
            }
            empty = false;
        }
        if (empty)
            fail("selector expected");
        return compound;
    }

    AttributeTest parseAttributeTest() {
        skipSpace();
        // Attribute names are lowered, since parsed pages store them in lower case.
        AttributeTest test{parseName().toLower(), std::nullopt};
        skipSpace();
        if (!atEnd() && peek() == u'=') {
            ++m_pos;
            skipSpace();
            // An unquoted value must be a name, so "[type=text]" works but a value with spaces or
            // '.' needs quotes.
            test.value = (!atEnd() && (peek() == u'"' || peek() == u'\'')) ? parseQuoted() : parseName();
            skipSpace();
        }
        expect(u']');
        return test;
    }

    QString parseName() {
        QString name;
        while (!atEnd()) {
            const QChar c = peek();
            // A backslash takes the next character literally, with no hex escapes: "a\.b" reads as
            // "a.b".
            if (c == u'\\' && m_pos + 1 < m_text.size()) {
                name += m_text[m_pos + 1];
                m_pos += 2;
            } else if (isNameCharacter(c)) {
                name += c;
                ++m_pos;
            } else {
                break;
            }
        }
        if (name.isEmpty())
            fail("name expected");
        return name;
    }

    QString parseQuoted() {
        const QChar quote = m_text[m_pos++];
        QString value;
        while (!atEnd() && peek() != quote) {
            // Inside quotes a backslash is dropped and the next character kept, so \" puts a quote
            // in the value.
            if (peek() == u'\\' && m_pos + 1 < m_text.size())
                ++m_pos;
            value += m_text[m_pos++];
        }
        expect(quote);
        return value;
    }

    bool skipSpace() {
        const qsizetype start = m_pos;
        while (!atEnd() && isSelectorSpace(peek()))
            ++m_pos;
        return m_pos > start;
    }

    void expect(QChar c) {
        if (atEnd() || peek() != c)
            fail("'" + QString(c).toStdString() + "' expected");
        ++m_pos;
    }

    [[noreturn]] void fail(const std::string &what) const {
        // The position is in UTF-16 code units from the start of the selector text.
        throw SelectorSyntaxError("Bad selector \"" + m_text.toString().toStdString() + "\": " + what +
                                  " at " + std::to_string(m_pos));
    }

    bool atEnd() const { return m_pos >= m_text.size(); }
    QChar peek() const { return m_text[m_pos]; }

    QStringView m_text;
    qsizetype m_pos = 0;
};

Selector Selector::parse(QStringView text) {
    Selector selector;
    selector.m_groups = Parser(text).parseGroups();
    return selector;
}

bool Selector::matches(const Node &element) const {
    if (!element.isElement())
        return false;
    for (const Complex &complex : m_groups) {
        // Every group holds at least one compound, because parseComplex always adds one before its
        // loop.
        if (matchesFrom(complex, complex.compounds.size() - 1, element))
            return true;
    }
    return false;
}

bool Selector::matchesCompound(const Compound &compound, const Node &element) {
    if (!compound.tag.isEmpty() && !element.isElement(compound.tag))
        return false;
    if (!compound.classes.empty()) {
        const std::optional<QString> classes = element.attribute(u"class");
        if (!classes)
            return false;
        for (const QString &name : compound.classes) {
            if (!listContains(*classes, name))
                return false;
        }
    }
    for (const AttributeTest &test : compound.attributes) {
        // A test without a value only requires the attribute to be present.
        if (!test.value) {
            if (!element.hasAttribute(test.name))
                return false;
            continue;
        }
        const std::optional<QString> value = element.attribute(test.name);
        // Values compare exactly: [type=Text] does not match type="text".
        if (!value || *value != *test.value)
            return false;
    }
    return true;
}

// Right to left. The recursion is bounded by the number of compounds, the ancestor walk is a loop.
bool Selector::matchesFrom(const Complex &complex, std::size_t index, const Node &element) {
    if (!matchesCompound(complex.compounds[index], element))
        return false;
    if (index == 0)
        return true;
    // The document node is not an element, so a child step above the root element fails.
    if (complex.combinators[index - 1] == Combinator::Child) {
        const Node *parent = element.parentElement();
        return parent != nullptr && matchesFrom(complex, index - 1, *parent);
    }
    // Backtracks over every ancestor. For "div p" on a p inside section inside div, the section
    // fails and the div then matches.
    for (const Node *ancestor = element.parentElement(); ancestor != nullptr;
         ancestor = ancestor->parentElement()) {
        if (matchesFrom(complex, index - 1, *ancestor))
            return true;
    }
    return false;
}

} // namespace tavrin::html
