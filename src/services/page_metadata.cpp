/*
 * Builds a web page's card metadata from its parsed HTML. Meta tags supply the title, description,
 * image and type. A missing title falls back to the title element. The first icon link gives the
 * favicon, or the favicon service's URL when there is none. Without an image tag, the largest
 * plausible image inside the content root becomes the cover. pageMetadataFromHtml runs these steps
 * in order, reading everything it needs before the article extractions run. pageMetadataMap is the
 * answer used when no page could be read at all.
 */
#include "services/page_metadata.h"

#include "common/html/selector.h"
#include "services/article_extraction.h"

#include <array>
#include <limits>

namespace tavrin {

using html::Document;
using html::Node;
using html::Selector;

namespace {

// Only a declared side from 1 to 149 counts as too small; a side that is missing or unreadable
// reads as 0 and does not reject the image.
constexpr int minimumImageSide = 150;

struct MetaTags {
    QString title;
    QString description;
    QString image;
    QString type;
};

// og values overwrite whatever came before, even with empty content; the fill-in keys only set
// a value that is still empty, so the first non-empty one wins. Keys compare exactly.
MetaTags readMetaTags(const Document &document) {
    static const Selector metaSelector = Selector::parse(u"meta");
    MetaTags tags;
    for (const Node *meta : document.select(metaSelector)) {
        // A property attribute that is present wins even when its value is empty; only when it is
        // absent does name count, so a tag carrying both is keyed by property.
        const QString key = meta->attribute(u"property").value_or(meta->attributeOr(u"name"));
        const QString content = meta->attributeOr(u"content");
        if (key == u"og:title")
            tags.title = content;
        else if (key == u"og:description")
            tags.description = content;
        else if (key == u"og:image")
            tags.image = content;
        else if (key == u"og:type")
            tags.type = content;
        else if ((key == u"description" || key == u"twitter:description") && tags.description.isEmpty())
            tags.description = content;
        else if (key == u"twitter:title" && tags.title.isEmpty())
            tags.title = content;
        else if (key == u"twitter:image" && tags.image.isEmpty())
            tags.image = content;
    }
    return tags;
}

QString pageOrigin(const QUrl &pageUri) {
    QUrl origin;
    origin.setScheme(pageUri.scheme());
    origin.setHost(pageUri.host());
    const int port = pageUri.port();
    const int defaultPort = pageUri.scheme() == u"https" ? 443 : pageUri.scheme() == u"http" ? 80 : -1;
    if (port != -1 && port != defaultPort)
        origin.setPort(port);
    return origin.toString();
}

// The same words as the pattern
// "logo|banner|sprite|icon|avatar|smile|smajl|pixel|header|button|imdb|kinopoisk|rating|stars?|badge|ad[_-]|counter",
// searched anywhere in the text ("stars?" is found wherever "star" is).
bool looksDecorative(const QString &lowerText) {
    // The match is by substring and case-sensitive, so callers pass lowercase text; "header" also
    // catches "headers", and "ad_" and "ad-" stand for the pattern's ad[_-].
    static constexpr std::array<QStringView, 18> words{
        u"logo",   u"banner", u"sprite",    u"icon",   u"avatar", u"smile", u"smajl", u"pixel", u"header",
        u"button", u"imdb",   u"kinopoisk", u"rating", u"star",   u"badge", u"ad_",   u"ad-",   u"counter"};
    for (const QStringView word : words) {
        if (lowerText.contains(word))
            return true;
    }
    return false;
}

// A width or height attribute as a whole number; 0 when missing or not a plain integer: ASCII
// digits only (no sign, space or unit) and no larger than an int, so that no page can make the
// area overflow.
qint64 imageSide(const Node &image, QStringView name) {
    const QString text = image.attributeOr(name);
    // Ten digits at most keeps the value below 10^10, which qint64 holds, so the loop cannot
    // overflow before the int check.
    if (text.isEmpty() || text.size() > 10)
        return 0;
    qint64 value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return 0;
        value = value * 10 + (c.unicode() - u'0');
    }
    // For example "3000000000" parses but exceeds the int range, so it gives 0, the same as a
    // missing attribute.
    return value <= std::numeric_limits<int>::max() ? value : 0;
}

bool isSmall(qint64 side) {
    // For example width 100 rejects the image, while width 0 (undeclared) with height 0 lets it
    // through.
    return side >= 1 && side < minimumImageSide;
}

} // namespace

QMap<QString, QString> PageMetadata::toMap() const {
    return {{QStringLiteral("title"), title},      {QStringLiteral("description"), description},
            {QStringLiteral("image"), image},      {QStringLiteral("favicon"), favicon},
            {QStringLiteral("type"), type},        {QStringLiteral("fullText"), fullText},
            {QStringLiteral("fullHtml"), fullHtml}};
}

std::optional<QUrl> parsePageUrl(const QString &urlText) {
    // An empty text yields an empty QUrl rather than none, so pageMetadataMap still builds a
    // favicon URL, with an empty host.
    if (urlText.isEmpty())
        return QUrl();
    QUrl url(urlText, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QString faviconServiceUrl(const QString &serviceBase, const QString &host) {
    // The host is not percent-encoded or checked here.
    return serviceBase + QStringLiteral("/s2/favicons?domain=") + host;
}

PageMetadata pageMetadataMap(const QString &urlText, const QString &faviconServiceBase) {
    PageMetadata metadata;
    metadata.type = QStringLiteral("website");
    if (const std::optional<QUrl> url = parsePageUrl(urlText))
        metadata.favicon = faviconServiceUrl(faviconServiceBase, url->host());
    return metadata;
}

QString findFavicon(const Document &document, const QUrl &pageUri, const QString &faviconServiceBase) {
    static const Selector linkSelector = Selector::parse(u"link");
    for (const Node *link : document.select(linkSelector)) {
        // rel is lowercased and matched by substring, so "shortcut icon" and "apple-touch-icon"
        // both qualify; the first such link in document order decides.
        if (!link->attributeOr(u"rel").toLower().contains(u"icon"))
            continue;
        const QString href = link->attributeOr(u"href");
        if (href.isEmpty())
            continue;
        // Anything beginning with "http" is returned unchanged, with no further resolving.
        if (href.startsWith(u"http"))
            return href;
        if (href.startsWith(u"//"))
            return pageUri.scheme() + u':' + href;
        // Deliberately from the site root: a bare "img/fav.ico" means the site's icon folder.
        return pageOrigin(pageUri) + (href.startsWith(u'/') ? QString() : QStringLiteral("/")) + href;
    }
    // Reached only when no link has an icon rel together with a non-empty href.
    return faviconServiceUrl(faviconServiceBase, pageUri.host());
}

QString findCoverImage(const Document &document, const QUrl &pageUri) {
    static const Selector imageSelector = Selector::parse(u"img");
    const Node *root = findContentRoot(document);
    // Without a content root there is no cover, even when the page has images elsewhere.
    if (root == nullptr)
        return {};
    const Node *best = nullptr;
    // Starting below zero lets the first image that passes the filters win even with score 0;
    // later images replace it only with a strictly larger area, so ties keep the earlier one.
    qint64 bestScore = -1;
    for (const Node *image : root->select(imageSelector)) {
        const QString src = image->attributeOr(u"src");
        if (src.isEmpty() || src.startsWith(u"data:"))
            continue;
        // src, alt and class are joined and lowercased, so a decorative word in any one of them
        // rejects the image.
        const QString probe =
            (src + u' ' + image->attributeOr(u"alt") + u' ' + image->attributeOr(u"class")).toLower();
        if (looksDecorative(probe))
            continue;
        const qint64 width = imageSide(*image, u"width");
        const qint64 height = imageSide(*image, u"height");
        if (isSmall(width) || isSmall(height))
            continue;
        // An unknown side counts as 0, so an image 800 wide with no height scores the same as one
        // with no size at all.
        const qint64 score = width * height;
        if (score > bestScore) {
            best = image;
            bestScore = score;
        }
    }
    return best == nullptr ? QString() : resolveReference(pageUri, best->attributeOr(u"src"));
}

PageMetadata pageMetadataFromHtml(const QString &htmlText, const QUrl &pageUri,
                                  const QString &faviconServiceBase) {
    Document document = Document::parse(htmlText);
    const MetaTags tags = readMetaTags(document);

    PageMetadata metadata;
    metadata.title = tags.title;
    metadata.description = tags.description;
    // An og:type tag with empty content still overwrites, and then also gives "website" here.
    metadata.type = tags.type.isEmpty() ? QStringLiteral("website") : tags.type;
    // This runs only when og:title and twitter:title both left the title empty.
    if (metadata.title.isEmpty()) {
        static const Selector titleSelector = Selector::parse(u"title");
        if (const Node *title = document.selectFirst(titleSelector))
            metadata.title = title->text();
    }
    // The favicon and the cover are both read before the extractions below, which may change the
    // document.
    metadata.favicon = findFavicon(document, pageUri, faviconServiceBase);
    // A relative og:image would be a broken cover: resolve it like the article's own images.
    metadata.image =
        tags.image.isEmpty() ? findCoverImage(document, pageUri) : resolveReference(pageUri, tags.image);
    // Text first: the HTML form rewrites attributes the text form must not see.
    metadata.fullText = extractArticleText(document);
    metadata.fullHtml = extractArticleHtml(document, pageUri);
    return metadata;
}

} // namespace tavrin
