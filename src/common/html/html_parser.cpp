// Document::parse: Gumbo builds the tree after the HTML standard's tree construction, and the
// tree is then copied into our own nodes. Gumbo's tree is read-only and lives only during the
// copy, in memory of its own that goes in one piece after it; the copy walks it without
// recursion, caps the nesting, merges adjacent text and puts back the script and style content
// that was kept away from Gumbo (see parse_input.h).

#include "common/html/document.h"
#include "common/html/parse_input.h"

#include <QByteArray>
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <gumbo.h>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tavrin::html {

namespace {

// Gumbo's memory for one parse, carved from large chunks and given back all at once when the
// parse is done: no walk of Gumbo's tree to free it node by node, and blocks Gumbo itself loses on
// some malformed pages (a doctype inside foreign content, for one) go with the rest. Gumbo frees
// a great many small blocks while it parses (every attribute's and tag name's growing buffer,
// every finished text buffer); each freed block goes on a list of its size and serves the next
// request of that size, so a parse touches about as much memory as Gumbo holds at once rather
// than all it ever asked for, and the blocks reused are still in the cache. A large bookmark file
// otherwise spends most of its parse faulting in fresh pages.
class ParseArena {
public:
    ParseArena() = default;
    ParseArena(const ParseArena &) = delete;
    ParseArena &operator=(const ParseArena &) = delete;
    ~ParseArena() {
        while (m_chunks != nullptr) {
            Chunk *previous = m_chunks->previous;
            std::free(m_chunks);
            m_chunks = previous;
        }
    }

    static void *allocate(void *self, std::size_t size) noexcept {
        return static_cast<ParseArena *>(self)->take(size);
    }
    static void deallocate(void *self, void *block) noexcept {
        static_cast<ParseArena *>(self)->giveBack(block);
    }

private:
    // Each chunk starts with the link to the one before it; its blocks follow.
    struct alignas(std::max_align_t) Chunk {
        Chunk *previous;
    };
    // Before each block: its size class, so that a freed block finds its list.
    struct alignas(std::max_align_t) Header {
        std::size_t sizeClass;
    };
    // A free block holds the link to the next free block of its class.
    struct FreeBlock {
        FreeBlock *next;
    };
    static constexpr std::size_t kAlign = alignof(std::max_align_t);
    // Blocks up to this size come in steps of kAlign; larger ones in powers of two.
    static constexpr std::size_t kSmallLimit = 1024;
    static constexpr std::size_t kSmallClasses = kSmallLimit / kAlign;
    static constexpr int kSmallLimitLog = 10;
    static_assert(std::size_t(1) << kSmallLimitLog == kSmallLimit);
    static constexpr std::size_t kClasses = kSmallClasses + std::numeric_limits<std::size_t>::digits;
    // Below malloc's threshold for mapping fresh pages: chunks come from the heap that earlier
    // parses gave back, already in memory, instead of faulting new pages in on every parse.
    static constexpr std::size_t kChunk = (std::size_t(64) << 10) - 2 * sizeof(void *) - sizeof(Chunk);

    // The class of a request and the bytes its blocks hold; none for a size that cannot be met.
    static bool classify(std::size_t size, std::size_t &sizeClass, std::size_t &bytes) noexcept {
        if (size <= kSmallLimit) {
            bytes = (std::max<std::size_t>(size, 1) + kAlign - 1) & ~(kAlign - 1);
            sizeClass = bytes / kAlign - 1;
            return true;
        }
        int log = kSmallLimitLog + 1;
        while (log < std::numeric_limits<std::size_t>::digits - 1 && (std::size_t(1) << log) < size)
            ++log;
        if ((std::size_t(1) << log) < size)
            return false;
        bytes = std::size_t(1) << log;
        sizeClass = kSmallClasses + std::size_t(log - kSmallLimitLog - 1);
        return true;
    }

    void *take(std::size_t size) noexcept {
        std::size_t sizeClass = 0;
        std::size_t bytes = 0;
        if (!classify(size, sizeClass, bytes))
            return nullptr;
        if (FreeBlock *reused = m_free[sizeClass]) {
            m_free[sizeClass] = reused->next;
            return reused;
        }
        const std::size_t needed = sizeof(Header) + bytes;
        std::byte *place = nullptr;
        if (needed > kChunk / 4) {
            // A large block gets a chunk of its own, so that the chunk being filled keeps its room.
            place = newChunk(needed);
        } else {
            if (std::size_t(m_end - m_next) < needed) {
                std::byte *const start = newChunk(kChunk);
                if (start == nullptr)
                    return nullptr;
                m_next = start;
                m_end = start + kChunk;
            }
            place = m_next;
            m_next += needed;
        }
        if (place == nullptr)
            return nullptr;
        ::new (place) Header{sizeClass};
        return place + sizeof(Header);
    }

    void giveBack(void *block) noexcept {
        if (block == nullptr)
            return;
        const auto *header =
            reinterpret_cast<const Header *>(static_cast<std::byte *>(block) - sizeof(Header));
        auto *freed = ::new (block) FreeBlock{m_free[header->sizeClass]};
        m_free[header->sizeClass] = freed;
    }

    std::byte *newChunk(std::size_t bytes) noexcept {
        if (bytes > std::numeric_limits<std::size_t>::max() - sizeof(Chunk))
            return nullptr;
        auto *chunk = static_cast<Chunk *>(std::malloc(sizeof(Chunk) + bytes));
        if (chunk == nullptr)
            return nullptr;
        chunk->previous = m_chunks;
        m_chunks = chunk;
        return reinterpret_cast<std::byte *>(chunk + 1);
    }

    Chunk *m_chunks = nullptr;
    std::byte *m_next = nullptr;
    std::byte *m_end = nullptr;
    std::array<FreeBlock *, kClasses> m_free{};
};

// Gumbo's result and the text its nodes point into: the text must outlive the result.
class GumboParse {
public:
    explicit GumboParse(detail::ParserInput input)
        : m_input(std::move(input))
        , m_options(kGumboDefaultOptions) {
        // Gumbo keeps each parse error with a copy of the open elements: quadratic memory on
        // broken pages, and nothing here reads the errors.
        m_options.max_errors = 0;
        m_options.allocator = &ParseArena::allocate;
        m_options.deallocator = &ParseArena::deallocate;
        m_options.userdata = &m_memory;
        m_output =
            gumbo_parse_with_options(&m_options, m_input.text.constData(), std::size_t(m_input.text.size()));
        if (m_output == nullptr)
            throw std::bad_alloc();
    }
    GumboParse(const GumboParse &) = delete;
    GumboParse &operator=(const GumboParse &) = delete;
    // The result lives in the arena and goes with it.
    ~GumboParse() = default;

    const QByteArray &input() const { return m_input.text; }
    const std::vector<detail::RawTextCut> &cuts() const { return m_input.cuts; }
    const GumboNode &document() const { return *m_output->document; }

private:
    detail::ParserInput m_input;
    ParseArena m_memory; // holds the result
    GumboOptions m_options;
    GumboOutput *m_output = nullptr;
};

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

Node::Namespace namespaceOf(const GumboElement &element) {
    switch (element.tag_namespace) {
    case GUMBO_NAMESPACE_SVG:
        return Node::Namespace::Svg;
    case GUMBO_NAMESPACE_MATHML:
        return Node::Namespace::MathMl;
    case GUMBO_NAMESPACE_HTML:
        break;
    }
    return Node::Namespace::Html;
}

} // namespace

namespace detail {

class TreeCopy {
public:
    TreeCopy(Document &document, const GumboParse &parse)
        : m_document(document)
        , m_parse(parse) {}

    // False when a script's or style's content taken out of the text does not go back into an
    // empty HTML script or style element: the tree is then not the page's, and the page must be
    // parsed with nothing taken out.
    bool run() {
        const GumboDocument &source = m_parse.document().v.document;
        struct Frame {
            const GumboVector *children;
            unsigned int next;
            Node *parent;
            int parentDepth;
        };
        std::vector<Frame> frames{Frame{&source.children, 0, &m_document.root(), 0}};
        const qsizetype doctypeAt = source.has_doctype ? doctypeOffset(source) : -1;
        bool doctypePlaced = !source.has_doctype;
        while (!frames.empty()) {
            Frame &frame = frames.back();
            if (frame.next == frame.children->length) {
                frames.pop_back();
                continue;
            }
            const GumboNode &node = *static_cast<const GumboNode *>(frame.children->data[frame.next++]);
            Node &parent = *frame.parent;
            const int depth = frame.parentDepth + 1;
            if (!doctypePlaced && frame.parentDepth == 0 &&
                (node.type != GUMBO_NODE_COMMENT || qsizetype(node.v.text.start_pos.offset) > doctypeAt)) {
                parent.appendChild(documentType(source));
                doctypePlaced = true;
            }
            switch (node.type) {
            case GUMBO_NODE_ELEMENT:
            case GUMBO_NODE_TEMPLATE: {
                flushText();
                Node &element = copyElement(node.v.element);
                parent.appendChild(element);
                // Past the cap the children go beside the element, into its parent.
                Node &childParent = depth < Document::maxParsedDepth ? element : parent;
                const QByteArray *restored = restoredText(node);
                frames.push_back(Frame{&node.v.element.children, 0, &childParent,
                                       depth < Document::maxParsedDepth ? depth : frame.parentDepth});
                // The text taken out is the element's only child.
                if (restored != nullptr)
                    appendText(childParent, restored->constData());
                break;
            }
            case GUMBO_NODE_TEXT:
            case GUMBO_NODE_WHITESPACE:
            case GUMBO_NODE_CDATA:
                appendText(parent, node.v.text.text);
                break;
            case GUMBO_NODE_COMMENT:
                flushText();
                parent.appendChild(m_document.createComment(QString::fromUtf8(node.v.text.text)));
                break;
            case GUMBO_NODE_DOCUMENT:
                break;
            }
        }
        flushText();
        if (!doctypePlaced)
            m_document.root().appendChild(documentType(source));
        return m_cutsIntact && m_cutsRestored == m_parse.cuts().size();
    }

private:
    // The content taken out before the element's end tag, when there was some.
    const QByteArray *restoredText(const GumboNode &node) {
        const GumboElement &element = node.v.element;
        const std::vector<detail::RawTextCut> &cuts = m_parse.cuts();
        if (cuts.empty() || (element.tag != GUMBO_TAG_SCRIPT && element.tag != GUMBO_TAG_STYLE) ||
            element.original_end_tag.length == 0)
            return nullptr;
        const qsizetype endTagAt = element.original_end_tag.data - m_parse.input().constData();
        const auto cut =
            std::lower_bound(cuts.begin(), cuts.end(), endTagAt,
                             [](const detail::RawTextCut &c, qsizetype at) { return c.at < at; });
        if (cut == cuts.end() || cut->at != endTagAt)
            return nullptr;
        std::vector<bool> &restored = m_cutRestored;
        if (restored.empty())
            restored.resize(cuts.size());
        const std::size_t index = std::size_t(cut - cuts.begin());
        if (element.tag_namespace != GUMBO_NAMESPACE_HTML || element.children.length != 0 || restored[index])
            m_cutsIntact = false;
        restored[index] = true;
        ++m_cutsRestored;
        return &cut->content;
    }

    Node &copyElement(const GumboElement &source) {
        const Node::Namespace ns = namespaceOf(source);
        Node &element = m_document.createElement(tagName(source, ns), ns);
        // Gumbo has already dropped repeated attributes, keeping the first.
        element.m_attributes.reserve(source.attributes.length);
        for (unsigned int i = 0; i < source.attributes.length; ++i) {
            const auto &attribute = *static_cast<const GumboAttribute *>(source.attributes.data[i]);
            element.m_attributes.push_back(
                Attribute{attributeName(attribute), QString::fromUtf8(attribute.value)});
        }
        return element;
    }

    // The standard's text insertion appends to a text node just before; Gumbo can leave two
    // side by side (after re-parenting), so they are joined here. A lone text, by far the most
    // common, is converted straight from Gumbo's copy.
    void appendText(Node &parent, const char *text) {
        if (m_textParent != &parent)
            flushText();
        m_textParent = &parent;
        if (m_firstText == nullptr && m_text.isEmpty()) {
            m_firstText = text;
            return;
        }
        if (m_firstText != nullptr) {
            m_text.append(m_firstText);
            m_firstText = nullptr;
        }
        m_text.append(text);
    }

    void flushText() {
        if (m_textParent != nullptr) {
            QString data = m_firstText != nullptr ? textOf(m_firstText) : QString::fromUtf8(m_text);
            if (!data.isEmpty())
                m_textParent->appendChild(m_document.createText(data));
        }
        m_textParent = nullptr;
        m_firstText = nullptr;
        m_text.clear();
    }

    // The white space between tags (a line break and the indentation) repeats all over a page;
    // short runs of it share one string each.
    QString textOf(const char *text) {
        constexpr std::size_t kSharedSpaceLimit = 64;
        std::size_t length = 0;
        while (length <= kSharedSpaceLimit && text[length] != '\0' && isSpaceByte(text[length]))
            ++length;
        if (text[length] != '\0' || length > kSharedSpaceLimit)
            return QString::fromUtf8(text);
        const std::string_view space(text, length);
        if (const auto found = m_spaces.find(space); found != m_spaces.end())
            return found->second;
        return m_spaces.emplace(std::string(space), QString::fromUtf8(space.data(), qsizetype(length)))
            .first->second;
    }

    static bool isSpaceByte(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f'; }

    // Tag names repeat thousands of times per page; one shared string per name and namespace.
    const QString &tagName(const GumboElement &source, Node::Namespace ns) {
        if (source.tag != GUMBO_TAG_UNKNOWN) {
            QString &known = m_knownNames[std::size_t(source.tag) * kNamespaces + std::size_t(ns)];
            if (known.isNull())
                known = nameOf(QByteArray(gumbo_normalized_tagname(source.tag)), ns);
            return known;
        }
        GumboStringPiece piece = source.original_tag;
        gumbo_tag_from_original_text(&piece);
        std::string key(piece.data, piece.length);
        for (char &c : key)
            c = lowerAscii(c);
        auto &names = m_otherNames[std::size_t(ns)];
        auto found = names.find(key);
        if (found == names.end())
            found = names.emplace(key, nameOf(QByteArray(key.data(), qsizetype(key.size())), ns)).first;
        return found->second;
    }

    static QString nameOf(const QByteArray &lowerName, Node::Namespace ns) {
        if (ns == Node::Namespace::Svg) {
            // SVG keeps its camel-case names (foreignObject, clipPath).
            const GumboStringPiece piece{lowerName.constData(), std::size_t(lowerName.size())};
            if (const char *adjusted = gumbo_normalize_svg_tagname(&piece))
                return QString::fromUtf8(adjusted);
        }
        return QString::fromUtf8(lowerName);
    }

    // Attributes of svg and math elements may be in the XLink, XML or XMLNS namespace; they keep
    // their prefixed names, as serialisation writes them. Names repeat as tags do: one shared
    // string each.
    const QString &attributeName(const GumboAttribute &attribute) {
        auto &names = m_attributeNames[std::size_t(attribute.attr_namespace) % m_attributeNames.size()];
        const std::string_view name(attribute.name);
        if (const auto found = names.find(name); found != names.end())
            return found->second;
        return names.emplace(std::string(name), prefixedName(attribute)).first->second;
    }

    static QString prefixedName(const GumboAttribute &attribute) {
        const QString local = QString::fromUtf8(attribute.name);
        switch (attribute.attr_namespace) {
        case GUMBO_ATTR_NAMESPACE_XLINK:
            return QStringLiteral("xlink:") + local;
        case GUMBO_ATTR_NAMESPACE_XML:
            return QStringLiteral("xml:") + local;
        case GUMBO_ATTR_NAMESPACE_XMLNS:
            return local == u"xmlns" ? local : QStringLiteral("xmlns:") + local;
        case GUMBO_ATTR_NAMESPACE_NONE:
            break;
        }
        return local;
    }

    Node &documentType(const GumboDocument &source) {
        return m_document.createDocumentType(QString::fromUtf8(source.name),
                                             QString::fromUtf8(source.public_identifier),
                                             QString::fromUtf8(source.system_identifier));
    }

    // Gumbo does not say where the doctype stood among the comments before the html element;
    // it is where the first `<!doctype` outside those comments is.
    qsizetype doctypeOffset(const GumboDocument &source) const {
        const QByteArrayView input(m_parse.input());
        const auto isDoctypeAt = [&input](qsizetype pos) {
            return pos + 9 <= input.size() &&
                   input.sliced(pos, 9).compare("<!doctype", Qt::CaseInsensitive) == 0;
        };
        qsizetype at = 0;
        while (true) {
            at = input.indexOf("<!", at);
            while (at >= 0 && !isDoctypeAt(at))
                at = input.indexOf("<!", at + 2);
            if (at < 0)
                return input.size();
            bool insideComment = false;
            for (unsigned int i = 0; i < source.children.length; ++i) {
                const auto &child = *static_cast<const GumboNode *>(source.children.data[i]);
                if (child.type != GUMBO_NODE_COMMENT)
                    continue;
                const qsizetype start = child.v.text.start_pos.offset;
                const qsizetype end = start + qsizetype(child.v.text.original_text.length);
                if (at >= start && at < end) {
                    insideComment = true;
                    at = end;
                    break;
                }
            }
            if (!insideComment)
                return at;
        }
    }

    Document &m_document;
    const GumboParse &m_parse;
    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept {
            return std::hash<std::string_view>{}(text);
        }
    };
    using Names = std::unordered_map<std::string, QString, StringHash, std::equal_to<>>;
    static constexpr std::size_t kNamespaces = 3;

    Node *m_textParent = nullptr;
    const char *m_firstText = nullptr;
    QByteArray m_text;
    std::vector<QString> m_knownNames = std::vector<QString>(std::size_t(GUMBO_TAG_LAST) * kNamespaces);
    std::array<Names, kNamespaces> m_otherNames;
    std::array<Names, 4> m_attributeNames; // by Gumbo's attribute namespace
    Names m_spaces;
    bool m_cutsIntact = true;
    std::size_t m_cutsRestored = 0;
    std::vector<bool> m_cutRestored; // by cut
};

} // namespace detail

Document Document::parse(QStringView html) {
    {
        Document document;
        const GumboParse parse(detail::parserInput(html, maxParsedDepth, true));
        if (detail::TreeCopy(document, parse).run())
            return document;
    }
    Document document;
    const GumboParse parse(detail::parserInput(html, maxParsedDepth, false));
    detail::TreeCopy(document, parse).run();
    return document;
}

} // namespace tavrin::html
