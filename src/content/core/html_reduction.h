#pragma once

// The archived HTML of an untrusted page reduced to what the rich-text view draws well and may
// load: paragraphs, headings, lists, quotes, code, simple tables, inline emphasis, links and
// pictures from the web. Everything that could run, load anything but an image, or break the
// reading column is left out: scripts, styles, frames, forms, embedded objects, inline styles,
// classes, event handlers and every other attribute.

#include <QString>
#include <QStringView>
#include <QUrl>

namespace tavrin {

struct HtmlReductionOptions {
    // Where relative addresses point; links and pictures of the archive are already absolute.
    QUrl baseUrl;
    // The reading column's width in logical pixels: pictures are scaled down to it.
    int maxImageWidth = 720;
};

QString reduceArticleHtml(QStringView html, const HtmlReductionOptions &options = {});

// Whether the reader may hand a tapped link to the platform: http and https with a host, and
// mailto. Anything else (javascript:, file:, custom protocol handlers) is refused.
bool isOpenableLink(const QString &link);

} // namespace tavrin
