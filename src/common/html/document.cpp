#include "common/html/document.h"

namespace tavrin::html {

Document::Document()
    : m_nodes(std::make_unique<std::deque<Node>>()) {
    m_nodes->emplace_back(Node::Key{}, Node::Kind::Document, QString());
}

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
    Node &element = m_nodes->emplace_back(Node::Key{}, Node::Kind::Element, tagName);
    element.m_namespace = ns;
    return element;
}

Node &Document::createText(const QString &data) {
    return m_nodes->emplace_back(Node::Key{}, Node::Kind::Text, data);
}

Node &Document::createComment(const QString &data) {
    return m_nodes->emplace_back(Node::Key{}, Node::Kind::Comment, data);
}

Node &Document::createDocumentType(const QString &name, const QString &publicId, const QString &systemId) {
    Node &doctype = m_nodes->emplace_back(Node::Key{}, Node::Kind::DocumentType, name);
    if (!publicId.isEmpty())
        doctype.m_attributes.push_back(Attribute{QStringLiteral("publicid"), publicId});
    if (!systemId.isEmpty())
        doctype.m_attributes.push_back(Attribute{QStringLiteral("systemid"), systemId});
    return doctype;
}

} // namespace tavrin::html
