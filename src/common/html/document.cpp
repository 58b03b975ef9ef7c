/*
 * Every node of one page lives in a NodeStore and is made through add, both for the root the
 * constructor creates and for each create method. New nodes start outside the tree. htmlElement
 * looks only at the root's direct children, and head and body look only at the direct children of
 * that html element.
 */
#include "common/html/document.h"

#include <algorithm>
#include <memory>

namespace tavrin::html {

// Nodes in blocks that are never moved or given back before the document goes. Blocks double
// from a few nodes, enough for a fragment, to a thousand for a large page: one allocation per
// many nodes instead of one per handful.
class Document::NodeStore {
public:
    NodeStore() = default;
    NodeStore(const NodeStore &) = delete;
    NodeStore &operator=(const NodeStore &) = delete;
    // Only the used slots of each block were constructed, so only those are destroyed before the
    // whole block is given back.
    ~NodeStore() {
        for (const Block &block : m_blocks) {
            std::destroy_n(block.nodes, block.used);
            std::allocator<Node>().deallocate(block.nodes, block.capacity);
        }
    }

    // The node is built in the next free slot of the last block, and a new block opens only when
    // that one is full; the reference stays valid until the store is destroyed.
    Node &add(Node::Key key, Node::Kind kind, const QString &value) {
        if (m_blocks.empty() || m_blocks.back().used == m_blocks.back().capacity)
            grow();
        Block &block = m_blocks.back();
        Node *node = std::construct_at(block.nodes + block.used, key, kind, value);
        ++block.used;
        return *node;
    }

private:
    struct Block {
        Node *nodes;
        std::size_t used;
        std::size_t capacity;
    };
    static constexpr std::size_t kFirstBlock = 8;
    static constexpr std::size_t kLargestBlock = 1024;

    // Capacities run 8, 16, 32 and so on up to 1024, then stay at 1024: a page of 3000 nodes fills
    // blocks totalling 2040 and then one more block of 1024.
    void grow() {
        const std::size_t capacity =
            m_blocks.empty() ? kFirstBlock : std::min(m_blocks.back().capacity * 2, kLargestBlock);
        m_blocks.reserve(m_blocks.size() + 1); // nothing can fail once the block is taken
        m_blocks.push_back(Block{std::allocator<Node>().allocate(capacity), 0, capacity});
    }

    std::vector<Block> m_blocks;
};

// m_nodes is declared before m_root, so the store exists when add makes the root; swapping those
// two declarations would call add on a null store.
Document::Document()
    : m_nodes(std::make_unique<NodeStore>())
    , m_root(&add(Node::Kind::Document, QString())) {}

Node &Document::add(Node::Kind kind, const QString &value) {
    return m_nodes->add(Node::Key{}, kind, value);
}

// Defaulted here, where NodeStore is complete, as unique_ptr requires; a move hands over the store
// itself, so no node's address changes.
Document::Document(Document &&other) noexcept = default;
Document &Document::operator=(Document &&other) noexcept = default;
Document::~Document() = default;

Node *Document::htmlElement() const noexcept {
    for (Node *node = root().firstChild(); node != nullptr; node = node->nextSibling()) {
        if (node->isElement(u"html"))
            return node;
    }
    return nullptr;
}

Node *Document::head() const noexcept {
    const Node *html = htmlElement();
    if (html == nullptr)
        return nullptr;
    for (Node *node = html->firstChild(); node != nullptr; node = node->nextSibling()) {
        if (node->isElement(u"head"))
            return node;
    }
    return nullptr;
}

Node *Document::body() const noexcept {
    const Node *html = htmlElement();
    if (html == nullptr)
        return nullptr;
    for (Node *node = html->firstChild(); node != nullptr; node = node->nextSibling()) {
        if (node->isElement(u"body"))
            return node;
    }
    return nullptr;
}

Node &Document::createElement(const QString &tagName, Node::Namespace ns) {
    Node &element = add(Node::Kind::Element, tagName);
    element.m_namespace = ns;
    return element;
}

Node &Document::createText(const QString &data) {
    return add(Node::Kind::Text, data);
}

Node &Document::createComment(const QString &data) {
    return add(Node::Kind::Comment, data);
}

// The ids are kept as publicid and systemid attributes, and only when non-empty, so an empty id
// and a missing one read the same.
Node &Document::createDocumentType(const QString &name, const QString &publicId, const QString &systemId) {
    Node &doctype = add(Node::Kind::DocumentType, name);
    if (!publicId.isEmpty())
        doctype.m_attributes.push_back(Attribute{QStringLiteral("publicid"), publicId});
    if (!systemId.isEmpty())
        doctype.m_attributes.push_back(Attribute{QStringLiteral("systemid"), systemId});
    return doctype;
}

} // namespace tavrin::html
