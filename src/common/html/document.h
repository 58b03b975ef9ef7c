#pragma once

// A parsed HTML page as a mutable tree. The document owns every node it made, including nodes
// taken out of the tree, until it is destroyed.

#include "common/html/node.h"

#include <QString>
#include <QStringView>
#include <memory>
#include <vector>

namespace tavrin::html {

class Document {
public:
    // Elements are nested at most this deep; the parser places deeper ones beside each other
    // at this depth, as browsers do, so that no page can make later walks quadratic in depth.
    static constexpr int maxParsedDepth = 512;

    Document();
    Document(Document &&other) noexcept;
    Document &operator=(Document &&other) noexcept;
    ~Document();

    // Parses any text into the tree a browser builds for it (the HTML standard's tree
    // construction with scripting off): implied html/head/body, auto-closed and re-parented
    // elements, decoded character references, lower-cased names, `svg` and `math` subtrees in
    // their namespaces, CR LF read as LF. Throws only when memory runs out.
    static Document parse(QStringView html);

    Node &root() noexcept { return *m_root; }
    const Node &root() const noexcept { return *m_root; }
    // The top `html` element, its first `head` and its first `body` child, when present.
    Node *htmlElement() const noexcept;
    Node *head() const noexcept;
    Node *body() const noexcept;

    std::vector<Node *> select(const Selector &selector) const { return root().select(selector); }
    Node *selectFirst(const Selector &selector) const { return root().selectFirst(selector); }

    // New nodes, not yet in the tree.
    Node &createElement(const QString &tagName, Node::Namespace ns = Node::Namespace::Html);
    Node &createText(const QString &data);
    Node &createComment(const QString &data);
    Node &createDocumentType(const QString &name, const QString &publicId, const QString &systemId);

private:
    class NodeStore;
    Node &add(Node::Kind kind, const QString &value);

    // Nodes never move once made, so the links between them stay valid as the store grows.
    std::unique_ptr<NodeStore> m_nodes;
    Node *m_root;
};

} // namespace tavrin::html
