#pragma once

// The subset of CSS selectors the application's page readers use: type (`div`, `*`), classes
// (`.a.b`), `#id`, `[attr]`, `[attr=value]` (value bare or quoted), the descendant (space) and
// child (`>`) combinators, and `,` groups. Tag and attribute names match without regard to ASCII
// case; classes, ids and attribute values match exactly.

#include <QString>
#include <QStringView>
#include <optional>
#include <stdexcept>
#include <vector>

namespace tavrin::html {

class Node;

class SelectorSyntaxError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

class Selector {
public:
    // Throws SelectorSyntaxError for text outside the supported subset.
    static Selector parse(QStringView text);

    bool matches(const Node &element) const;

private:
    struct AttributeTest {
        QString name; // lower case
        std::optional<QString> value;
    };
    struct Compound {
        QString tag; // lower case; empty for any element
        std::vector<QString> classes;
        std::vector<AttributeTest> attributes;
    };
    enum class Combinator { Descendant, Child };
    struct Complex {
        std::vector<Compound> compounds;     // left to right
        std::vector<Combinator> combinators; // combinators[i] joins compounds[i] and compounds[i + 1]
    };

    class Parser;
    static bool matchesCompound(const Compound &compound, const Node &element);
    static bool matchesFrom(const Complex &complex, std::size_t index, const Node &element);

    std::vector<Complex> m_groups;
};

} // namespace tavrin::html
