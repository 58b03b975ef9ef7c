/*
 * Holds the PDF viewer's state for one attachment. Once the QML component is complete, setting
 * bytes builds a QBuffer over them and a QPdfDocument that reads from it, and a status handler
 * fills status, page count and page aspect. Setting the attachment watches the card's highlights
 * through the provider scope. Highlight saves and deletes run as coroutines that report by
 * signals.
 */
#include "content/core/pdf_viewer_state.h"

#include "content/core/highlight_rules.h"
#include "content/core/pdf_page_in_view.h"
#include "data/data_providers.h"
#include "data/highlights/highlights_notifier.h"
#include "data/repository_error.h"
#include "platform/state/provider_scope.h"

#include <QPdfDocument>
#include <QPointer>

namespace tavrin {

namespace {
using Json = nlohmann::ordered_json;
} // namespace

PdfViewerState::PdfViewerState(QObject *parent)
    : QObject(parent) {}

// The document reads from the buffer: it goes first, without telling us (closing reports a
// status change).
PdfViewerState::~PdfViewerState() {
    closeDocument();
}

void PdfViewerState::closeDocument() {
    if (m_document) {
        // Disconnected before the reset: the status change the document reports while it is
        // destroyed would otherwise run settle, which reads m_document.
        disconnect(m_document.get(), nullptr, this, nullptr);
    }
    m_document.reset();
    m_buffer.reset();
}

void PdfViewerState::setAttachment(const QVariantMap &attachment) {
    if (attachment == m_attachment) {
        return;
    }
    m_attachment = attachment;
    emit attachmentChanged();
    // Before componentComplete() the setters only store, so QML that sets both attachment and
    // bytes starts one watch and one load there.
    if (m_complete) {
        watchHighlights();
    }
}

void PdfViewerState::setBytes(const QByteArray &bytes) {
    if (bytes == m_bytes) {
        return;
    }
    m_bytes = bytes;
    emit bytesChanged();
    if (m_complete) {
        loadDocument();
    }
}

void PdfViewerState::componentComplete() {
    m_complete = true;
    watchHighlights();
    loadDocument();
}

void PdfViewerState::loadDocument() {
    closeDocument();
    m_pageCount = 0;
    // Empty bytes fail at once with no document; otherwise the status stays Loading until settle
    // sees Ready or Error.
    m_status = m_bytes.isEmpty() ? Failed : Loading;
    if (!m_bytes.isEmpty()) {
        m_buffer = std::make_unique<QBuffer>();
        m_buffer->setData(m_bytes);
        m_buffer->open(QIODevice::ReadOnly);
        m_document = std::make_unique<QPdfDocument>();
        const auto settle = [this] {
            // Statuses other than Ready and Error change nothing and emit nothing. A first page
            // without a positive size keeps the previous aspect.
            const QPdfDocument::Status status = m_document->status();
            if (status == QPdfDocument::Status::Ready) {
                m_status = Ready;
                m_pageCount = m_document->pageCount();
                const QSizeF first = m_pageCount > 0 ? m_document->pagePointSize(0) : QSizeF();
                if (first.width() > 0 && first.height() > 0) {
                    m_pageAspect = first.width() / first.height();
                }
            } else if (status == QPdfDocument::Status::Error) {
                m_status = Failed;
            } else {
                return;
            }
            emit documentChanged();
            emit pageBarTextChanged();
        };
        // Connected before load() so no status change during it is missed; settle also runs once
        // after, for a status already reached.
        connect(m_document.get(), &QPdfDocument::statusChanged, this, settle);
        m_document->load(m_buffer.get());
        settle();
    }
    emit documentChanged();
    emit pageBarTextChanged();
}

void PdfViewerState::watchHighlights() {
    m_highlights.reset();
    const QString cardId = m_attachment.value(QStringLiteral("bookmarkId")).toString();
    ProviderScope *scope = ProviderScope::current();
    DataProviders *data = scope ? scope->get<DataProviders>() : nullptr;
    if (data && !cardId.isEmpty()) {
        m_highlights.watch(data->highlights(cardId), this, &PdfViewerState::highlightsChanged);
        // Right after set-up, without waiting for a frame: every opening reloads the card's list.
        QPointer<HighlightsNotifier> notifier = m_highlights.get();
        // Queued with this object as context, so the call is dropped if the state is gone. The
        // QPointer skips it if the notifier is gone first.
        QMetaObject::invokeMethod(
            this,
            [notifier] {
                if (notifier) {
                    notifier->reloadHighlights();
                }
            },
            Qt::QueuedConnection);
    }
    emit highlightsChanged();
}

void PdfViewerState::setCurrentPage(int page) {
    // With 10 pages, 0 or 12 gives 1 and 7 gives 7; while pageCount is 0, any positive page is
    // kept.
    const int value = page < 1 || (m_pageCount > 0 && page > m_pageCount) ? 1 : page;
    if (value == m_currentPage) {
        return;
    }
    m_currentPage = value;
    emit currentPageChanged();
    emit pageBarTextChanged();
}

void PdfViewerState::followView(qreal contentY, qreal viewHeight, qreal cellHeight, qreal spacing,
                                qreal topMargin, qreal bottomMargin) {
    const PageColumn column{.pageCount = m_pageCount,
                            .cellHeight = cellHeight,
                            .spacing = spacing,
                            .topMargin = topMargin,
                            .bottomMargin = bottomMargin};
    setCurrentPage(pageMostInView(column, contentY, viewHeight));
}

QString PdfViewerState::pageBarText() const {
    return pdfPageBarText(m_currentPage, m_pageCount);
}

QVariantList PdfViewerState::highlights() const {
    if (!m_highlights) {
        return {};
    }
    const auto &value = m_highlights->value();
    if (!value.hasValue() || value.isLoading() || value.hasError()) {
        return {};
    }
    // The watch is per card (bookmarkId); only rows of this attachment's id are kept.
    return highlightRowsFor(value.value(), m_attachment.value(QStringLiteral("id")).toString());
}

QStringList PdfViewerState::colorNames() const {
    return highlightColorNames();
}

QColor PdfViewerState::colorFor(const QString &name) const {
    return highlightColorFor(name);
}

QString PdfViewerState::currentPageLabel() const {
    return QStringLiteral("Страница ") + QString::number(m_currentPage);
}

// A count, not a flag: with two saves running it goes 0, 1, 2, 1, 0. savingChanged is emitted only
// on crossing between 0 and 1.
void PdfViewerState::setSaving(bool saving) {
    const bool before = this->saving();
    m_saving += saving ? 1 : -1;
    if (before != this->saving()) {
        emit savingChanged();
    }
}

int PdfViewerState::saveHighlight(const QString &text, const QString &note, const QString &color) {
    // Checked here so an empty text returns 0 without using a request number. Numbers start at 1,
    // so 0 never names a save.
    if (!highlightDraftFrom(text, note, color)) {
        return 0;
    }
    const int request = ++m_lastRequest;
    saveHighlightAsync(text, note, color, request);
    return request;
}

QCoro::Task<bool> PdfViewerState::saveHighlightAsync(QString text, QString note, QString color, int request) {
    const std::optional<HighlightDraft> draft = highlightDraftFrom(text, note, color);
    if (!draft) {
        co_return false;
    }
    QPointer<PdfViewerState> self(this);
    QPointer<HighlightsNotifier> notifier = m_highlights.get();
    if (!notifier) {
        emit failed(QStringLiteral("Не удалось создать хайлайт: нет карточки"), request);
        co_return false;
    }
    // Taken before the await, so the highlight records the page current when saving began.
    const Json position = pdfPosition(m_currentPage, m_attachment.value(QStringLiteral("id")).toString());
    setSaving(true);
    QString failure;
    try {
        std::optional<std::string> noteText;
        if (draft->note) {
            noteText = draft->note->toStdString();
        }
        co_await notifier->addHighlight(draft->text.toStdString(), noteText, draft->color.toStdString(),
                                        position);
    } catch (...) {
        // Any exception from the add becomes a message for failed() with the same request.
        failure = QString::fromStdString(currentErrorText());
    }
    // The state may be destroyed during the await; then only the result is returned, with no
    // counter change or signal.
    if (!self) {
        co_return failure.isEmpty();
    }
    setSaving(false);
    if (failure.isEmpty()) {
        emit saved(request);
    } else {
        emit failed(failure, request);
    }
    co_return failure.isEmpty();
}

void PdfViewerState::deleteHighlight(const QString &highlightId) {
    deleteHighlightAsync(highlightId);
}

QCoro::Task<bool> PdfViewerState::deleteHighlightAsync(QString highlightId) {
    QPointer<PdfViewerState> self(this);
    QPointer<HighlightsNotifier> notifier = m_highlights.get();
    if (!notifier) {
        co_return false;
    }
    QString failure;
    try {
        co_await notifier->deleteHighlight(highlightId.toStdString());
    } catch (...) {
        failure = QString::fromStdString(currentErrorText());
    }
    if (self && !failure.isEmpty()) {
        emit failed(failure, 0);
    }
    co_return failure.isEmpty();
}

int PdfViewerState::jumpPage(const QString &positionJson) const {
    // Parsed without exceptions: malformed text gives a discarded value, and no page from
    // jumpPageFor becomes 0.
    const Json position = Json::parse(positionJson.toStdString(), nullptr, false);
    return jumpPageFor(position, m_pageCount).value_or(0);
}

} // namespace tavrin
