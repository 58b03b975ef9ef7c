// Document::parse: Gumbo builds the tree after the HTML standard's tree construction, and the
// tree is then copied into our own nodes. Gumbo's tree is read-only and lives only during the
// copy; the copy walks it without recursion, caps the nesting and merges adjacent text.

#include "common/html/document.h"
#include "common/html/parse_input.h"

#include <QByteArray>
#include <QHash>
#include <cstdlib>
#include <gumbo.h>
#include <new>
#include <unordered_set>
#include <vector>

namespace tavrin::html {

namespace {

// Every block Gumbo takes during one parse. Gumbo itself loses a few strings on some malformed
// pages (a doctype inside foreign content, for one); whatever it has not given back by the end of
// the parse is freed with the parse.
class ParseMemory {
public:
    ParseMemory() = default;
    ParseMemory(const ParseMemory &) = delete;
    ParseMemory &operator=(const ParseMemory &) = delete;
    ~ParseMemory() {
        for (void *block : m_live)
            std::free(block);
    }

    static void *allocate(void *self, std::size_t size) noexcept {
        void *block = std::malloc(size);
        if (block == nullptr)
            return nullptr;
        try {
            static_cast<ParseMemory *>(self)->m_live.insert(block);
        } catch (...) {
            std::free(block);
            return nullptr;
        }
        return block;
    }
    static void deallocate(void *self, void *block) noexcept {
        if (block == nullptr)
            return;
        static_cast<ParseMemory *>(self)->m_live.erase(block);
        std::free(block);
    }

private:
    std::unordered_set<void *> m_live;
};

// Gumbo's result and the text its nodes point into: the text must outlive the result.
class GumboParse {
public:
    explicit GumboParse(QByteArray input)
        : m_input(std::move(input))
        , m_options(kGumboDefaultOptions) {
        // Gumbo keeps each parse error with a copy of the open elements: quadratic memory on
        // broken pages, and nothing here reads the errors.
        m_options.max_errors = 0;
        m_options.allocator = &ParseMemory::allocate;
        m_options.deallocator = &ParseMemory::deallocate;
        m_options.userdata = &m_memory;
        m_output = gumbo_parse_with_options(&m_options, m_input.constData(), std::size_t(m_input.size()));
        if (m_output == nullptr)
            throw std::bad_alloc();
    }
    GumboParse(const GumboParse &) = delete;
    GumboParse &operator=(const GumboParse &) = delete;
    ~GumboParse() { gumbo_destroy_output(&m_options, m_output); }

    const QByteArray &input() const { return m_input; }
    const GumboNode &document() const { return *m_output->document; }

private:
    QByteArray m_input;
    ParseMemory m_memory; // outlives the result, which is destroyed first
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

    void run() {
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
                if (depth < Document::maxParsedDepth)
                    frames.push_back(Frame{&node.v.element.children, 0, &element, depth});
                else
                    frames.push_back(Frame{&node.v.element.children, 0, &parent, frame.parentDepth});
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
    }

private:
    Node &copyElement(const GumboElement &source) {
        const Node::Namespace ns = namespaceOf(source);
        Node &element = m_document.createElement(tagName(source, ns), ns);
        // Gumbo has already dropped repeated attributes, keeping the first.
        for (unsigned int i = 0; i < source.attributes.length; ++i) {
            const auto &attribute = *static_cast<const GumboAttribute *>(source.attributes.data[i]);
            element.m_attributes.push_back(
                Attribute{attributeName(attribute), QString::fromUtf8(attribute.value)});
        }
        return element;
    }

    // The standard's text insertion appends to a text node just before; Gumbo can leave two
    // side by side (after re-parenting), so they are joined here.
    void appendText(Node &parent, const char *text) {
        if (m_textParent != &parent)
            flushText();
        m_textParent = &parent;
        m_text.append(text);
    }

    void flushText() {
        if (m_textParent != nullptr && !m_text.isEmpty())
            m_textParent->appendChild(m_document.createText(QString::fromUtf8(m_text)));
        m_textParent = nullptr;
        m_text.clear();
    }

    // Tag names repeat thousands of times per page; one shared string per name and namespace.
    const QString &tagName(const GumboElement &source, Node::Namespace ns) {
        QByteArray key;
        if (source.tag != GUMBO_TAG_UNKNOWN) {
            key = QByteArray(gumbo_normalized_tagname(source.tag));
        } else {
            GumboStringPiece name = source.original_tag;
            gumbo_tag_from_original_text(&name);
            key = QByteArray(name.data, qsizetype(name.length));
            for (char &c : key)
                c = lowerAscii(c);
        }
        key.append(char('0' + int(ns)));
        auto found = m_names.constFind(key);
        if (found != m_names.constEnd())
            return *found;
        QString name = QString::fromUtf8(key.constData(), key.size() - 1);
        if (ns == Node::Namespace::Svg) {
            // SVG keeps its camel-case names (foreignObject, clipPath).
            const GumboStringPiece piece{key.constData(), std::size_t(key.size() - 1)};
            if (const char *adjusted = gumbo_normalize_svg_tagname(&piece))
                name = QString::fromUtf8(adjusted);
        }
        return *m_names.insert(key, name);
    }

    // Attributes of svg and math elements may be in the XLink, XML or XMLNS namespace; they keep
    // their prefixed names, as serialisation writes them.
    static QString attributeName(const GumboAttribute &attribute) {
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
    Node *m_textParent = nullptr;
    QByteArray m_text;
    QHash<QByteArray, QString> m_names;
};

} // namespace detail

Document Document::parse(QStringView html) {
    Document document;
    const GumboParse parse(detail::parserInput(html, maxParsedDepth));
    detail::TreeCopy(document, parse).run();
    return document;
}

} // namespace tavrin::html
