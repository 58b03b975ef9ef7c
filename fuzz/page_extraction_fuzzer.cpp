// Fuzz target for reading a fetched page: charset sniffing and decoding, HTML parsing, the
// metadata, the article text and HTML, selector parsing and matching, and re-parsing our own
// serialisation. Besides crashes and sanitizer reports it checks the promises callers rely on:
// the caps, the nesting cap of the parse, and no cut through a surrogate pair.

#include "common/html/document.h"
#include "common/html/selector.h"
#include "services/article_extraction.h"
#include "services/charset_decoding.h"
#include "services/page_metadata.h"

#include <QByteArrayView>
#include <QString>
#include <QUrl>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool condition, const char *what) {
    if (!condition) {
        std::fprintf(stderr, "broken promise: %s\n", what);
        std::abort();
    }
}

bool endsInsidePair(const QString &text) {
    return !text.isEmpty() && text.back().isHighSurrogate();
}

// The first line, when short, doubles as a selector to parse and run against the page.
void trySelector(QByteArrayView input, const tavrin::html::Document &document) {
    const qsizetype end = input.indexOf('\n');
    if (end <= 0 || end > 80)
        return;
    try {
        const auto selector = tavrin::html::Selector::parse(QString::fromUtf8(input.first(end)));
        for (const tavrin::html::Node *node : document.select(selector))
            check(node->isElement(), "selector matched a non-element");
    } catch (const tavrin::html::SelectorSyntaxError &) {
    }
}

int deepestNesting(const tavrin::html::Document &document) {
    int deepest = 0;
    for (const tavrin::html::Node *node = &document.root(); node != nullptr;
         node = node->nextInTree(nullptr)) {
        if (node->firstChild() != nullptr)
            continue;
        int depth = 0;
        for (const tavrin::html::Node *up = node; up->parent() != nullptr; up = up->parent())
            ++depth;
        deepest = std::max(deepest, depth);
    }
    return deepest;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArrayView body(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = tavrin::decodeResponseBody(QByteArrayView(), body);
    static const QUrl page(QStringLiteral("https://example.com/dir/page.html?x=1"));

    const tavrin::PageMetadata metadata =
        tavrin::pageMetadataFromHtml(text, page, QStringLiteral("https://favicons.test"));
    check(metadata.fullText.size() <= tavrin::articleTextCap, "text cap");
    check(metadata.fullHtml.size() <= tavrin::articleHtmlCap, "html cap");
    check(!endsInsidePair(metadata.fullText) && !endsInsidePair(metadata.fullHtml), "surrogate pair cut");
    check(!metadata.type.isEmpty() && !metadata.favicon.isEmpty(), "type and favicon always set");

    tavrin::html::Document document = tavrin::html::Document::parse(text);
    check(deepestNesting(document) <= tavrin::html::Document::maxParsedDepth, "nesting cap");
    trySelector(body, document);
    const QString serialised = document.root().innerHtml();
    const tavrin::html::Document again = tavrin::html::Document::parse(serialised);
    check(again.root().textLength() >= 0, "re-parse");
    return 0;
}
