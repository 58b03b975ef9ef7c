/*
 * Nodes form a tree linked by parent, first-child, last-child and sibling pointers in both
 * directions, and only insertBefore and remove rewrite those links. nextInTree walks the tree in
 * document order without recursion, bounded by a scope node; text, textLength, select and
 * selectFirst are all built on it. Attribute names compare case-insensitively, and each lookup,
 * update and removal acts on the first attribute whose name matches.
 */
#include "common/html/node.h"

#include "common/html/selector.h"
#include "common/html/serializer.h"

#include <algorithm>

namespace tavrin::html {

namespace {

// A function-local static, so tagName and data can return a reference even for nodes that have no
// such value.
const QString &emptyText() {
    static const QString empty;
    return empty;
}

bool sameName(QStringView a, QStringView b) noexcept {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

Node::Node(Key, Kind kind, QString nameOrData)
    : m_kind(kind)
    , m_value(std::move(nameOrData)) {}

bool Node::isElement(QStringView tag) const noexcept {
    return m_kind == Kind::Element && sameName(m_value, tag);
}

const QString &Node::tagName() const noexcept {
    return m_kind == Kind::Element ? m_value : emptyText();
}

// A document type's data is its name; elements and the document give the empty string.
const QString &Node::data() const noexcept {
    return (m_kind == Kind::Text || m_kind == Kind::Comment || m_kind == Kind::DocumentType) ? m_value
                                                                                             : emptyText();
}

// A parent that is not an element, such as the document root, gives null.
Node *Node::parentElement() const noexcept {
    return (m_parent != nullptr && m_parent->isElement()) ? m_parent : nullptr;
}

Node *Node::nextElementSibling() const noexcept {
    for (Node *node = m_nextSibling; node != nullptr; node = node->m_nextSibling) {
        if (node->isElement())
            return node;
    }
    return nullptr;
}

Node *Node::firstElementChild() const noexcept {
    for (Node *node = m_firstChild; node != nullptr; node = node->m_nextSibling) {
        if (node->isElement())
            return node;
    }
    return nullptr;
}

std::vector<Node *> Node::childNodes() const {
    std::vector<Node *> nodes;
    for (Node *node = m_firstChild; node != nullptr; node = node->m_nextSibling)
        nodes.push_back(node);
    return nodes;
}

std::vector<Node *> Node::elementChildren() const {
    std::vector<Node *> nodes;
    for (Node *node = m_firstChild; node != nullptr; node = node->m_nextSibling) {
        if (node->isElement())
            nodes.push_back(node);
    }
    return nodes;
}

// One pre-order step: the first child, else the next sibling of this node or of its nearest
// ancestor that has one, never climbing to or past scope. With scope A holding B, and B holding
// only C, the step from C climbs to B, then to A, and stops with null.
Node *Node::nextInTree(const Node *scope) const noexcept {
    if (m_firstChild != nullptr)
        return m_firstChild;
    return nextInTreeSkippingChildren(scope);
}

// Called on scope itself, this returns null at once, so skipping the scope's children ends the
// walk.
Node *Node::nextInTreeSkippingChildren(const Node *scope) const noexcept {
    const Node *node = this;
    while (node != nullptr && node != scope) {
        if (node->m_nextSibling != nullptr)
            return node->m_nextSibling;
        node = node->m_parent;
    }
    return nullptr;
}

// The walk goes up from other, so its cost is other's depth; a node counts as its own ancestor.
bool Node::isInclusiveAncestorOf(const Node &other) const noexcept {
    for (const Node *node = &other; node != nullptr; node = node->m_parent) {
        if (node == this)
            return true;
    }
    return false;
}

bool Node::hasAttribute(QStringView name) const noexcept {
    for (const Attribute &attribute : m_attributes) {
        if (sameName(attribute.name, name))
            return true;
    }
    return false;
}

std::optional<QString> Node::attribute(QStringView name) const {
    for (const Attribute &attribute : m_attributes) {
        if (sameName(attribute.name, name))
            return attribute.value;
    }
    return std::nullopt;
}

QString Node::attributeOr(QStringView name, const QString &fallback) const {
    for (const Attribute &attribute : m_attributes) {
        if (sameName(attribute.name, name))
            return attribute.value;
    }
    return fallback;
}

// An existing match keeps its spelling and only its value changes; a new attribute is stored under
// the lower-cased name.
void Node::setAttribute(QStringView name, const QString &value) {
    for (Attribute &attribute : m_attributes) {
        if (sameName(attribute.name, name)) {
            attribute.value = value;
            return;
        }
    }
    m_attributes.push_back(Attribute{name.toString().toLower(), value});
}

bool Node::removeAttribute(QStringView name) {
    const auto found =
        std::find_if(m_attributes.begin(), m_attributes.end(),
                     [name](const Attribute &attribute) { return sameName(attribute.name, name); });
    if (found == m_attributes.end())
        return false;
    m_attributes.erase(found);
    return true;
}

// Descendant text nodes are joined in document order and comments are skipped; the total length is
// summed first so the result is allocated once.
QString Node::text() const {
    if (m_kind == Kind::Text)
        return m_value;
    QString result;
    result.reserve(textLength());
    for (const Node *node = m_firstChild; node != nullptr; node = node->nextInTree(this)) {
        if (node->m_kind == Kind::Text)
            result += node->m_value;
    }
    return result;
}

qsizetype Node::textLength() const noexcept {
    if (m_kind == Kind::Text)
        return m_value.size();
    qsizetype length = 0;
    for (const Node *node = m_firstChild; node != nullptr; node = node->nextInTree(this)) {
        if (node->m_kind == Kind::Text)
            length += node->m_value.size();
    }
    return length;
}

QString Node::innerHtml() const {
    return serializeChildren(*this);
}

QString Node::outerHtml() const {
    return serializeNode(*this);
}

// Only descendants are tested, never this node itself, and the results come in document order.
std::vector<Node *> Node::select(const Selector &selector) const {
    std::vector<Node *> found;
    for (Node *node = m_firstChild; node != nullptr; node = node->nextInTree(this)) {
        if (node->isElement() && selector.matches(*node))
            found.push_back(node);
    }
    return found;
}

Node *Node::selectFirst(const Selector &selector) const {
    for (Node *node = m_firstChild; node != nullptr; node = node->nextInTree(this)) {
        if (node->isElement() && selector.matches(*node))
            return node;
    }
    return nullptr;
}

bool Node::appendChild(Node &child) {
    return insertBefore(child, nullptr);
}

// A null reference appends. The call returns false for a document node, the node itself, one of
// its own ancestors (which would make a cycle), or a reference that is not a child here. Inserting
// a node before itself changes nothing.
bool Node::insertBefore(Node &child, Node *reference) {
    if (child.m_kind == Kind::Document || &child == this)
        return false;
    // Only a node with children can be an ancestor; fresh nodes skip the walk up the tree.
    if (child.m_firstChild != nullptr && child.isInclusiveAncestorOf(*this))
        return false;
    if (reference != nullptr && reference->m_parent != this)
        return false;
    if (reference == &child)
        return true;
    // Detaching first matters when the child already sits under this node: with children A, B, C,
    // inserting A before C first leaves B, C, so C's previous sibling is B and the result is B, A,
    // C.
    child.remove();
    child.m_parent = this;
    child.m_nextSibling = reference;
    child.m_previousSibling = reference != nullptr ? reference->m_previousSibling : m_lastChild;
    if (child.m_previousSibling != nullptr)
        child.m_previousSibling->m_nextSibling = &child;
    else
        m_firstChild = &child;
    if (reference != nullptr)
        reference->m_previousSibling = &child;
    else
        m_lastChild = &child;
    return true;
}

// A detached node is left as it is; a removed node keeps its own children.
void Node::remove() noexcept {
    if (m_parent == nullptr)
        return;
    if (m_previousSibling != nullptr)
        m_previousSibling->m_nextSibling = m_nextSibling;
    else
        m_parent->m_firstChild = m_nextSibling;
    if (m_nextSibling != nullptr)
        m_nextSibling->m_previousSibling = m_previousSibling;
    else
        m_parent->m_lastChild = m_previousSibling;
    m_parent = nullptr;
    m_previousSibling = nullptr;
    m_nextSibling = nullptr;
}

} // namespace tavrin::html
