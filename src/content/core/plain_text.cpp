#include "content/core/plain_text.h"

#include "common/json_depth.h"

#include <QStringDecoder>
#include <nlohmann/json.hpp>

namespace tavrin {

QString decodeUtf8Lossy(const QByteArray &bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    return text;
}

QString prettyPrintJson(const QByteArray &bytes, int maxDepth) {
    const QString decoded = decodeUtf8Lossy(bytes);
    const QByteArray text = decoded.toUtf8();
    if (!jsonDepthWithin(text, maxDepth)) {
        return decoded;
    }
    const auto document = nlohmann::ordered_json::parse(text.cbegin(), text.cend(), nullptr, false);
    if (document.is_discarded()) {
        return decoded;
    }
    const std::string pretty = document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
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
