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
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    return decoder.decode(bytes);
}

enum class Taken { None, Paragraph, Title };

Taken takenAs(QStringView localName) {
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
    return match.hasMatch() ? match.captured(1).toLower() : QString();
}

QString decodeFb2Text(const QByteArray &bytes) {
    // A byte-order mark names the encoding whatever the declaration says.
    if (const std::optional<QStringConverter::Encoding> bom = QStringConverter::encodingForData(bytes)) {
        if (*bom != QStringConverter::Utf8) {
            QStringDecoder decoder(*bom);
            return decoder.decode(bytes);
        }
        return lossyUtf8(QByteArrayView(bytes).sliced(3));
    }
    const QString encoding = declaredXmlEncoding(bytes);
    if (isWindows1251(encoding)) {
        return decodeWindows1251(bytes);
    }
    if (isUtf8(encoding)) {
        return lossyUtf8(bytes);
    }
    QStringDecoder decoder(encoding.toLatin1().constData());
    if (decoder.isValid()) {
        return decoder.decode(bytes);
    }
    return lossyUtf8(bytes);
}

Fb2Paragraphs readFb2Paragraphs(const QByteArray &bytes, const Fb2Limits &limits) {
    Fb2Paragraphs result;
    if (bytes.size() > limits.maxBytes) {
        result.error = QStringLiteral("Файл слишком большой для просмотра.");
        return result;
    }
    // The text is already decoded: the reader ignores the declaration of a QString input.
    QXmlStreamReader reader(decodeFb2Text(bytes));
    int depth = 0;
    int bodyDepth = 0;  // depth of the body we are in; 0 outside every body
    int takenDepth = 0; // depth of the element whose text is being gathered; 0 when none
    bool sawBody = false;
    QString text;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            ++depth;
            if (depth > limits.maxDepth) {
                reader.raiseError(QStringLiteral("nesting too deep"));
                break;
            }
            const QStringView name = reader.name();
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
            if (takenDepth != 0) {
                text += reader.text();
            }
            break;
        default:
            break;
        }
    }
    if (reader.hasError()) {
        result.paragraphs.clear();
        result.error = QStringLiteral("Не удалось разобрать FB2.");
        return result;
    }
    if (!sawBody) {
        result.error = QStringLiteral("Не удалось разобрать FB2.");
    }
    return result;
}

QStringList parseFb2Paragraphs(const QByteArray &bytes) {
    Fb2Paragraphs read = readFb2Paragraphs(bytes);
    return read.error.isEmpty() ? read.paragraphs : QStringList();
}

} // namespace tavrin
