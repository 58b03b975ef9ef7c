#pragma once

// The PDF viewer of one attachment: the document read from bytes in memory, the current page and
// the page count for the page bar, and the card's highlights of this attachment with their
// editor's save and the sheet's delete. A failed save or delete leaves the list as it was and
// says why (failed()), so the editor keeps the typed passage and the sheet stays.

#include "platform/state/provider_watch.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QPdfDocument;

namespace tavrin {

class HighlightsNotifier;

class PdfViewerState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // A map of attachmentRow().
    Q_PROPERTY(QVariantMap attachment READ attachment WRITE setAttachment NOTIFY attachmentChanged)
    Q_PROPERTY(QByteArray bytes READ bytes WRITE setBytes NOTIFY bytesChanged)
    Q_PROPERTY(Status status READ status NOTIFY documentChanged)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY documentChanged)
    // Width over height of the first page (the cell every page is drawn into).
    Q_PROPERTY(qreal pageAspect READ pageAspect NOTIFY documentChanged)
    Q_PROPERTY(int currentPage READ currentPage WRITE setCurrentPage NOTIFY currentPageChanged)
    Q_PROPERTY(QString pageBarText READ pageBarText NOTIFY pageBarTextChanged)
    // This attachment's highlights, newest first; none while loading or failed.
    Q_PROPERTY(QVariantList highlights READ highlights NOTIFY highlightsChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(QStringList colorNames READ colorNames CONSTANT)

public:
    enum Status { Loading, Ready, Failed };
    Q_ENUM(Status)

    explicit PdfViewerState(QObject *parent = nullptr);
    ~PdfViewerState() override;

    QVariantMap attachment() const { return m_attachment; }
    void setAttachment(const QVariantMap &attachment);
    QByteArray bytes() const { return m_bytes; }
    void setBytes(const QByteArray &bytes);
    Status status() const noexcept { return m_status; }
    int pageCount() const noexcept { return m_pageCount; }
    qreal pageAspect() const noexcept { return m_pageAspect; }
    int currentPage() const noexcept { return m_currentPage; }
    // 0 or a page out of range counts as page 1.
    void setCurrentPage(int page);
    QString pageBarText() const;
    QVariantList highlights() const;
    bool saving() const noexcept { return m_saving > 0; }
    QStringList colorNames() const;

    QPdfDocument *document() const noexcept { return m_document.get(); }

    Q_INVOKABLE QColor colorFor(const QString &name) const;
    // "Страница <current>", the editor's label of a new highlight.
    Q_INVOKABLE QString currentPageLabel() const;
    // The editor's "Сохранить": 0 (and nothing else) when the trimmed text is empty; else the
    // number of the save it starts, which ends in saved() or failed() with that number. An editor
    // listens to its own save only: one closed meanwhile must not close the next.
    Q_INVOKABLE int saveHighlight(const QString &text, const QString &note, const QString &color);
    QCoro::Task<bool> saveHighlightAsync(QString text, QString note, QString color, int request = 0);
    Q_INVOKABLE void deleteHighlight(const QString &highlightId);
    QCoro::Task<bool> deleteHighlightAsync(QString highlightId);
    // Makes the page most in view the current one (pageMostInView()): the view's scroll position
    // and height and the column's cell height, spacing and margins.
    Q_INVOKABLE void followView(qreal contentY, qreal viewHeight, qreal cellHeight, qreal spacing,
                                qreal topMargin, qreal bottomMargin);
    // The page a sheet row leads to, 0 when none (the row then only closes the sheet).
    Q_INVOKABLE int jumpPage(const QString &positionJson) const;

    void classBegin() override {}
    void componentComplete() override;

signals:
    void attachmentChanged();
    void bytesChanged();
    void documentChanged();
    void currentPageChanged();
    void pageBarTextChanged();
    void highlightsChanged();
    void savingChanged();
    void saved(int request);
    // `request` is 0 for a failure that is no save's (a delete).
    void failed(const QString &message, int request);

private:
    void loadDocument();
    void closeDocument();
    void watchHighlights();
    void setSaving(bool saving);

    QVariantMap m_attachment;
    QByteArray m_bytes;
    std::unique_ptr<QBuffer> m_buffer;
    std::unique_ptr<QPdfDocument> m_document;
    ProviderWatch<HighlightsNotifier> m_highlights;
    Status m_status = Loading;
    int m_lastRequest = 0;
    int m_pageCount = 0;
    qreal m_pageAspect = 1 / 1.4142;
    int m_currentPage = 1;
    int m_saving = 0;
    bool m_complete = false;
};

} // namespace tavrin
