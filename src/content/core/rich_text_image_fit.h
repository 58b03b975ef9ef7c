#pragma once

// Pictures of an archived page that came without a size: drawn at their own size, but never wider
// than the reading column (Qt's rich text has no max-width). Their size is known only once a
// picture has loaded, so the fit runs again whenever the document's layout changes.

#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QtQml/qqmlregistration.h>

class QTextDocument;

namespace tavrin {

// Gives every loaded picture of `document` without a size of its own the width
// min(its width, maxWidth), height in proportion; pictures not loaded yet are left for later.
// Returns how many pictures changed.
int fitRichTextImages(QTextDocument &document, int maxWidth);

class RichTextImageFit : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // A TextEdit's textDocument.
    Q_PROPERTY(QQuickTextDocument *document READ document WRITE setDocument NOTIFY documentChanged)
    Q_PROPERTY(int maxWidth READ maxWidth WRITE setMaxWidth NOTIFY maxWidthChanged)

public:
    explicit RichTextImageFit(QObject *parent = nullptr);

    QQuickTextDocument *document() const { return m_document; }
    void setDocument(QQuickTextDocument *document);
    int maxWidth() const noexcept { return m_maxWidth; }
    void setMaxWidth(int width);

signals:
    void documentChanged();
    void maxWidthChanged();

private:
    void scheduleFit();
    void followLayout();

    QPointer<QQuickTextDocument> m_document;
    int m_maxWidth = 720;
    bool m_scheduled = false;
};

} // namespace tavrin
