#include "common/html/parse_input.h"

#include <QByteArrayView>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tavrin::html::detail {

namespace {

constexpr char32_t maxCodePoint = 0x10FFFF;
// An end tag looks this far down the open elements for its match; an element buried deeper is
// left open, which only makes the estimate deeper.
constexpr std::size_t endTagSearchLimit = 640;

bool isAsciiAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Builds the rewritten text only once the first rewrite is needed; a page that needs none is
// passed on without a copy.
class Rewriter {
public:
    explicit Rewriter(const QByteArray &input)
        : m_input(input) {}

    void replace(qsizetype from, qsizetype to, QByteArrayView replacement) {
        if (m_output.isEmpty())
            m_output.reserve(m_input.size() + m_input.size() / 16);
        m_output.append(QByteArrayView(m_input).sliced(m_copied, from - m_copied));
        m_output.append(replacement);
        m_copied = to;
        m_changed = true;
    }

    // Where the text from `to` on lands in the rewritten text, after a replace() ending at `to`.
    qsizetype rewrittenSize() const { return m_output.size(); }

    QByteArray finish() {
        if (!m_changed)
            return m_input;
        m_output.append(QByteArrayView(m_input).sliced(m_copied));
        return m_output;
    }

private:
    const QByteArray &m_input;
    QByteArray m_output;
    qsizetype m_copied = 0;
    bool m_changed = false;
};

QByteArray replaceHugeCharacterReferences(const QByteArray &input) {
    Rewriter rewriter(input);
    const char *data = input.constData();
    const qsizetype n = input.size();
    qsizetype i = 0;
    while (i < n) {
        const void *found = std::memchr(data + i, '&', std::size_t(n - i));
        if (found == nullptr)
            break;
        i = static_cast<const char *>(found) - data + 1;
        if (i >= n || data[i] != '#')
            continue;
        qsizetype pos = i + 1;
        const bool hex = pos < n && (data[pos] == 'x' || data[pos] == 'X');
        if (hex)
            ++pos;
        const qsizetype digitsStart = pos;
        char32_t value = 0;
        while (pos < n && (hex ? isHexDigit(data[pos]) : isDigit(data[pos]))) {
            const char c = data[pos];
            const char32_t digit = isDigit(c) ? char32_t(c - '0') : char32_t(lowerAscii(c) - 'a' + 10);
            value = std::min<char32_t>(value * (hex ? 16 : 10) + digit, maxCodePoint + 1);
            ++pos;
        }
        if (value > maxCodePoint)
            rewriter.replace(digitsStart, pos, hex ? QByteArrayView("FFFD") : QByteArrayView("65533"));
        i = pos;
    }
    return rewriter.finish();
}

// Whether the tree builder keeps the raw text of a script or style element exactly as written.
// It ends a script's content differently after "<!--"; it turns CR and CR LF into LF, NUL into
// U+FFFD, and also replaces the C0 and C1 controls but tab, LF and FF, and the noncharacters
// (U+FDD0 to U+FDEF, and any ending in FFFE or FFFF). Valid UTF-8 is assumed, as Qt writes it;
// the last test also refuses a few harmless characters, which only leaves their text in place.
bool keptAsWritten(QByteArrayView text) {
    if (text.contains("<!--"))
        return false;
    const auto *data = reinterpret_cast<const unsigned char *>(text.data());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char c = data[i];
        if (c >= 0x20 && c < 0x7F)
            continue;
        if (c < 0x20) {
            if (c != '\t' && c != '\n' && c != '\f')
                return false;
            continue;
        }
        if (c == 0x7F)
            return false;
        const unsigned char next = i + 1 < n ? data[i + 1] : 0;
        // U+0080 to U+009F
        if (c == 0xC2 && next < 0xA0)
            return false;
        // U+FDD0 to U+FDEF
        if (c == 0xEF && next == 0xB7 && i + 2 < n && data[i + 2] >= 0x90 && data[i + 2] <= 0xAF)
            return false;
        // ...FFFE and ...FFFF end in the bytes BF BE or BF BF.
        if (c == 0xBF && (next == 0xBE || next == 0xBF))
            return false;
    }
    return true;
}

// What the estimate needs to know of a tag name.
enum TagTrait : std::uint16_t {
    Void = 1 << 0,
    RawText = 1 << 1,      // content is text up to the element's own end tag
    Scope = 1 << 2,        // an end tag or a start tag's implied close does not reach past it
    Marker = 1 << 3,       // formatting elements outside it are out of reach
    Formatting = 1 << 4,   // closed by the adoption agency, which stops only at markers
    Special = 1 << 5,      // an unknown end tag stops at it
    ListBoundary = 1 << 6, // special, but not address, div or p: a new li or dt stops at it
    Foreign = 1 << 7,      // svg, math
};

struct TagInfo {
    std::uint16_t traits = 0;
    // Start tags of a group close an open element of the same group first (a new li the
    // previous li); `currentOnly` groups only when it is the current element.
    std::uint8_t group = 0;
    bool currentOnly = false;
};

const TagInfo &tagInfo(std::string_view name) {
    static const std::unordered_map<std::string_view, TagInfo> known = [] {
        std::unordered_map<std::string_view, TagInfo> map;
        const auto add = [&map](std::initializer_list<std::string_view> names, std::uint16_t traits) {
            for (const std::string_view tag : names)
                map[tag].traits |= traits;
        };
        add({"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "image", "img",
             "input", "keygen", "link", "meta", "param", "source", "track", "wbr"},
            Void);
        add({"script", "style", "xmp", "iframe", "noembed", "noframes", "textarea", "title"}, RawText);
        add({"applet", "caption", "html", "table", "td", "th", "marquee", "object", "template"}, Scope);
        add({"applet", "caption", "td", "th", "marquee", "object", "template", "html"}, Marker);
        add({"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u"},
            Formatting);
        add({"address", "applet",   "article",    "aside",    "blockquote", "body",    "button",   "caption",
             "center",  "colgroup", "dd",         "details",  "dialog",     "dir",     "div",      "dl",
             "dt",      "fieldset", "figcaption", "figure",   "footer",     "form",    "frameset", "h1",
             "h2",      "h3",       "h4",         "h5",       "h6",         "head",    "header",   "hgroup",
             "html",    "li",       "listing",    "main",     "marquee",    "menu",    "nav",      "noscript",
             "object",  "ol",       "p",          "pre",      "search",     "section", "select",   "summary",
             "table",   "tbody",    "td",         "template", "tfoot",      "th",      "thead",    "tr",
             "ul"},
            Special | ListBoundary);
        for (const std::string_view tag : {"address", "div", "p"})
            map[tag].traits &= std::uint16_t(~ListBoundary);
        add({"svg", "math"}, Foreign);
        const auto group = [&map](std::initializer_list<std::string_view> names, std::uint8_t id,
                                  bool currentOnly) {
            for (const std::string_view tag : names) {
                map[tag].group = id;
                map[tag].currentOnly = currentOnly;
            }
        };
        group({"li"}, 1, false);
        group({"dt", "dd"}, 2, false);
        group({"p"}, 3, false);
        group({"option"}, 4, true);
        group({"tr"}, 5, false);
        group({"td", "th"}, 6, false);
        group({"tbody", "thead", "tfoot"}, 7, false);
        group({"h1", "h2", "h3", "h4", "h5", "h6"}, 8, true);
        group({"button"}, 9, false);
        group({"a"}, 10, false);
        group({"nobr"}, 11, false);
        return map;
    }();
    static const TagInfo other;
    const auto found = known.find(name);
    return found == known.end() ? other : found->second;
}

struct OpenElement {
    std::string name;
    const TagInfo *info;
    bool flattened; // closed at once; its end tag is dropped
};

class NestingLimiter {
public:
    NestingLimiter(const QByteArray &input, int maxDepth, bool cutRawText)
        : m_input(input)
        , m_data(input.constData())
        , m_size(input.size())
        , m_maxDepth(std::size_t(std::max(1, maxDepth)))
        , m_rewriter(input)
        , m_cutRawText(cutRawText) {}

    ParserInput run() {
        qsizetype i = 0;
        while (i < m_size) {
            const void *found = std::memchr(m_data + i, '<', std::size_t(m_size - i));
            if (found == nullptr)
                break;
            const qsizetype open = static_cast<const char *>(found) - m_data;
            i = step(open);
        }
        return ParserInput{m_rewriter.finish(), std::move(m_cuts)};
    }

private:
    // Reads the markup at `open` (a '<') and returns where reading goes on.
    qsizetype step(qsizetype open) {
        const qsizetype next = open + 1;
        if (next >= m_size)
            return m_size;
        const char c = m_data[next];
        if (c == '!') {
            if (startsWith(next + 1, "--"))
                return commentEnd(next + 3);
            return afterChar(next, '>');
        }
        if (c == '?')
            return afterChar(next, '>');
        if (c == '/') {
            if (next + 1 >= m_size || !isAsciiAlpha(m_data[next + 1]))
                return afterChar(next, '>');
            qsizetype pos = next + 1;
            const std::string name = readName(pos);
            const qsizetype end = tagEnd(pos);
            endTag(name, open, end);
            return end;
        }
        if (!isAsciiAlpha(c))
            return next;
        qsizetype pos = next;
        const std::string name = readName(pos);
        const qsizetype end = tagEnd(pos);
        const bool selfClosing = end - 2 > open && m_data[end - 1] == '>' && m_data[end - 2] == '/';
        return startTag(name, selfClosing, end);
    }

    qsizetype startTag(const std::string &name, bool selfClosing, qsizetype end) {
        if (name == "plaintext")
            return m_size;
        const TagInfo &info = tagInfo(name);
        // Inside svg and math the same names hold markup.
        if (m_foreignDepth == 0 && (info.traits & RawText) != 0) {
            const qsizetype close = findEndTag(end, name);
            if (close < 0)
                return m_size;
            if (m_cutRawText && close > end && (name == "script" || name == "style") &&
                keptAsWritten(QByteArrayView(m_data + end, close - end))) {
                m_rewriter.replace(end, close, QByteArrayView());
                m_cuts.push_back(
                    RawTextCut{m_rewriter.rewrittenSize(), QByteArray(m_data + end, close - end)});
            }
            return close;
        }
        if ((info.traits & Void) != 0 || (selfClosing && m_foreignDepth > 0))
            return end;
        if (info.group != 0)
            closeGroup(info);
        const bool flatten = m_open.size() >= m_maxDepth;
        if (flatten) {
            // The element stays, empty; what it held follows it.
            const std::string close = "</" + name + ">";
            m_rewriter.replace(end, end, QByteArrayView(close.data(), qsizetype(close.size())));
        }
        if ((info.traits & Foreign) != 0)
            ++m_foreignDepth;
        m_open.push_back(OpenElement{name, &info, flatten});
        return end;
    }

    void closeGroup(const TagInfo &info) {
        if (info.currentOnly) {
            if (!m_open.empty() && m_open.back().info->group == info.group)
                popTo(m_open.size() - 1);
            return;
        }
        // List items stop at the list, `a` and `nobr` at a marker, the rest at a scope.
        const std::uint16_t boundary = info.group == 1 || info.group == 2 ? ListBoundary
                                       : (info.traits & Formatting) != 0  ? Marker
                                                                          : Scope;
        const std::size_t match = findOpen(
            [&info](const OpenElement &element) { return element.info->group == info.group; },
            [boundary](const OpenElement &element) { return (element.info->traits & boundary) != 0; });
        if (match != m_open.size())
            popTo(match);
    }

    void endTag(const std::string &name, qsizetype start, qsizetype end) {
        const TagInfo &info = tagInfo(name);
        // Formatting elements close up to a marker, other special elements up to a scope
        // boundary, and any other element only while no special element is in between.
        const std::uint16_t boundary = (info.traits & Formatting) != 0 ? Marker
                                       : (info.traits & Special) != 0  ? Scope
                                                                       : Special;
        const std::size_t match = findOpen(
            [&name](const OpenElement &element) { return element.name == name; },
            [boundary](const OpenElement &element) { return (element.info->traits & boundary) != 0; });
        if (match == m_open.size())
            return;
        if (m_open[match].flattened)
            m_rewriter.replace(start, end, QByteArrayView());
        if ((info.traits & Formatting) != 0) {
            // The adoption agency closes the formatting element alone: the blocks opened inside
            // it stay open (with a copy of it inside them), so nothing above it is closed here.
            if ((m_open[match].info->traits & Foreign) != 0)
                --m_foreignDepth;
            m_open.erase(m_open.begin() + std::ptrdiff_t(match));
            return;
        }
        popTo(match);
    }

    // The index of the topmost open element that matches, searching down to a boundary; the
    // size of the stack when none does.
    template <typename Match, typename Boundary> std::size_t findOpen(Match &&match, Boundary &&boundary) {
        const std::size_t lowest = m_open.size() > endTagSearchLimit ? m_open.size() - endTagSearchLimit : 0;
        for (std::size_t index = m_open.size(); index > lowest; --index) {
            const OpenElement &element = m_open[index - 1];
            if (match(element))
                return index - 1;
            if (boundary(element))
                break;
        }
        return m_open.size();
    }

    void popTo(std::size_t index) {
        while (m_open.size() > index) {
            if ((m_open.back().info->traits & Foreign) != 0)
                --m_foreignDepth;
            m_open.pop_back();
        }
    }

    std::string readName(qsizetype &pos) const {
        std::string name;
        while (pos < m_size && !isSpace(m_data[pos]) && m_data[pos] != '/' && m_data[pos] != '>') {
            name += lowerAscii(m_data[pos]);
            ++pos;
        }
        return name;
    }

    // Past the '>' that ends a tag whose name ended at `pos`; quoted attribute values may hold '>'.
    qsizetype tagEnd(qsizetype pos) const {
        while (pos < m_size) {
            const char c = m_data[pos];
            if (c == '>')
                return pos + 1;
            if (c == '=') {
                ++pos;
                while (pos < m_size && isSpace(m_data[pos]))
                    ++pos;
                if (pos < m_size && (m_data[pos] == '"' || m_data[pos] == '\'')) {
                    const qsizetype close = afterChar(pos + 1, m_data[pos]);
                    if (close >= m_size)
                        return m_size;
                    pos = close;
                }
                continue;
            }
            ++pos;
        }
        return m_size;
    }

    // The '<' of the first `</name` (any case) after `from` that ends the name, or -1.
    qsizetype findEndTag(qsizetype from, const std::string &name) const {
        qsizetype pos = from;
        while (pos < m_size) {
            const qsizetype open = find(pos, "</");
            if (open < 0)
                return -1;
            qsizetype cursor = open + 2;
            std::size_t matched = 0;
            while (matched < name.size() && cursor < m_size && lowerAscii(m_data[cursor]) == name[matched]) {
                ++matched;
                ++cursor;
            }
            if (matched == name.size() && (cursor >= m_size || isSpace(m_data[cursor]) ||
                                           m_data[cursor] == '/' || m_data[cursor] == '>'))
                return open;
            pos = open + 2;
        }
        return -1;
    }

    // Past the end of a comment whose text starts at `from`: `-->` or `--!>`, and also the
    // abrupt `<!-->` and `<!--->`; a comment left open runs to the end.
    qsizetype commentEnd(qsizetype from) const {
        if (startsWith(from, ">"))
            return from + 1;
        if (startsWith(from, "->"))
            return from + 2;
        qsizetype pos = from;
        while (pos < m_size) {
            const qsizetype dashes = find(pos, "--");
            if (dashes < 0)
                return m_size;
            if (startsWith(dashes + 2, ">"))
                return dashes + 3;
            if (startsWith(dashes + 2, "!>"))
                return dashes + 4;
            pos = dashes + 1;
        }
        return m_size;
    }

    bool startsWith(qsizetype pos, std::string_view text) const {
        return pos + qsizetype(text.size()) <= m_size &&
               std::memcmp(m_data + pos, text.data(), text.size()) == 0;
    }

    qsizetype find(qsizetype from, std::string_view text) const {
        return QByteArrayView(m_input).indexOf(QByteArrayView(text.data(), qsizetype(text.size())), from);
    }

    qsizetype afterChar(qsizetype from, char c) const {
        if (from >= m_size)
            return m_size;
        const void *found = std::memchr(m_data + from, c, std::size_t(m_size - from));
        return found == nullptr ? m_size : static_cast<const char *>(found) - m_data + 1;
    }

    const QByteArray &m_input;
    const char *m_data;
    qsizetype m_size;
    std::size_t m_maxDepth;
    Rewriter m_rewriter;
    bool m_cutRawText;
    std::vector<RawTextCut> m_cuts;
    std::vector<OpenElement> m_open;
    int m_foreignDepth = 0;
};

} // namespace

ParserInput parserInput(QStringView html, int maxDepth, bool cutRawText) {
    const QByteArray utf8 = replaceHugeCharacterReferences(html.toUtf8());
    return NestingLimiter(utf8, maxDepth, cutRawText).run();
}

} // namespace tavrin::html::detail
