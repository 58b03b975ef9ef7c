/*
 * Caps the pictures of a Qt rich-text document at a column width. fitRichTextImages walks every
 * fragment, records each change needed and applies them after the walk in one edit block.
 * RichTextImageFit runs it on the next event-loop turn whenever its document, its width, the
 * document's contents or its layout size change. A picture's loaded size is stored on its format,
 * so a later width is fitted from that size, not from the shrunk one.
 */
#include "content/core/rich_text_image_fit.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPixmap>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <vector>

namespace tavrin {

namespace {

// The picture's own size, kept on a fitted picture so that another column width fits it again.
constexpr int kOwnWidth = QTextFormat::UserProperty + 1;
// Ids above UserProperty, so they cannot clash with Qt's own format properties.
constexpr int kOwnHeight = QTextFormat::UserProperty + 2;

QSizeF loadedSize(const QVariant &resource) {
    // Divided by the device pixel ratio: a 2x image of 800 by 600 pixels counts as 400 by 300.
    if (resource.typeId() == QMetaType::QImage) {
        const QImage image = resource.value<QImage>();
        return image.isNull() ? QSizeF() : QSizeF(image.size()) / image.devicePixelRatio();
    }
    if (resource.typeId() == QMetaType::QPixmap) {
        const QPixmap pixmap = resource.value<QPixmap>();
        return pixmap.isNull() ? QSizeF() : QSizeF(pixmap.size()) / pixmap.devicePixelRatio();
    }
    // Any other resource, or none, gives an empty size, which the caller reads as not loaded.
    return {};
}

struct Refit {
    int position = 0;
    int length = 0;
    QTextImageFormat format;
};

} // namespace

int fitRichTextImages(QTextDocument &document, int maxWidth) {
    maxWidth = std::max(maxWidth, 1);
    std::vector<Refit> refits;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().isImageFormat()) {
                continue;
            }
            QTextImageFormat format = fragment.charFormat().toImageFormat();
            // Absent properties read as 0, which marks a picture not fitted before.
            QSizeF own(format.doubleProperty(kOwnWidth), format.doubleProperty(kOwnHeight));
            if (own.width() <= 0) {
                // A width with no stored own size came from the page itself and is left as given.
                if (format.hasProperty(QTextFormat::ImageWidth)) {
                    continue; // the page gave its size, already fitted to the column
                }
                own = loadedSize(document.resource(QTextDocument::ImageResource, QUrl(format.name())));
                if (own.width() <= 0 || own.height() <= 0) {
                    continue; // not loaded yet
                }
                format.setProperty(kOwnWidth, own.width());
                format.setProperty(kOwnHeight, own.height());
            }
            // Never enlarges: at maxWidth 720 a 1200 by 800 picture becomes 720 by 480, and a 400
            // by 300 one stays 400 by 300.
            const double width = std::min(own.width(), double(maxWidth));
            const double height = std::round(own.height() * width / own.width());
            // Pictures already at the computed size are skipped, so the rerun set off by this
            // function's own edit finds nothing to change and the signals stop.
            if (format.hasProperty(QTextFormat::ImageWidth) && format.width() == width &&
                format.height() == height) {
                continue;
            }
            format.setWidth(width);
            format.setHeight(height);
            refits.push_back({fragment.position(), fragment.length(), format});
        }
    }
    // Changes are applied only after the walk, so the fragments being iterated are not edited
    // under the loop.
    if (refits.empty()) {
        return 0;
    }
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    for (const Refit &refit : refits) {
        // Positions recorded during the walk stay valid, since a format change adds or removes no
        // characters.
        cursor.setPosition(refit.position);
        cursor.setPosition(refit.position + refit.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(refit.format);
    }
    cursor.endEditBlock();
    return static_cast<int>(refits.size());
}

RichTextImageFit::RichTextImageFit(QObject *parent)
    : QObject(parent) {}

void RichTextImageFit::setDocument(QQuickTextDocument *document) {
    if (document == m_document) {
        return;
    }
    // The old document's and layout's signals are dropped before the pointer moves, so only the
    // current document schedules fits.
    if (m_document && m_document->textDocument()) {
        disconnect(m_document->textDocument(), nullptr, this, nullptr);
        if (QAbstractTextDocumentLayout *layout = m_document->textDocument()->documentLayout()) {
            disconnect(layout, nullptr, this, nullptr);
        }
    }
    m_document = document;
    followLayout();
    emit documentChanged();
    scheduleFit();
}

void RichTextImageFit::setMaxWidth(int width) {
    width = std::max(width, 1);
    if (width == m_maxWidth) {
        return;
    }
    m_maxWidth = width;
    emit maxWidthChanged();
    scheduleFit();
}

// A picture that finishes loading changes the document's size, not its text.
void RichTextImageFit::followLayout() {
    QTextDocument *text = m_document ? m_document->textDocument() : nullptr;
    if (!text) {
        return;
    }
    connect(text, &QTextDocument::contentsChanged, this, &RichTextImageFit::scheduleFit);
    if (QAbstractTextDocumentLayout *layout = text->documentLayout()) {
        connect(layout, &QAbstractTextDocumentLayout::documentSizeChanged, this,
                &RichTextImageFit::scheduleFit);
    }
}

// Once per turn of the event loop: a page with many pictures changes size many times.
void RichTextImageFit::scheduleFit() {
    if (m_scheduled) {
        return;
    }
    m_scheduled = true;
    // m_scheduled folds every request before the timer fires into one fit; with this as context
    // the callback is dropped if the object is destroyed first.
    QTimer::singleShot(0, this, [this] {
        m_scheduled = false;
        // The document may have gone in the meantime; the QPointer makes that a null check.
        if (m_document && m_document->textDocument()) {
            fitRichTextImages(*m_document->textDocument(), m_maxWidth);
        }
    });
}

} // namespace tavrin
