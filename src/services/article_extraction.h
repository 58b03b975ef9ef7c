#pragma once

// Article extraction: the readable part of a parsed page as plain text (the card's archived
// text) and as a cleaned HTML fragment with absolute links (its archived copy). The operations
// change the document in place: both extraction forms first remove the page's noise elements.

#include "common/html/document.h"

#include <QString>
#include <QUrl>

namespace tavrin {

inline constexpr qsizetype articleTextCap = 100'000; // UTF-16 code units
inline constexpr qsizetype articleHtmlCap = 400'000;

// Removes scripts, styles, navigation, headers, footers, asides, forms' controls and the like.
void removeNoiseElements(html::Document &document);

// The element that holds the article: the first of article / main / [role=main] with more than
// 200 characters of trimmed text, else the result of descending from body towards the child
// with the most text outside links; html when the page has no body; nullptr without html.
html::Node *findContentRoot(const html::Document &document);

// Headings as "#" marks, list items after "• ", blocks joined by blank lines; "" without a root.
QString extractArticleText(html::Document &document);

// The root's inner HTML with absolute img src and a href (resolved against `pageUri`) and
// presentational attributes removed; "" without a root.
QString extractArticleHtml(html::Document &document, const QUrl &pageUri);

// `value` resolved against `base` as a reference, written back in its encoded form; `value`
// itself when it is no valid reference.
QString resolveReference(const QUrl &base, const QString &value);

} // namespace tavrin
