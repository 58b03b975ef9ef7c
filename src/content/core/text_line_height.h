#pragma once

// Line height for a plain-text TextEdit: QML gives plain text no line height, so the document's
// blocks get a proportional one. The view calls apply() after each change of its text.

#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QtQml/qqmlregistration.h>

namespace tavrin {

class TextLineHeight : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument *document READ document WRITE setDocument NOTIFY documentChanged)
    // 1.0 is the font's own line height.
    Q_PROPERTY(double factor READ factor WRITE setFactor NOTIFY factorChanged)

public:
    explicit TextLineHeight(QObject *parent = nullptr);

    QQuickTextDocument *document() const { return m_document; }
    void setDocument(QQuickTextDocument *document);
    double factor() const noexcept { return m_factor; }
    void setFactor(double factor);

    Q_INVOKABLE void apply();

signals:
    void documentChanged();
    void factorChanged();

private:
    QPointer<QQuickTextDocument> m_document;
    double m_factor = 1.0;
    // Changing the blocks' format changes the text edit's text, which calls apply() again.
    bool m_applying = false;
};

} // namespace tavrin
