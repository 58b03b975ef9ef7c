#pragma once

// Where the operator's tool services are and how to reach them: the document converter (with its
// own credential) and speech-to-text (beside the AI service, with the AI credential). The
// application scope holds one for the whole run; tests put one with their loopback addresses in
// their own scope. The user's access token is read at each request.

#include "services/ai/speech_to_text_client.h"
#include "services/conversion/document_converter.h"

#include <QObject>

namespace tavrin {

class ToolServices : public QObject {
    Q_OBJECT

public:
    ToolServices(DocumentConverterOptions converter, SpeechToTextOptions speech, QObject *parent = nullptr)
        : QObject(parent)
        , m_converter(std::move(converter))
        , m_speech(std::move(speech)) {}

    const DocumentConverterOptions &converter() const noexcept { return m_converter; }
    const SpeechToTextOptions &speech() const noexcept { return m_speech; }

private:
    DocumentConverterOptions m_converter;
    SpeechToTextOptions m_speech;
};

} // namespace tavrin
