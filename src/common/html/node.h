#pragma once

// One node of a parsed HTML page: the document itself, its document type, an element, a text or
// a comment.
// Nodes are owned by their Document and linked to each other without ownership, so that
// detaching a subtree, walking a page nested a hundred thousand levels deep and destroying it
// all run in loops instead of recursion.

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <vector>

namespace tavrin::html {

class Document;
class Selector;
namespace detail {
class TreeCopy;
}

struct Attribute {
    QString name; // lower case for parsed pages
    QString value;
};

class Node {
public:
    enum class Kind { Document, Element, Text, Comment, DocumentType };
    // Elements inside `svg` and `math` belong to those vocabularies: the same name (`a`, `title`,
    // `style`) means something else there, and they have no void or raw-text elements.
    enum class Namespace : std::uint8_t { Html, Svg, MathMl };

    // Nodes are made only by a Document; the key keeps the constructor out of reach.
    class Key {
        friend class Document;
        Key() = default;
    };
    Node(Key, Kind kind, QString nameOrData);
    Node(const Node &) = delete;
    Node &operator=(const Node &) = delete;

    Kind kind() const noexcept { return m_kind; }
    bool isElement() const noexcept { return m_kind == Kind::Element; }
    // An element whose tag name equals `tag`, compared without regard to ASCII case.
    bool isElement(QStringView tag) const noexcept;
    // The tag name of an element, empty for any other node.
    const QString &tagName() const noexcept;
    Namespace elementNamespace() const noexcept { return m_namespace; }
    // The characters of a text or comment node, the name of a document type, empty for any
    // other node. A document type keeps its public and system identifiers, when it has them, as
    // the attributes `publicid` and `systemid`.
    const QString &data() const noexcept;

    Node *parent() const noexcept { return m_parent; }
    Node *firstChild() const noexcept { return m_firstChild; }
    Node *lastChild() const noexcept { return m_lastChild; }
    Node *previousSibling() const noexcept { return m_previousSibling; }
    Node *nextSibling() const noexcept { return m_nextSibling; }
    // The parent when it is an element (the document node is not).
    Node *parentElement() const noexcept;
    Node *nextElementSibling() const noexcept;
    Node *firstElementChild() const noexcept;
    std::vector<Node *> childNodes() const;
    std::vector<Node *> elementChildren() const;
    // The node after this one in document order, staying inside `scope` (nullptr: the whole
    // tree). With the subtree skipped, the walk goes on after this node's last descendant.
    Node *nextInTree(const Node *scope) const noexcept;
    Node *nextInTreeSkippingChildren(const Node *scope) const noexcept;
    bool isInclusiveAncestorOf(const Node &other) const noexcept;

    // Attributes, names compared without regard to ASCII case; values are kept as they stand.
    const std::vector<Attribute> &attributes() const noexcept { return m_attributes; }
    bool hasAttribute(QStringView name) const noexcept;
    std::optional<QString> attribute(QStringView name) const;
    // The value, or empty text when the attribute is missing.
    QString attributeOr(QStringView name, const QString &fallback = {}) const;
    void setAttribute(QStringView name, const QString &value);
    bool removeAttribute(QStringView name);

    // All descendant text nodes joined, exactly as they stand.
    QString text() const;
    // Length of text() in UTF-16 code units, without building it.
    qsizetype textLength() const noexcept;

    // The serialised children, and the node with its children.
    QString innerHtml() const;
    QString outerHtml() const;

    // Descendant elements matching `selector`, in document order (the node itself is not
    // searched; ancestors outside it still count for combinators).
    std::vector<Node *> select(const Selector &selector) const;
    Node *selectFirst(const Selector &selector) const;

    // Tree edits. Both nodes must belong to the same document. A node that has a parent is
    // moved. Appending a node to itself or to one of its descendants is refused (returns false).
    bool appendChild(Node &child);
    bool insertBefore(Node &child, Node *reference);
    // Takes the node with its subtree out of the tree; it stays valid (owned by the document).
    void remove() noexcept;

private:
    friend class Document;
    friend class detail::TreeCopy; // keeps attribute names as parsed (SVG's viewBox)

    Kind m_kind;
    Namespace m_namespace = Namespace::Html;
    QString m_value; // tag name of an element, characters of a text or comment, doctype name
    std::vector<Attribute> m_attributes;
    Node *m_parent = nullptr;
    Node *m_firstChild = nullptr;
    Node *m_lastChild = nullptr;
    Node *m_previousSibling = nullptr;
    Node *m_nextSibling = nullptr;
};

} // namespace tavrin::html
