#include "content/core/fb2_document.h"

#include "content/core/fb2_book.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace tavrin {

Fb2Document::Fb2Document(QObject *parent)
    : QAbstractListModel(parent) {}

Fb2Document::~Fb2Document() {
    if (m_cancelled) {
        m_cancelled->store(true);
    }
}

void Fb2Document::setBytes(const QByteArray &bytes) {
    if (m_status != Empty && bytes == m_bytes) {
        return;
    }
    m_bytes = bytes;
    const quint64 generation = ++m_generation;
    emit bytesChanged();
    beginResetModel();
    m_paragraphs.clear();
    endResetModel();
    m_errorText.clear();
    m_status = Loading;
    emit statusChanged();
    // The watcher is this model's child: a result that comes after the model is gone is dropped
    // with it; a result of older bytes is dropped by the generation.
    // A read of older bytes stops; so does this one when the document goes (a viewer closed, or
    // the application quitting, which waits for the pool's work to end).
    if (m_cancelled) {
        m_cancelled->store(true);
    }
    m_cancelled = std::make_shared<std::atomic_bool>(false);
    Fb2Limits limits;
    limits.cancelled = m_cancelled;
    auto *watcher = new QFutureWatcher<Fb2Paragraphs>(this);
    connect(watcher, &QFutureWatcher<Fb2Paragraphs>::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        if (generation == m_generation) {
            finish(watcher->result());
        }
    });
    watcher->setFuture(QtConcurrent::run([bytes, limits] { return readFb2Paragraphs(bytes, limits); }));
}

void Fb2Document::finish(const Fb2Paragraphs &read) {
    if (!read.error.isEmpty() || read.paragraphs.isEmpty()) {
        m_status = Failed;
        m_errorText = read.error.isEmpty() ? QStringLiteral("Не удалось разобрать FB2.") : read.error;
        emit statusChanged();
        return;
    }
    beginResetModel();
    m_paragraphs = read.paragraphs;
    endResetModel();
    m_status = Ready;
    emit statusChanged();
}

int Fb2Document::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_paragraphs.size());
}

QVariant Fb2Document::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    if (role == TextRole || role == Qt::DisplayRole) {
        return m_paragraphs.at(index.row());
    }
    return {};
}

QHash<int, QByteArray> Fb2Document::roleNames() const {
    return {{TextRole, QByteArrayLiteral("text")}};
}

QString Fb2Document::paragraph(int row) const {
    return row >= 0 && row < m_paragraphs.size() ? m_paragraphs.at(row) : QString();
}

} // namespace tavrin
