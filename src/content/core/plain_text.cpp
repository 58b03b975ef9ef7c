#include "content/core/plain_text.h"

#include "common/json_depth.h"

#include <QStringDecoder>
#include <algorithm>
#include <nlohmann/json.hpp>

namespace tavrin {

namespace {

using Json = nlohmann::ordered_json;

// At least how many bytes `value`, indented at `depth`, takes written with two spaces per level;
// counting stops past `limit`.
qsizetype prettyLengthAtLeast(const Json &value, qsizetype depth, qsizetype limit) {
    if (value.is_string()) {
        return qsizetype(value.get_ref<const std::string &>().size()) + 2;
    }
    if (!value.is_structured()) {
        return 1;
    }
    // The brackets, and the closing one's indentation.
    qsizetype length = 2 + 2 * depth + 1;
    const qsizetype childIndent = 2 * (depth + 1);
    for (auto item = value.begin(); item != value.end() && length <= limit; ++item) {
        length += childIndent + 2 + prettyLengthAtLeast(item.value(), depth + 1, limit - length);
        if (value.is_object()) {
            length += qsizetype(item.key().size()) + 4;
        }
    }
    return length;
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
    const QString decoded = decodeUtf8Lossy(bytes);
    const QByteArray text = decoded.toUtf8();
    if (!jsonDepthWithin(text, maxDepth)) {
        return decoded;
    }
    const auto document = Json::parse(text.cbegin(), text.cend(), nullptr, false);
    if (document.is_discarded() || prettyLengthAtLeast(document, 0, maxPrettyBytes) > maxPrettyBytes) {
        return decoded;
    }
    const std::string pretty = document.dump(2, ' ', false, Json::error_handler_t::replace);
    return QString::fromStdString(pretty);
}

PlainTextContent plainTextFor(const QByteArray &input, PlainTextForm form) {
    QByteArray bytes = input;
    // A UTF-16 or UTF-32 file names itself by its byte-order mark; read as UTF-8 it would be NULs.
    if (const std::optional<QStringConverter::Encoding> bom = QStringConverter::encodingForData(input);
        bom && *bom != QStringConverter::Utf8) {
        QStringDecoder decoder(*bom);
        bytes = QString(decoder.decode(input)).toUtf8();
    }
    if (bytes.contains('\0')) {
        return {{}, QStringLiteral("Не удалось прочитать файл как текст.")};
    }
    switch (form) {
    case PlainTextForm::Json:
        return {prettyPrintJson(bytes), {}};
    case PlainTextForm::Csv:
    case PlainTextForm::Text:
        break;
    }
    return {decodeUtf8Lossy(bytes), {}};
}

} // namespace tavrin

namespace tavrin {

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

PlainTextRows plainTextRowsFor(const QByteArray &bytes, PlainTextForm form, qsizetype maxRowLength,
                               const std::atomic_bool *cancelled) {
    PlainTextContent content = plainTextFor(bytes, form);
    PlainTextRows laid;
    if (!content.error.isEmpty() || (cancelled && cancelled->load())) {
        laid.error = content.error;
        return laid;
    }
    laid.rows = splitIntoRows(content.text, maxRowLength, cancelled);
    for (const TextRow &row : laid.rows) {
        laid.widestRow = std::max<qsizetype>(laid.widestRow, row.length);
    }
    laid.text = std::move(content.text);
    return laid;
}

} // namespace tavrin
