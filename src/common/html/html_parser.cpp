// Document::parse: libxml2's HTML parser drives a small tree builder through SAX callbacks.
// Building our own nodes directly (instead of copying libxml2's tree) keeps one tree in memory,
// needs no depth limit of libxml2's tree builder and lets us cap the nesting ourselves.

#include "common/html/document.h"

#include <QByteArray>
#include <algorithm>
#include <cstring>
#include <exception>
#include <libxml/HTMLparser.h>
#include <libxml/parserInternals.h>
#include <limits>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace tavrin::html {

namespace {

class TreeBuilder {
public:
    explicit TreeBuilder(Document &document)
        : m_document(document) {}

    void setContext(htmlParserCtxtPtr context) { m_context = context; }
    const std::exception_ptr &failure() const { return m_failure; }

    void startElement(const xmlChar *name, const xmlChar **attributes) {
        guarded([&] {
            flushText();
            Node &element = m_document.createElement(internedName(name));
            if (attributes != nullptr) {
                for (const xmlChar **pair = attributes; pair[0] != nullptr; pair += 2) {
                    const QString attributeName = internedName(pair[0]);
                    // libxml2 already drops repeated attributes; keep the first if one slips by.
                    if (!element.hasAttribute(attributeName))
                        element.setAttribute(attributeName, fromUtf8(pair[1]));
                }
            }
            insertionParent().appendChild(element);
            m_open.push_back(&element);
        });
    }

    void endElement(const xmlChar *name) {
        guarded([&] {
            flushText();
            if (m_open.empty())
                return;
            const QString &tag = internedName(name);
            // libxml2 reports every implied close, so the top normally matches; a stray end tag
            // closes up to its element, or nothing when no such element is open.
            const auto match = std::find_if(m_open.rbegin(), m_open.rend(),
                                            [&tag](const Node *node) { return node->tagName() == tag; });
            if (match != m_open.rend())
                m_open.erase(std::prev(match.base()), m_open.end());
        });
    }

    void characters(const xmlChar *characters, int length) {
        guarded([&] {
            if (length > 0)
                m_pendingText.append(reinterpret_cast<const char *>(characters), length);
        });
    }

    void comment(const xmlChar *value) {
        guarded([&] {
            flushText();
            insertionParent().appendChild(m_document.createComment(fromUtf8(value)));
        });
    }

    void finish() {
        guarded([&] { flushText(); });
    }

private:
    template <typename Fn> void guarded(Fn &&fn) {
        if (m_failure)
            return;
        // No exception may cross libxml2's C frames: keep it, stop the parser, rethrow later.
        try {
            fn();
        } catch (...) {
            m_failure = std::current_exception();
            if (m_context != nullptr)
                xmlStopParser(m_context);
        }
    }

    Node &insertionParent() {
        const std::size_t depth = std::min<std::size_t>(m_open.size(), Document::maxParsedDepth - 1);
        return depth == 0 ? m_document.root() : *m_open[depth - 1];
    }

    void flushText() {
        if (m_pendingText.isEmpty())
            return;
        // Text outside every element can only be blank space around the html element.
        if (!m_open.empty())
            insertionParent().appendChild(m_document.createText(QString::fromUtf8(m_pendingText)));
        m_pendingText.clear();
    }

    static QString fromUtf8(const xmlChar *text) {
        return text == nullptr ? QString() : QString::fromUtf8(reinterpret_cast<const char *>(text));
    }

    // Tag and attribute names repeat thousands of times per page; share one string per name.
    const QString &internedName(const xmlChar *name) {
        std::string key(name == nullptr ? "" : reinterpret_cast<const char *>(name));
        auto found = m_names.find(key);
        if (found == m_names.end())
            found =
                m_names.emplace(key, QString::fromUtf8(key.data(), qsizetype(key.size())).toLower()).first;
        return found->second;
    }

    Document &m_document;
    htmlParserCtxtPtr m_context = nullptr;
    std::vector<Node *> m_open;
    QByteArray m_pendingText;
    std::unordered_map<std::string, QString> m_names;
    std::exception_ptr m_failure;
};

TreeBuilder &builderOf(void *context) {
    return *static_cast<TreeBuilder *>(context);
}

xmlSAXHandler treeBuilderHandler() {
    xmlSAXHandler handler;
    std::memset(&handler, 0, sizeof handler);
    handler.startElement = [](void *context, const xmlChar *name, const xmlChar **attributes) {
        builderOf(context).startElement(name, attributes);
    };
    handler.endElement = [](void *context, const xmlChar *name) { builderOf(context).endElement(name); };
    handler.characters = [](void *context, const xmlChar *text, int length) {
        builderOf(context).characters(text, length);
    };
    handler.ignorableWhitespace = handler.characters;
    handler.cdataBlock = handler.characters; // the content of script and style
    handler.comment = [](void *context, const xmlChar *value) { builderOf(context).comment(value); };
    return handler;
}

struct ParserContextDeleter {
    void operator()(htmlParserCtxtPtr context) const { htmlFreeParserCtxt(context); }
};

QByteArray utf8Input(QStringView html) {
    // libxml2 treats a NUL character as the end of its input; browsers read it as U+FFFD.
    if (!html.contains(QChar(0)))
        return html.toUtf8();
    QString copy = html.toString();
    copy.replace(QChar(0), QChar(QChar::ReplacementCharacter));
    return copy.toUtf8();
}

} // namespace

Document Document::parse(QStringView html) {
    Document document;
    const QByteArray input = utf8Input(html);
    if (input.isEmpty())
        return document;
    if (input.size() > std::numeric_limits<int>::max())
        throw std::length_error("HTML text too large to parse");

    const std::unique_ptr<xmlParserCtxt, ParserContextDeleter> context{
        htmlCreateMemoryParserCtxt(input.constData(), int(input.size()))};
    if (context == nullptr)
        throw std::bad_alloc();

    TreeBuilder builder(document);
    builder.setContext(context.get());
    *context->sax = treeBuilderHandler();
    context->userData = &builder;
    // The text is already decoded: a charset named by a meta element must not re-decode it.
    htmlCtxtUseOptions(context.get(), HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                          HTML_PARSE_NONET | HTML_PARSE_IGNORE_ENC | XML_PARSE_HUGE);
    xmlSwitchEncoding(context.get(), XML_CHAR_ENCODING_UTF8);
    htmlParseDocument(context.get());
    builder.finish();
    if (builder.failure())
        std::rethrow_exception(builder.failure());
    return document;
}

} // namespace tavrin::html
