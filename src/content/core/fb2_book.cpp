/*
 * Turns FB2 bytes into paragraphs in three stages. decodeFb2Text picks an encoding: the byte-order
 * mark first, then the XML declaration, then UTF-8. hasTooManyAttributes screens the decoded text.
 * readFb2Paragraphs then walks it with QXmlStreamReader, tracking element depth to know when it is
 * inside a body and inside an element whose text it gathers. Cancellation and the depth limit are
 * raised as reader errors, so every failure ends the same way, with no paragraphs and an error
 * text; parseFb2Paragraphs flattens that to an empty list.
 */
#include "content/core/fb2_book.h"

#include "services/charset_decoding.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <vector>

namespace tavrin {

namespace {

bool isWindows1251(const QString &name) {
    return name == u"windows-1251" || name == u"cp1251" || name == u"win-1251" || name == u"x-cp1251";
}

bool isUtf8(const QString &name) {
    return name.isEmpty() || name == u"utf-8" || name == u"utf8";
}

QString lossyUtf8(QByteArrayView bytes) {
    // Each call gets a fresh decoder; malformed sequences come out as replacement characters
    // rather than failing the read.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    return decoder.decode(bytes);
}

enum class Taken { None, Paragraph, Title };

Taken takenAs(QStringView localName) {
    // A subtitle is gathered like a paragraph. A title takes the text of everything nested in it.
    if (localName == u"p" || localName == u"subtitle") {
        return Taken::Paragraph;
    }
    if (localName == u"title") {
        return Taken::Title;
    }
    return Taken::None;
}

} // namespace

QString declaredXmlEncoding(const QByteArray &bytes) {
    static const QRegularExpression declaration(
        QStringLiteral("^\\s*<\\?xml[^>]*?encoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)[\"']"));
    // The declaration is ASCII in every encoding an FB2 book may use without a byte-order mark.
    const QString head = QString::fromLatin1(bytes.left(256));
    const QString start = head.startsWith(QStringLiteral("\xEF\xBB\xBF")) ? head.mid(3) : head;
    const QRegularExpressionMatch match = declaration.match(start);
    // The name is lower-cased so that the alias checks below match whatever case the book used.
    return match.hasMatch() ? match.captured(1).toLower() : QString();
}

QString decodeFb2Text(const QByteArray &bytes) {
    // A byte-order mark names the encoding whatever the declaration says.
    if (const std::optional<QStringConverter::Encoding> bom = QStringConverter::encodingForData(bytes)) {
        if (*bom != QStringConverter::Utf8) {
            QStringDecoder decoder(*bom);
            return decoder.decode(bytes);
        }
        // Skips the UTF-8 mark's three bytes before decoding.
        return lossyUtf8(QByteArrayView(bytes).sliced(3));
    }
    const QString encoding = declaredXmlEncoding(bytes);
    if (isWindows1251(encoding)) {
        return decodeWindows1251(bytes);
    }
    if (isUtf8(encoding)) {
        return lossyUtf8(bytes);
    }
    // A declared name Qt knows is decoded by Qt; an unknown one falls through to UTF-8.
    QStringDecoder decoder(encoding.toLatin1().constData());
    if (decoder.isValid()) {
        return decoder.decode(bytes);
    }
    return lossyUtf8(bytes);
}

Fb2Paragraphs readFb2Paragraphs(const QByteArray &bytes, const Fb2Limits &limits) {
    Fb2Paragraphs result;
    // The size is checked before decoding, so an oversized file costs no decoding work.
    if (bytes.size() > limits.maxBytes) {
        result.error = QStringLiteral("Файл слишком большой для просмотра.");
        return result;
    }
    const QString decoded = decodeFb2Text(bytes);
    // The screen runs on the decoded text, before the reader sees it.
    if (hasTooManyAttributes(decoded, limits.maxAttributes)) {
        result.error = QStringLiteral("Не удалось разобрать FB2: у элемента слишком много атрибутов.");
        return result;
    }
    // The text is already decoded: the reader ignores the declaration of a QString input.
    QXmlStreamReader reader(decoded);
    int depth = 0;
    int bodyDepth = 0;  // depth of the body we are in; 0 outside every body
    int takenDepth = 0; // depth of the element whose text is being gathered; 0 when none
    bool sawBody = false;
    QString text;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            // Cancellation is polled at each start tag. After raiseError, atEnd is true, so the
            // loop stops and the error branch below clears the result.
            if (limits.cancelled && limits.cancelled->load(std::memory_order_relaxed)) {
                reader.raiseError(QStringLiteral("cancelled"));
                break;
            }
            // Depth counts open elements. For example, FictionBook is 1, body is 2, section is 3
            // and p is 4.
            ++depth;
            if (depth > limits.maxDepth) {
                reader.raiseError(QStringLiteral("nesting too deep"));
                break;
            }
            const QStringView name = reader.name();
            // Outside a body, only a body start matters; text before the first body, such as the
            // description, is never gathered.
            if (bodyDepth == 0) {
                if (name == u"body") {
                    bodyDepth = depth;
                    sawBody = true;
                }
            } else if (takenDepth == 0 && takenAs(name) != Taken::None) {
                takenDepth = depth;
                text.clear();
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            // The gathered element is closed before the body check and before depth drops, because
            // both compare against the depth of the element now ending.
            if (depth == takenDepth) {
                const QString trimmed = text.trimmed();
                if (!trimmed.isEmpty()) {
                    result.paragraphs.append(trimmed);
                }
                takenDepth = 0;
                text.clear();
            }
            if (depth == bodyDepth) {
                bodyDepth = 0;
            }
            --depth;
            break;
        case QXmlStreamReader::Characters:
            // Text outside a gathered element, even inside a body, is dropped.
            if (takenDepth != 0) {
                text += reader.text();
            }
            break;
        default:
            break;
        }
    }
    // Paragraphs read before the error are discarded, so a partial book is never returned.
    if (reader.hasError()) {
        result.paragraphs.clear();
        result.error = QStringLiteral("Не удалось разобрать FB2.");
        return result;
    }
    // Well-formed XML without any body is still an error; no paragraphs can have been gathered in
    // that case.
    if (!sawBody) {
        result.error = QStringLiteral("Не удалось разобрать FB2.");
    }
    return result;
}

bool hasTooManyAttributes(QStringView text, int limit) {
    // Returns the index just past `end`, or the text's end when `end` never appears, so an
    // unclosed comment ends the scan.
    const auto skipPast = [&text](qsizetype from, QStringView end) {
        const qsizetype at = text.indexOf(end, from);
        return at < 0 ? text.size() : at + end.size();
    };
    qsizetype i = 0;
    while ((i = text.indexOf(u'<', i)) >= 0) {
        const QStringView rest = text.sliced(i);
        if (rest.startsWith(u"<!--")) {
            i = skipPast(i + 4, u"-->");
            continue;
        }
        if (rest.startsWith(u"<![CDATA[")) {
            i = skipPast(i + 9, u"]]>");
            continue;
        }
        // Processing instructions, declarations and end tags are skipped to their next '>' without
        // counting.
        if (rest.size() > 1 && (rest[1] == u'?' || rest[1] == u'!' || rest[1] == u'/')) {
            i = skipPast(i + 2, u">");
            continue;
        }
        // A start tag: every '=' outside a quoted value begins an attribute's value.
        int count = 0;
        QChar quote;
        // Counts each '=' outside quotes. For example, <a x="1=2" y='3'> counts 2, so with a limit
        // of 1 it returns true at the second '='. The loop stops at the tag's '>', and the outer
        // search resumes from there.
        for (++i; i < text.size(); ++i) {
            const QChar c = text[i];
            if (!quote.isNull()) {
                if (c == quote) {
                    quote = QChar();
                }
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c == u'=') {
                if (++count > limit) {
                    return true;
                }
            } else if (c == u'>') {
                break;
            }
        }
    }
    return false;
}

QStringList parseFb2Paragraphs(const QByteArray &bytes) {
    Fb2Paragraphs read = readFb2Paragraphs(bytes);
    // Uses the default limits, with no way to cancel.
    return read.error.isEmpty() ? read.paragraphs : QStringList();
}

} // namespace tavrin
