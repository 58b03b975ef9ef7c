#pragma once

// One FB2 book in a view: its bytes read once (on a worker thread, so that a large book does not
// stop the window) into a list of paragraphs. A book that cannot be read leaves the list empty
// and says why.

#include <QAbstractListModel>
#include <QByteArray>
#include <QFutureWatcher>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <atomic>
#include <memory>

namespace tavrin {

struct Fb2Paragraphs;

class Fb2Document : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QByteArray bytes READ bytes WRITE setBytes NOTIFY bytesChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY statusChanged)
    Q_PROPERTY(int count READ count NOTIFY statusChanged)

public:
    enum Status { Empty, Loading, Ready, Failed };
    Q_ENUM(Status)
    enum Roles { TextRole = Qt::UserRole + 1 };

    explicit Fb2Document(QObject *parent = nullptr);
    ~Fb2Document() override;

    QByteArray bytes() const { return m_bytes; }
    void setBytes(const QByteArray &bytes);
    Status status() const noexcept { return m_status; }
    QString errorText() const { return m_errorText; }
    int count() const { return static_cast<int>(m_paragraphs.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The text of one paragraph (tests and copying).
    Q_INVOKABLE QString paragraph(int row) const;

signals:
    void bytesChanged();
    void statusChanged();

private:
    void finish(const Fb2Paragraphs &read);

    QByteArray m_bytes;
    QStringList m_paragraphs;
    Status m_status = Empty;
    QString m_errorText;
    quint64 m_generation = 0;
    // The stop flag of the read under way.
    std::shared_ptr<std::atomic_bool> m_cancelled;
};

} // namespace tavrin
