#pragma once

// The text of a file for the plain-text view, as a list of rows: the bytes decoded (and a JSON
// file pretty-printed) and split into rows on a worker thread, so that a file of many megabytes
// neither stops the window nor asks the view to lay out more than the rows in sight. The first
// rows of a long text come ahead of the rest, and the rest is added below them. The text is held
// once; a row is a span of it. The list shows one page of rows at a time: a view millions of rows
// tall places its rows by single-precision positions that drift by pixels.

#include "content/core/plain_text.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace tavrin {

class PlainTextDocument : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QByteArray bytes READ bytes WRITE setBytes NOTIFY bytesChanged)
    Q_PROPERTY(Form form READ form WRITE setForm NOTIFY formChanged)
    // Loading until the whole text is read (the first rows may be there before).
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    // Why the bytes cannot be shown as text; empty when they can.
    Q_PROPERTY(QString errorText READ errorText NOTIFY statusChanged)
    // All rows; the list holds those of the current page.
    Q_PROPERTY(int count READ count NOTIFY statusChanged)
    Q_PROPERTY(int page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY statusChanged)
    // The first row of the page (0-based) and how many it has.
    Q_PROPERTY(int pageStart READ pageStart NOTIFY pageChanged)
    Q_PROPERTY(int pageRows READ pageRows NOTIFY pageChanged)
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
    // 250,000 rows of a one-line height stay within the positions drawn to a fraction of a pixel.
    static constexpr int kPageRows = 250000;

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
    int page() const noexcept { return m_page; }
    void setPage(int page);
    int pageCount() const { return (count() + kPageRows - 1) / kPageRows; }
    int pageStart() const noexcept { return m_page * kPageRows; }
    int pageRows() const { return std::clamp(count() - pageStart(), 0, kPageRows); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The text of one row (of all rows, not of the page), and the whole text (copying and tests).
    Q_INVOKABLE QString rowText(int row) const;
    Q_INVOKABLE QString text() const { return m_text; }

signals:
    void bytesChanged();
    void formChanged();
    void statusChanged();
    void pageChanged();

private:
    void reload();
    // Rows read on the worker: the first rows of a long text, then the whole.
    void take(PlainTextRows laid);

    QByteArray m_bytes;
    Form m_form = Text;
    Status m_status = Ready;
    QString m_errorText;
    QString m_text;
    std::vector<TextRow> m_rows;
    int m_widestRow = 0;
    int m_page = 0;
    quint64 m_generation = 0;
    // The stop flag of the work under way.
    std::shared_ptr<std::atomic_bool> m_cancelled;
};

} // namespace tavrin
