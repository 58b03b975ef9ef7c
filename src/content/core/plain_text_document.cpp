#include "content/core/plain_text_document.h"

#include <QCoro/QCoroFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <functional>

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
    endResetModel();
    m_errorText.clear();
    m_status = Loading;
    emit statusChanged();
    load(generation, m_bytes, formOf(m_form), m_cancelled);
}

QCoro::Task<> PlainTextDocument::load(quint64 generation, QByteArray bytes, PlainTextForm form,
                                      std::shared_ptr<std::atomic_bool> cancelled) {
    QPointer<PlainTextDocument> self(this);
    std::function<PlainTextRows()> work = [bytes, form, cancelled] {
        try {
            return plainTextRowsFor(bytes, form, kMaxRowLength, cancelled.get());
        } catch (const std::exception &) {
            // Out of memory for a huge file, in practice: it says so instead of ending the
            // application from a worker thread.
            PlainTextRows failed;
            failed.error = QStringLiteral("Не удалось прочитать файл как текст.");
            return failed;
        }
    };
    QFuture<PlainTextRows> future = QtConcurrent::run(std::move(work));
    PlainTextRows laid = co_await future;
    if (!self || generation != m_generation) {
        co_return;
    }
    beginResetModel();
    m_text = std::move(laid.text);
    m_rows = std::move(laid.rows);
    m_widestRow = int(laid.widestRow);
    endResetModel();
    m_errorText = laid.error;
    m_status = Ready;
    emit statusChanged();
}

int PlainTextDocument::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant PlainTextDocument::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    if (role == RowTextRole || role == Qt::DisplayRole) {
        return rowText(index.row());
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
