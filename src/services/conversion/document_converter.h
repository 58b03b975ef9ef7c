#pragma once

// The client of the operator's document-converter service. The service fetches the source file
// itself from a signed storage address and answers with the converted file: one POST of
// {"source_url", "to"} to "<base URL>/convert" with the converter's own bearer credential (not the
// AI service's) and the user's access token. Every failure is a ConversionException with the
// sentence the screens show.
//
// The credentials are secrets: they go only over https, or over plain http to this machine,
// never follow a redirect, and appear in no message.

#include "services/ai/ai_client.h"
#include "services/conversion/conversion_result.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <chrono>

namespace tavrin {

QString converterConnectionFailedMessage(); // "Не удалось связаться с сервером конвертации."
QString converterStatusMessage(int status); // "Сервер конвертации вернул <status>"

// The request body: {"source_url": "<address>", "to": "<target>"}, UTF-8.
QByteArray conversionRequestBody(const QUrl &sourceUrl, const QString &target);

struct DocumentConverterOptions {
    QString baseUrl;
    QString serviceToken;
    UserAccessToken userAccessToken;
    std::chrono::milliseconds deadline{std::chrono::seconds(180)};
    // A converted file is refused later when it is over the attachment limit; reading stops a
    // little past that limit so a runaway answer cannot fill the memory.
    qint64 maxAnswerBytes = qint64(26'214'400) + 1;
};

// Stateless: every call makes its own network access.
class DocumentConverter {
public:
    explicit DocumentConverter(DocumentConverterOptions options);

    // `target` is "pdf", "txt" or "png" (a ZIP of page images comes back for "png").
    QCoro::Task<ConversionResult> convertRemotely(QUrl sourceUrl, QString target) const;

private:
    DocumentConverterOptions m_options;
};

} // namespace tavrin
