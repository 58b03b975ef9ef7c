#pragma once

// Rich text shows other people's words: a Markdown file from a shared collection. Qt's text views
// fetch what such text names (![](http://…) or <img src="file:///…"> in it), which would let a
// stranger's file count who opened it or read this machine's files into view; their documents
// look for a resource in their own loader before anything else. So such text is turned into HTML
// that names nothing to load: every picture becomes a placeholder text, and background pictures
// go.

#include <QString>

namespace tavrin {

// The text that stands where the Markdown shows a picture.
QString imagePlaceholderText();

// The Markdown (GitHub dialect, as the view reads it) as HTML for a rich-text view, with nothing
// in it to load.
QString offlineMarkdownHtml(const QString &markdown);

} // namespace tavrin
