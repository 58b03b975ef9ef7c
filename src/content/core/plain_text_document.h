#pragma once

// The text of a file for the plain-text view, as a list of rows: the bytes decoded (and a JSON
// file pretty-printed) and split into rows on a worker thread, so that a file of many megabytes
// neither stops the window nor asks the view to lay out more than the rows in sight. The text is
// held once; a row is a span of it.

#include "content/core/plain_text.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <atomic>
#include <memory>
#include <vector>

namespace tavrin {

class PlainTextDocument : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QByteArray bytes READ bytes WRITE setBytes NOTIFY bytesChanged)
    Q_PROPERTY(Form form READ form WRITE setForm NOTIFY formChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    // Why the bytes cannot be shown as text; empty when they can.
    Q_PROPERTY(QString errorText READ errorText NOTIFY statusChanged)
    Q_PROPERTY(int count READ count NOTIFY statusChanged)
    // The length of the longest row, in characters.
    Q_PROPERTY(int widestRow READ widestRow NOTIFY statusChanged)

public:
    enum Form { Text, Csv, Json };
    Q_ENUM(Form)
    enum Status { Loading, Ready };
    Q_ENUM(Status)
    enum Roles { RowTextRole = Qt::UserRole + 1 };

    // A longer line is cut into rows of this many characters.
    static constexpr qsizetype kMaxRowLength = 1000;

    explicit PlainTextDocument(QObject *parent = nullptr);
    ~PlainTextDocument() override;

    QByteArray bytes() const { return m_bytes; }
    void setBytes(const QByteArray &bytes);
    Form form() const noexcept { return m_form; }
    void setForm(Form form);
    Status status() const noexcept { return m_status; }
    QString errorText() const { return m_errorText; }
    int count() const { return static_cast<int>(m_rows.size()); }
    int widestRow() const noexcept { return m_widestRow; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The text of one row, and the whole text (copying and tests).
    Q_INVOKABLE QString rowText(int row) const;
    Q_INVOKABLE QString text() const { return m_text; }

signals:
    void bytesChanged();
    void formChanged();
    void statusChanged();

private:
    void reload();
    QCoro::Task<> load(quint64 generation, QByteArray bytes, PlainTextForm form,
                       std::shared_ptr<std::atomic_bool> cancelled);

    QByteArray m_bytes;
    Form m_form = Text;
    Status m_status = Ready;
    QString m_errorText;
    QString m_text;
    std::vector<TextRow> m_rows;
    int m_widestRow = 0;
    quint64 m_generation = 0;
    // The stop flag of the work under way.
    std::shared_ptr<std::atomic_bool> m_cancelled;
};

} // namespace tavrin
