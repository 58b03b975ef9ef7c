#include "content/core/html_reduction.h"

#include "common/html/document.h"
#include "common/launch_url.h"
#include "services/article_extraction.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace tavrin {

namespace {

using html::Node;

enum class Treatment {
    Drop,   // the element with everything inside it
    Unwrap, // its children take its place
    Keep,   // written as `tag`, without attributes unless the tag keeps some
};

struct Rule {
    Treatment treatment = Treatment::Unwrap;
    QString tag; // the tag written out for Keep
};

const QHash<QString, Rule> &rules() {
    static const QHash<QString, Rule> table = [] {
        QHash<QString, Rule> t;
        const auto keep = [&t](std::initializer_list<const char *> names) {
            for (const char *name : names) {
                t.insert(QString::fromLatin1(name), Rule{Treatment::Keep, QString::fromLatin1(name)});
            }
        };
        const auto drop = [&t](std::initializer_list<const char *> names) {
            for (const char *name : names) {
                t.insert(QString::fromLatin1(name), Rule{Treatment::Drop, {}});
            }
        };
        keep({"p",   "h1",  "h2",  "h3",    "h4",    "h5",     "h6",    "ul",    "ol",  "li", "blockquote",
              "pre", "hr",  "br",  "table", "thead", "tbody",  "tfoot", "tr",    "td",  "th", "dl",
              "dt",  "dd",  "a",   "img",   "b",     "strong", "i",     "em",    "u",   "s",  "strike",
              "del", "sub", "sup", "code",  "kbd",   "samp",   "tt",    "small", "big", "div"});
        // Blocks the rich-text engine does not know are written as plain blocks.
        for (const char *name : {"section", "article", "main", "header", "footer", "figure", "figcaption",
                                 "address", "details", "summary", "center", "caption"}) {
            t.insert(QString::fromLatin1(name), Rule{Treatment::Keep, QStringLiteral("div")});
        }
        t.insert(QStringLiteral("ins"), Rule{Treatment::Keep, QStringLiteral("u")});
        t.insert(QStringLiteral("var"), Rule{Treatment::Keep, QStringLiteral("i")});
        t.insert(QStringLiteral("cite"), Rule{Treatment::Keep, QStringLiteral("i")});
        t.insert(QStringLiteral("dfn"), Rule{Treatment::Keep, QStringLiteral("i")});
        // Anything that runs, loads something other than a picture, asks for input, or draws
        // nothing readable.
        drop({"script", "style",    "noscript", "template", "iframe",   "frame",  "frameset",
              "object", "embed",    "applet",   "form",     "input",    "button", "select",
              "option", "optgroup", "textarea", "label",    "fieldset", "legend", "datalist",
              "output", "svg",      "math",     "canvas",   "video",    "audio",  "map",
              "area",   "link",     "meta",     "base",     "head",     "title",  "dialog",
              "portal", "slot",     "nav",      "aside",    "menu",     "xml"});
        // source, track, param and col stay unwrapped (the default): the page parser does not
        // know all of them as void, so one may hold what follows it, which dropping would lose.
        return t;
    }();
    return table;
}

bool isVoid(const QString &tag) {
    return tag == u"br" || tag == u"hr" || tag == u"img";
}

QString escapeText(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString escapeAttribute(QStringView value) {
    QString out = escapeText(value);
    out.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    return out;
}

// A length attribute as whole pixels ("640", "640px"); none for percentages and junk.
int pixelLength(const std::optional<QString> &value) {
    if (!value) {
        return 0;
    }
    QString text = value->trimmed();
    if (text.endsWith(QLatin1String("px"), Qt::CaseInsensitive)) {
        text.chop(2);
    }
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (!ok || !std::isfinite(number) || number < 1 || number > 100'000) {
        return 0;
    }
    return static_cast<int>(std::lround(number));
}

QString resolved(const QUrl &base, const QString &value) {
    return base.isValid() && !base.isEmpty() ? resolveReference(base, value) : value;
}

bool isWebImage(const QString &source) {
    const QUrl url(source, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

// The start tag of a kept element, with the few attributes its tag keeps.
QString startTag(const Node &element, const QString &tag, const HtmlReductionOptions &options) {
    QString out = QLatin1Char('<') + tag;
    if (tag == u"a") {
        const QString href = element.attributeOr(u"href").trimmed();
        if (!href.isEmpty()) {
            out += QStringLiteral(" href=\"") + escapeAttribute(resolved(options.baseUrl, href)) +
                   QLatin1Char('"');
        }
    } else if (tag == u"img") {
        const QString source = resolved(options.baseUrl, element.attributeOr(u"src").trimmed());
        out += QStringLiteral(" src=\"") + escapeAttribute(source) + QLatin1Char('"');
        const QString alt = element.attributeOr(u"alt");
        if (!alt.isEmpty()) {
            out += QStringLiteral(" alt=\"") + escapeAttribute(alt) + QLatin1Char('"');
        }
        int width = pixelLength(element.attribute(u"width"));
        int height = pixelLength(element.attribute(u"height"));
        const int maxWidth = std::max(options.maxImageWidth, 1);
        // Unknown size: no size is written, and the view shows the picture at its own size up to
        // the column once it has loaded (fitRichTextImages()); an icon stays an icon.
        if (width > 0) {
            if (width > maxWidth) {
                height = height > 0 ? static_cast<int>(std::lround(double(height) * maxWidth / width)) : 0;
                width = maxWidth;
            }
            out += QStringLiteral(" width=\"%1\"").arg(width);
            if (height > 0) {
                out += QStringLiteral(" height=\"%1\"").arg(height);
            }
        }
    } else if (tag == u"td" || tag == u"th") {
        for (const QStringView name : {QStringView(u"colspan"), QStringView(u"rowspan")}) {
            const int span = pixelLength(element.attribute(name));
            if (span > 1 && span <= 100) {
                out += QLatin1Char(' ') + name.toString() + QStringLiteral("=\"%1\"").arg(span);
            }
        }
    } else if (tag == u"table") {
        out += QStringLiteral(" border=\"1\" cellspacing=\"0\" cellpadding=\"4\"");
    } else if (tag == u"ol") {
        const int start = pixelLength(element.attribute(u"start"));
        if (start > 1) {
            out += QStringLiteral(" start=\"%1\"").arg(start);
        }
    }
    out += QLatin1Char('>');
    return out;
}

// A picture is kept only when it comes from the web: a local file, a resource of the application
// or inline data is never read on behalf of a page.
bool keepsElement(const Node &element, const QString &tag, const HtmlReductionOptions &options) {
    if (tag != u"img") {
        return true;
    }
    return isWebImage(resolved(options.baseUrl, element.attributeOr(u"src").trimmed()));
}

} // namespace

QString reduceArticleHtml(QStringView input, const HtmlReductionOptions &options) {
    // An archived article is a fragment of a body. Parsed as a whole document, what it starts with
    // would land in the head (a leading <noscript> there lets its tracking images out into the
    // body), so a fragment is parsed as body content; a whole page is parsed as it stands.
    const QStringView start = input.trimmed().left(9);
    const bool wholePage = start.startsWith(u"<!doctype", Qt::CaseInsensitive) ||
                           start.startsWith(u"<html", Qt::CaseInsensitive) ||
                           start.startsWith(u"<head", Qt::CaseInsensitive);
    html::Document document =
        html::Document::parse(wholePage ? input.toString() : QStringLiteral("<body>") + input.toString());
    const Node *scope = document.body() ? document.body() : document.htmlElement();
    if (!scope) {
        return {};
    }
    QString out;
    out.reserve(input.size());
    // Elements are nested at most Document::maxParsedDepth deep, so the open-tag stack is bounded.
    std::vector<std::pair<const Node *, QString>> open;
    const auto closeUpTo = [&out, &open](const Node *next) {
        while (!open.empty() && (next == nullptr || !open.back().first->isInclusiveAncestorOf(*next))) {
            if (!open.back().second.isEmpty()) {
                out += QStringLiteral("</") + open.back().second + QLatin1Char('>');
            }
            open.pop_back();
        }
    };
    const Node *node = scope->firstChild();
    while (node) {
        closeUpTo(node);
        bool descend = true;
        if (node->kind() == Node::Kind::Text) {
            out += escapeText(node->data());
        } else if (node->isElement()) {
            const QString name = node->tagName().toLower();
            const Rule rule = rules().value(name, Rule{});
            if (rule.treatment == Treatment::Drop ||
                (rule.treatment == Treatment::Keep && !keepsElement(*node, rule.tag, options))) {
                descend = false;
            } else if (rule.treatment == Treatment::Keep) {
                out += startTag(*node, rule.tag, options);
                if (isVoid(rule.tag)) {
                    descend = false;
                } else {
                    open.emplace_back(node, rule.tag);
                }
            } else {
                open.emplace_back(node, QString());
            }
        } else {
            descend = false; // comments
        }
        node = descend ? node->nextInTree(scope) : node->nextInTreeSkippingChildren(scope);
    }
    closeUpTo(nullptr);
    return out;
}

bool isOpenableLink(const QString &link) {
    const QString text = link.trimmed();
    if (text.isEmpty()) {
        return false;
    }
    return isWebUrl(QUrl(text, QUrl::StrictMode));
}

} // namespace tavrin
