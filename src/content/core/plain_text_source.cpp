/*
 * Decodes the bytes in the chosen form on the calling thread. Each setter that changes its value
 * emits its own signal and then rebuilds text and errorText together.
 */
#include "content/core/plain_text_source.h"

#include "content/core/plain_text.h"

namespace tavrin {

PlainTextSource::PlainTextSource(QObject *parent)
    : QObject(parent) {}

void PlainTextSource::setBytes(const QByteArray &bytes) {
    if (bytes == m_bytes) {
        return;
    }
    m_bytes = bytes;
    emit bytesChanged();
    rebuild();
}

void PlainTextSource::setForm(Form form) {
    if (form == m_form) {
        return;
    }
    m_form = form;
    emit formChanged();
    rebuild();
}

void PlainTextSource::rebuild() {
    // Any form other than Csv or Json is read as Text.
    PlainTextForm form = PlainTextForm::Text;
    if (m_form == Csv) {
        form = PlainTextForm::Csv;
    } else if (m_form == Json) {
        form = PlainTextForm::Json;
    }
    const PlainTextContent content = plainTextFor(m_bytes, form);
    m_text = content.text;
    m_errorText = content.error;
    emit textChanged();
}

} // namespace tavrin
