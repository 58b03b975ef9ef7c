/*
 * Gives every block of a QML text item's document a proportional line height, reapplied when the
 * document or the factor changes and whenever the view calls apply.
 */
#include "content/core/text_line_height.h"

#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <cmath>

namespace tavrin {

TextLineHeight::TextLineHeight(QObject *parent)
    : QObject(parent) {}

void TextLineHeight::setDocument(QQuickTextDocument *document) {
    if (document == m_document) {
        return;
    }
    m_document = document;
    emit documentChanged();
    apply();
}

void TextLineHeight::setFactor(double factor) {
    // Non-finite, zero or negative factors are ignored and the old factor stays.
    if (!std::isfinite(factor) || factor <= 0 || factor == m_factor) {
        return;
    }
    m_factor = factor;
    emit factorChanged();
    apply();
}

void TextLineHeight::apply() {
    QTextDocument *document = m_document ? m_document->textDocument() : nullptr;
    // An empty document is skipped, and m_applying stops the re-entry that the format change
    // itself causes.
    if (!document || document->isEmpty() || m_applying) {
        return;
    }
    m_applying = true;
    QTextCursor cursor(document);
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    // ProportionalHeight takes a percentage, so a factor of 1.5 becomes 150.
    format.setLineHeight(m_factor * 100.0, QTextBlockFormat::ProportionalHeight);
    cursor.mergeBlockFormat(format);
    m_applying = false;
}

} // namespace tavrin
