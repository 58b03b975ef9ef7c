#include "content/core/plain_text.h"

#include "content/core/json_pretty.h"

#include <QStringDecoder>
#include <algorithm>
#include <functional>
#include <optional>

namespace tavrin {

namespace {

const QString kNotText = QStringLiteral("Не удалось прочитать файл как текст.");

// The bytes as UTF-8 (a UTF-16 or UTF-32 file, which names itself by its byte-order mark,
// converted); none for bytes holding NUL characters, a binary file under a text name.
std::optional<QByteArray> utf8Of(const QByteArray &input) {
    QByteArray bytes = input;
    if (const std::optional<QStringConverter::Encoding> bom = QStringConverter::encodingForData(input);
        bom && *bom != QStringConverter::Utf8) {
        QStringDecoder decoder(*bom);
        bytes = QString(decoder.decode(input)).toUtf8();
    }
    if (bytes.contains('\0')) {
        return std::nullopt;
    }
    return bytes;
}

// The text up to and with its last LF: a break inside a CR LF pair would open a row too many.
QString wholeLinesOf(QStringView text) {
    const qsizetype lastBreak = text.lastIndexOf(u'\n');
    return lastBreak < 0 ? QString() : text.left(lastBreak + 1).toString();
}

PlainTextRows rowsOf(QString text, qsizetype maxRowLength, const std::atomic_bool *cancelled) {
    PlainTextRows laid;
    laid.rows = splitIntoRows(text, maxRowLength, cancelled);
    for (const TextRow &row : laid.rows) {
        laid.widestRow = std::max<qsizetype>(laid.widestRow, row.length);
    }
    laid.text = std::move(text);
    return laid;
}

// The pretty text of a JSON document, or the decoded text when it is none (see prettyPrintJson);
// `first` gets the first whole lines of a long pretty text as soon as they are written.
QString prettyOrDecoded(const QByteArray &bytes, int maxDepth, qsizetype maxPrettyBytes, qsizetype firstBytes,
                        const std::function<void(QString)> &first, const std::atomic_bool *cancelled) {
    // Malformed UTF-8 is replaced before reading (the reader refuses it); valid text, the usual
    // case, is read as it stands and decoded only if it proves no JSON.
    const bool valid = bytes.isValidUtf8();
    const QString sanitised = valid ? QString() : decodeUtf8Lossy(bytes);
    const QByteArray text = valid ? bytes : sanitised.toUtf8();
    JsonPrettyOptions options;
    options.maxBytes = maxPrettyBytes;
    options.maxDepth = maxDepth;
    options.cancelled = cancelled;
    if (first) {
        options.firstBytes = firstBytes;
        options.onFirstBytes = [&first](std::string_view written) {
            const std::size_t lastBreak = written.rfind('\n');
            if (lastBreak != std::string_view::npos) {
                first(QString::fromUtf8(written.data(), qsizetype(lastBreak + 1)));
            }
        };
    }
    const std::optional<std::string> pretty = writePrettyJson(text, options);
    if (pretty) {
        return QString::fromStdString(*pretty);
    }
    return valid ? decodeUtf8Lossy(bytes) : sanitised;
}

} // namespace

QString decodeUtf8Lossy(const QByteArray &bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    return text;
}

QString prettyPrintJson(const QByteArray &bytes, int maxDepth, qsizetype maxPrettyBytes) {
    return prettyOrDecoded(bytes, maxDepth, maxPrettyBytes, 0, {}, nullptr);
}

PlainTextContent plainTextFor(const QByteArray &input, PlainTextForm form) {
    const std::optional<QByteArray> bytes = utf8Of(input);
    if (!bytes) {
        return {{}, kNotText};
    }
    switch (form) {
    case PlainTextForm::Json:
        return {prettyPrintJson(*bytes), {}};
    case PlainTextForm::Csv:
    case PlainTextForm::Text:
        break;
    }
    return {decodeUtf8Lossy(*bytes), {}};
}

std::vector<TextRow> splitIntoRows(const QString &text, qsizetype maxRowLength,
                                   const std::atomic_bool *cancelled) {
    std::vector<TextRow> rows;
    const QChar *const begin = text.constData();
    const qsizetype size = text.size();
    const qsizetype rowLimit = std::max<qsizetype>(maxRowLength, 2);
    const auto addLine = [&](qsizetype start, qsizetype end) {
        while (end - start > rowLimit) {
            qsizetype cut = start + rowLimit;
            if (begin[cut - 1].isHighSurrogate() && begin[cut].isLowSurrogate()) {
                --cut;
            }
            rows.push_back({quint32(start), quint32(cut - start)});
            start = cut;
        }
        rows.push_back({quint32(start), quint32(end - start)});
    };
    qsizetype lineStart = 0;
    quint32 lines = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = begin[i].unicode();
        if (c != u'\n' && c != u'\r') {
            continue;
        }
        addLine(lineStart, i);
        if (c == u'\r' && i + 1 < size && begin[i + 1] == u'\n') {
            ++i;
        }
        lineStart = i + 1;
        if (cancelled && (++lines & 0xFFFF) == 0 && cancelled->load(std::memory_order_relaxed)) {
            return rows;
        }
    }
    if (lineStart < size) {
        addLine(lineStart, size);
    }
    return rows;
}

PlainTextRows plainTextRowsFor(const QByteArray &input, PlainTextForm form,
                               const PlainTextRowOptions &options) {
    const std::optional<QByteArray> bytes = utf8Of(input);
    if (!bytes) {
        PlainTextRows refused;
        refused.error = kNotText;
        return refused;
    }
    const std::function<void(QString)> first = [&options](QString lines) {
        if (options.onFirstRows && !lines.isEmpty()) {
            PlainTextRows firstRows = rowsOf(std::move(lines), options.maxRowLength, nullptr);
            firstRows.first = true;
            options.onFirstRows(std::move(firstRows));
        }
    };
    QString text;
    if (form == PlainTextForm::Json) {
        text = prettyOrDecoded(*bytes, kMaxJsonDepth, options.maxPrettyBytes, options.firstBytes, first,
                               options.cancelled);
    } else {
        if (bytes->size() > options.firstBytes) {
            first(wholeLinesOf(decodeUtf8Lossy(bytes->left(options.firstBytes))));
        }
        text = decodeUtf8Lossy(*bytes);
    }
    if (options.cancelled && options.cancelled->load()) {
        return {};
    }
    return rowsOf(std::move(text), options.maxRowLength, options.cancelled);
}

} // namespace tavrin
