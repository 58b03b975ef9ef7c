#include "content/core/plain_text_document.h"

#include <QFutureWatcher>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

namespace tavrin {

namespace {

PlainTextForm formOf(PlainTextDocument::Form form) {
    switch (form) {
    case PlainTextDocument::Csv:
        return PlainTextForm::Csv;
    case PlainTextDocument::Json:
        return PlainTextForm::Json;
    case PlainTextDocument::Text:
        break;
    }
    return PlainTextForm::Text;
}

} // namespace

PlainTextDocument::PlainTextDocument(QObject *parent)
    : QAbstractListModel(parent) {}

PlainTextDocument::~PlainTextDocument() {
    // The application waits for the pool's work when it quits: work nobody will read stops.
    if (m_cancelled) {
        m_cancelled->store(true);
    }
}

void PlainTextDocument::setBytes(const QByteArray &bytes) {
    if (bytes == m_bytes) {
        return;
    }
    m_bytes = bytes;
    emit bytesChanged();
    reload();
}

void PlainTextDocument::setForm(Form form) {
    if (form == m_form) {
        return;
    }
    m_form = form;
    emit formChanged();
    reload();
}

void PlainTextDocument::reload() {
    const quint64 generation = ++m_generation;
    if (m_cancelled) {
        m_cancelled->store(true);
    }
    m_cancelled = std::make_shared<std::atomic_bool>(false);
    beginResetModel();
    m_text.clear();
    m_rows.clear();
    m_widestRow = 0;
    m_page = 0;
    endResetModel();
    emit pageChanged();
    m_errorText.clear();
    m_status = Loading;
    emit statusChanged();
    // The watcher is this model's child: results that come after the model is gone are dropped
    // with it; results of older bytes are dropped by the generation. Work of older bytes stops;
    // so does this one when the model goes (a viewer closed, or the application quitting, which
    // waits for the pool's work to end).
    auto *watcher = new QFutureWatcher<std::shared_ptr<PlainTextRows>>(this);
    connect(watcher, &QFutureWatcherBase::resultReadyAt, this, [this, watcher, generation](int index) {
        if (generation == m_generation) {
            // Shared, not copied: a copy of millions of rows would stop the window.
            take(std::move(*watcher->resultAt(index)));
        }
    });
    connect(watcher, &QFutureWatcherBase::finished, watcher, &QObject::deleteLater);
    PlainTextRowOptions options;
    options.maxRowLength = kMaxRowLength;
    options.cancelled = m_cancelled.get();
    const PlainTextForm form = formOf(m_form);
    const std::shared_ptr<std::atomic_bool> cancelled = m_cancelled;
    watcher->setFuture(QtConcurrent::run([bytes = m_bytes, form, options, cancelled](
                                             QPromise<std::shared_ptr<PlainTextRows>> &promise) mutable {
        try {
            options.onFirstRows = [&promise](PlainTextRows first) {
                promise.addResult(std::make_shared<PlainTextRows>(std::move(first)));
            };
            promise.addResult(std::make_shared<PlainTextRows>(plainTextRowsFor(bytes, form, options)));
        } catch (const std::exception &) {
            // Out of memory for a huge file, in practice: it says so instead of ending the
            // application from a worker thread.
            PlainTextRows failed;
            failed.error = QStringLiteral("Не удалось прочитать файл как текст.");
            promise.addResult(std::make_shared<PlainTextRows>(std::move(failed)));
        }
    }));
}

void PlainTextDocument::take(PlainTextRows laid) {
    // The whole continues the first rows shown (a JSON file that proved no JSON does not): its
    // rows are added below them, and the view stays where it is.
    const int shown = pageRows();
    const bool continues = !m_rows.empty() && m_page == 0 && laid.rows.size() >= m_rows.size() &&
                           std::equal(m_rows.begin(), m_rows.end(), laid.rows.begin()) &&
                           QStringView(laid.text).startsWith(m_text);
    if (continues) {
        const int added = std::min<int>(int(laid.rows.size()), kPageRows) - shown;
        if (added > 0) {
            beginInsertRows({}, shown, shown + added - 1);
        }
        m_text = std::move(laid.text);
        m_rows = std::move(laid.rows);
        if (added > 0) {
            endInsertRows();
        }
    } else {
        beginResetModel();
        m_text = std::move(laid.text);
        m_rows = std::move(laid.rows);
        m_page = 0;
        endResetModel();
    }
    m_widestRow = int(laid.widestRow);
    m_errorText = laid.error;
    m_status = laid.first ? Loading : Ready;
    emit statusChanged();
    emit pageChanged();
}

void PlainTextDocument::setPage(int page) {
    page = std::clamp(page, 0, std::max(0, pageCount() - 1));
    if (page == m_page) {
        return;
    }
    beginResetModel();
    m_page = page;
    endResetModel();
    emit pageChanged();
}

int PlainTextDocument::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : pageRows();
}

QVariant PlainTextDocument::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    if (role == RowTextRole || role == Qt::DisplayRole) {
        return rowText(pageStart() + index.row());
    }
    return {};
}

QHash<int, QByteArray> PlainTextDocument::roleNames() const {
    return {{RowTextRole, QByteArrayLiteral("rowText")}};
}

QString PlainTextDocument::rowText(int row) const {
    if (row < 0 || row >= count()) {
        return {};
    }
    const TextRow &span = m_rows[std::size_t(row)];
    return m_text.mid(span.start, span.length);
}

} // namespace tavrin
