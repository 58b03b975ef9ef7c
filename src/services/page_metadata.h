#pragma once

// The card metadata of a web page, taken from its parsed HTML: title, description, cover image,
// favicon and declared type from the page's meta and link elements and its article, plus the
// article's archived text and HTML.

#include "common/html/document.h"

#include <QMap>
#include <QString>
#include <QUrl>
#include <optional>

namespace tavrin {

struct PageMetadata {
    QString title;
    QString description;
    QString image;   // absolute URL, or empty
    QString favicon; // absolute URL, or the favicon service's URL for the page's host
    QString type;    // og:type, "website" when the page declares none
    QString fullText;
    QString fullHtml;

    // The seven keys "title", "description", "image", "favicon", "type", "fullText", "fullHtml".
    QMap<QString, QString> toMap() const;

    friend bool operator==(const PageMetadata &, const PageMetadata &) = default;
};

// A URL text parsed strictly; none when it does not parse. Empty text is an empty reference.
std::optional<QUrl> parsePageUrl(const QString &urlText);

// `serviceBase` + "/s2/favicons?domain=" + `host`, the host appended as it stands.
QString faviconServiceUrl(const QString &serviceBase, const QString &host);

// The answer when a page cannot be read: everything empty, type "website", and the favicon
// service's URL for the URL's host (empty when the text does not parse as a URL).
PageMetadata pageMetadataMap(const QString &urlText, const QString &faviconServiceBase);

// The first link element whose rel contains "icon" and whose href is not empty, made absolute
// against the page's origin; the favicon service's URL when there is none.
QString findFavicon(const html::Document &document, const QUrl &pageUri, const QString &faviconServiceBase);

// The largest suitable img of the article (no logos, icons, counters or tiny images), resolved
// against the page; empty when there is none. Call it before any extraction changes the document.
QString findCoverImage(const html::Document &document, const QUrl &pageUri);

// Everything of the page's metadata from its decoded HTML text. `pageUri` is the requested URL,
// the base of every relative reference.
PageMetadata pageMetadataFromHtml(const QString &htmlText, const QUrl &pageUri,
                                  const QString &faviconServiceBase);

} // namespace tavrin
