/*
 * Finds the main content of a parsed HTML page and renders it as plain text or as trimmed HTML.
 * Both extraction paths first strip noise elements. findContentRoot then picks a root from
 * semantic tags, or by descending from body along the child with the most non-link text, weighed
 * in one pass by weighSubtree. The text path collects heading, paragraph and list blocks under
 * that root. The HTML path makes image and link addresses absolute and drops styling attributes
 * before cutting to size. Selectors are parsed once and kept in function-local statics.
 */
#include "services/article_extraction.h"

#include "common/html/selector.h"
#include "common/html/text_cut.h"

#include <QStringList>
#include <array>
#include <unordered_map>

namespace tavrin {

using html::Document;
using html::Node;
using html::Selector;

namespace {

// Text length, in UTF-16 units, that a candidate must exceed to count as content.
constexpr qsizetype minimumContentLength = 200;
// A child is taken only when its score is at least this share of its parent's: a parent scoring
// 1,000 needs a child of 600 or more.
constexpr double descentRatio = 0.6;

const Selector &noiseSelector() {
    static const Selector selector = Selector::parse(
        u"script, style, noscript, template, svg, nav, header, footer, iframe, aside, button, input, select, "
        u"textarea, [role=navigation], [role=banner], [role=contentinfo]");
    return selector;
}

const Selector &textBlockSelector() {
    static const Selector selector = Selector::parse(u"h1, h2, h3, h4, h5, h6, p, li, blockquote, pre");
    return selector;
}

const Selector &imageSelector() {
    static const Selector selector = Selector::parse(u"img");
    return selector;
}

const Selector &linkSelector() {
    static const Selector selector = Selector::parse(u"a");
    return selector;
}

// Stripped from every element except img in the HTML copy.
constexpr std::array<QStringView, 16> presentationalAttributes{
    u"style",      u"class", u"size",   u"color",  u"face",        u"align",       u"valign", u"bgcolor",
    u"background", u"width", u"height", u"border", u"cellpadding", u"cellspacing", u"id",     u"onclick"};

// Dropped after src is made absolute, so the copy loads images only through the rewritten src.
constexpr std::array<QStringView, 3> lazyImageAttributes{u"srcset", u"loading", u"data-src"};

// Text length of an element and the part of it inside its descendant links; the content score
// is their difference.
struct TextWeight {
    qsizetype text = 0;
    qsizetype linkText = 0;
    qsizetype score() const { return text - linkText; }
};

// The weights of `top` and of every element below it, from one walk of the subtree. Each
// element hands its totals to its parent when the walk leaves it, so the walk stays linear
// however deep the page is nested.
std::unordered_map<const Node *, TextWeight> weighSubtree(const Node &top) {
    std::unordered_map<const Node *, TextWeight> weights;
    weights[&top] = {};
    const auto leave = [&weights](const Node &element) {
        const TextWeight own = weights[&element];
        // Parents are entered before their children, so the parent's entry already holds its own
        // text when a child's totals arrive.
        TextWeight &parent = weights[element.parent()];
        parent.text += own.text;
        // A link's whole text becomes link text of its parent and is passed on upward. A div with
        // 300 units of text, 100 of them inside a link, scores 200.
        parent.linkText += own.linkText + (element.isElement(u"a") ? own.text : 0);
    };
    const Node *node = top.firstChild();
    while (node != nullptr) {
        if (node->kind() == Node::Kind::Text) {
            // Text is credited to its immediate parent; nodes that are neither text nor element
            // add nothing.
            weights[node->parent()].text += node->data().size();
        } else if (node->isElement()) {
            weights[node] = {};
            if (node->firstChild() != nullptr) {
                node = node->firstChild();
                continue;
            }
            leave(*node);
        }
        // Climbing out of finished subtrees closes each ancestor on the way but never top, whose
        // totals stay as gathered.
        while (node != &top && node->nextSibling() == nullptr) {
            node = node->parent();
            if (node != &top)
                leave(*node);
        }
        node = node == &top ? nullptr : node->nextSibling();
    }
    return weights;
}

// At each level takes the element child with the highest score, keeping the first on a tie. Stops
// when no child scores above zero, when the best is 200 or less, or when it falls below 60% of the
// current element's score.
Node *descendFrom(Node &start) {
    const std::unordered_map<const Node *, TextWeight> weights = weighSubtree(start);
    Node *current = &start;
    for (;;) {
        Node *best = nullptr;
        qsizetype bestScore = 0;
        for (Node *child = current->firstElementChild(); child != nullptr;
             child = child->nextElementSibling()) {
            // at() finds every element child, since the walk entered each element below start.
            const qsizetype score = weights.at(child).score();
            if (score > bestScore) {
                best = child;
                bestScore = score;
            }
        }
        const qsizetype currentScore = weights.at(current).score();
        if (best == nullptr || bestScore <= minimumContentLength ||
            double(bestScore) < descentRatio * double(currentScore))
            return current;
        current = best;
    }
}

// Headings become that many '#' marks, so h3 "Итоги" gives "### Итоги"; the clamp keeps the level
// between one and six.
QString textBlock(const Node &block) {
    const QString text = block.text().simplified();
    if (text.isEmpty())
        return text;
    const QString tag = block.tagName().toLower();
    if (tag.size() == 2 && tag.front() == u'h') {
        int level = tag.back().digitValue();
        if (level < 0)
            level = 2;
        level = std::clamp(level, 1, 6);
        return QString(level, u'#') + u' ' + text;
    }
    if (tag == u"li")
        return QStringLiteral("• ") + text;
    return text;
}

} // namespace

void removeNoiseElements(Document &document) {
    // select returns the matches gathered in advance, so removing one element does not disturb the
    // loop.
    for (Node *element : document.select(noiseSelector())) {
        if (element->parent() != nullptr)
            element->remove();
    }
}

Node *findContentRoot(const Document &document) {
    static const std::array<Selector, 3> candidates{Selector::parse(u"article"), Selector::parse(u"main"),
                                                    Selector::parse(u"[role=main]")};
    for (const Selector &candidate : candidates) {
        Node *found = document.selectFirst(candidate);
        // A semantic tag holding only a short caption is passed over in favour of the next
        // candidate or the descent from body.
        if (found != nullptr && found->text().trimmed().size() > minimumContentLength)
            return found;
    }
    Node *body = document.body();
    if (body == nullptr)
        return document.htmlElement();
    return descendFrom(*body);
}

QString extractArticleText(Document &document) {
    removeNoiseElements(document);
    const Node *root = findContentRoot(document);
    if (root == nullptr)
        return {};

    QStringList blocks;
    qsizetype joinedLength = 0;
    for (const Node *block : root->select(textBlockSelector())) {
        QString text = textBlock(*block);
        if (text.isEmpty())
            continue;
        // Tracks the length of the final join, counting the two-unit blank line between blocks, so
        // the loop can stop once the cap is passed.
        joinedLength += text.size() + (blocks.isEmpty() ? 0 : 2);
        blocks.push_back(std::move(text));
        // Whatever follows would be cut off anyway.
        if (joinedLength > articleTextCap)
            break;
    }
    QString result = blocks.join(u"\n\n");
    // When the root has no recognised blocks, its whole text with whitespace collapsed is used
    // instead.
    if (result.trimmed().isEmpty())
        result = root->text().simplified();
    return html::cutToLength(result, articleTextCap);
}

QString extractArticleHtml(Document &document, const QUrl &pageUri) {
    removeNoiseElements(document);
    Node *root = findContentRoot(document);
    if (root == nullptr)
        return {};

    for (Node *image : root->select(imageSelector())) {
        const QString src = image->attributeOr(u"src");
        if (!src.isEmpty())
            image->setAttribute(u"src", resolveReference(pageUri, src));
        for (const QStringView name : lazyImageAttributes)
            image->removeAttribute(name);
    }
    for (Node *link : root->select(linkSelector())) {
        const QString href = link->attributeOr(u"href");
        if (!href.isEmpty())
            link->setAttribute(u"href", resolveReference(pageUri, href));
    }
    // Visits every node below root in document order.
    for (Node *node = root->firstChild(); node != nullptr; node = node->nextInTree(root)) {
        // Images keep all their attributes, width and height included.
        if (!node->isElement() || node->isElement(u"img"))
            continue;
        for (const QStringView name : presentationalAttributes)
            node->removeAttribute(name);
    }
    return html::cutToLength(root->innerHtml(), articleHtmlCap);
}

QString resolveReference(const QUrl &base, const QString &value) {
    // TolerantMode accepts small slips such as spaces. On a page at /news/item, "img/a.png"
    // becomes the page's scheme and host followed by /news/img/a.png.
    const QUrl reference(value, QUrl::TolerantMode);
    if (!reference.isValid())
        return value;
    const QUrl resolved = base.resolved(reference);
    if (!resolved.isValid())
        return value;
    return resolved.toString(QUrl::FullyEncoded);
}

} // namespace tavrin
