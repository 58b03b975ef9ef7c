#pragma once

// What an attachment thumbnail shows, from the run-long memos: the signed address of a picture,
// or the first page of a small PDF drawn into the item. Until that is there, and when it cannot
// be had, `ready` stays false and the view shows the icon tile. Nothing here reports a failure.

#include "platform/state/provider_watch.h"

#include <QImage>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace tavrin {

class ThumbnailBytesProvider;
class ThumbnailUrlProvider;

// The first page of a PDF drawn fitted into `size` device pixels; null when the bytes are not a
// readable PDF.
QImage renderPdfThumbnail(const QByteArray &bytes, QSize size);

class AttachmentThumbnailSource : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
    // "image", "pdf" or "icon", as attachmentRow() decides.
    Q_PROPERTY(QString thumbnail READ thumbnail WRITE setThumbnail NOTIFY pathChanged)
    // Pictures: the signed address for the view's image.
    Q_PROPERTY(QUrl imageUrl READ imageUrl NOTIFY readyChanged)
    // PDFs: the first page is drawn.
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)

public:
    explicit AttachmentThumbnailSource(QQuickItem *parent = nullptr);
    ~AttachmentThumbnailSource() override;

    QString path() const { return m_path; }
    void setPath(const QString &path);
    QString thumbnail() const { return m_thumbnail; }
    void setThumbnail(const QString &thumbnail);
    QUrl imageUrl() const { return m_imageUrl; }
    bool ready() const noexcept { return m_ready; }

    void paint(QPainter *painter) override;

signals:
    void pathChanged();
    void readyChanged();

protected:
    void updatePolish() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void refresh();
    void take();

    QString m_path;
    QString m_thumbnail;
    // At most one of the two is watched, as `thumbnail` says.
    ProviderWatch<ThumbnailUrlProvider> m_url;
    ProviderWatch<ThumbnailBytesProvider> m_bytes;
    QUrl m_imageUrl;
    QImage m_page;
    bool m_ready = false;
};

} // namespace tavrin
