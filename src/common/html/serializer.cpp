/*
 * Turns a node tree back into HTML text. serializeNode writes a node's own start, its content and
 * its end; serializeChildren writes only the content. Both hand the content to appendChildren,
 * which walks the subtree without recursion and calls appendStart and appendEnd for each node it
 * meets. The void and raw-text rules look at the element's namespace as well as its tag, so only
 * HTML elements get them. No state is kept between calls.
 */
#include "common/html/serializer.h"

#include "common/html/node.h"

#include <QStringView>
#include <array>

namespace tavrin::html {

namespace {

bool isHtmlElement(const Node &node) {
    return node.isElement() && node.elementNamespace() == Node::Namespace::Html;
}

bool isVoidElement(const Node &node) {
    if (!isHtmlElement(node))
        return false;
    // Tags are compared through Node::isElement(tag), one by one; no list lookup is built.
    static constexpr std::array<QStringView, 18> voidTags{
        u"area", u"base",  u"basefont", u"bgsound", u"br",   u"col",   u"embed",  u"frame", u"hr",
        u"img",  u"input", u"keygen",   u"link",    u"meta", u"param", u"source", u"track", u"wbr"};
    for (const QStringView tag : voidTags) {
        if (node.isElement(tag))
            return true;
    }
    return false;
}

bool holdsRawText(const Node *parent) {
    static constexpr std::array<QStringView, 7> rawTags{u"style",   u"script",   u"xmp",      u"iframe",
                                                        u"noembed", u"noframes", u"plaintext"};
    // A text node with no parent, or one whose parent is not an HTML element, is escaped like any
    // other text.
    if (parent == nullptr || !isHtmlElement(*parent))
        return false;
    for (const QStringView tag : rawTags) {
        if (parent->isElement(tag))
            return true;
    }
    return false;
}

void appendEscaped(QString &out, const QString &text, bool inAttribute) {
    for (const QChar c : text) {
        switch (c.unicode()) {
        // `&` and no-break space are escaped in both places. `"` is escaped only in attribute
        // values, and `<` and `>` only in text. For example, a<"b" gives a&lt;"b" as text but
        // a<&quot;b&quot; as a value.
        case u'&':
            out += u"&amp;";
            break;
        case 0x00A0:
            out += u"&nbsp;";
            break;
        case u'"':
            if (inAttribute)
                out += u"&quot;";
            else
                out += c;
            break;
        case u'<':
            if (inAttribute)
                out += c;
            else
                out += u"&lt;";
            break;
        case u'>':
            if (inAttribute)
                out += c;
            else
                out += u"&gt;";
            break;
        default:
            out += c;
        }
    }
}

void appendStart(QString &out, const Node &node) {
    switch (node.kind()) {
    case Node::Kind::Element:
        out += u'<';
        out += node.tagName();
        for (const Attribute &attribute : node.attributes()) {
            out += u' ';
            out += attribute.name;
            out += u"=\"";
            appendEscaped(out, attribute.value, true);
            out += u'"';
        }
        out += u'>';
        break;
    case Node::Kind::Text:
        // Raw-text content is written as it stands, so any `<` or `&` in a script or style reaches
        // the output unchanged.
        if (holdsRawText(node.parent()))
            out += node.data();
        else
            appendEscaped(out, node.data(), false);
        break;
    case Node::Kind::Comment:
        // Comment and doctype data are written without escaping; a Document node writes nothing of
        // its own.
        out += u"<!--";
        out += node.data();
        out += u"-->";
        break;
    case Node::Kind::DocumentType:
        out += u"<!DOCTYPE ";
        out += node.data();
        out += u'>';
        break;
    case Node::Kind::Document:
        break;
    }
}

void appendEnd(QString &out, const Node &node) {
    if (node.isElement() && !isVoidElement(node)) {
        out += u"</";
        out += node.tagName();
        out += u'>';
    }
}

// Walks the children of `scope` in document order without recursion: a start is written on the
// way down, an end on the way back up.
void appendChildren(QString &out, const Node &scope) {
    const Node *node = scope.firstChild();
    while (node != nullptr) {
        appendStart(out, *node);
        // A void element is never entered, even when the tree gives it children, so they are
        // dropped.
        if (node->firstChild() != nullptr && !isVoidElement(*node)) {
            node = node->firstChild();
            continue;
        }
        appendEnd(out, *node);
        // Climbs until an ancestor has a next sibling, writing each end tag on the way. Stopping
        // at `scope` keeps its own end tag out. For scope <p> holding <b>x</b>y: after x it climbs
        // to b and writes </b>, then moves to y. After y it climbs to p, stops, and the loop ends.
        while (node != &scope && node->nextSibling() == nullptr) {
            node = node->parent();
            if (node != &scope)
                appendEnd(out, *node);
        }
        node = node == &scope ? nullptr : node->nextSibling();
    }
}

} // namespace

QString serializeChildren(const Node &node) {
    QString out;
    if (!isVoidElement(node))
        appendChildren(out, node);
    return out;
}

QString serializeNode(const Node &node) {
    QString out;
    appendStart(out, node);
    if (!isVoidElement(node))
        appendChildren(out, node);
    appendEnd(out, node);
    return out;
}

} // namespace tavrin::html
