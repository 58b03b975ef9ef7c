#pragma once

// The loaded card list as the views see it: one row per card, one role per field a tile or a
// list row shows. Changes arrive as row operations (insert, remove, move, change of the roles
// that differ), so that views keep their scroll position, delegates and selection; only a new
// list (another filter, a reload) resets the model.

#include "models/card.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tavrin {

class CardListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The card list model belongs to the card list")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        UserIdRole,
        CollectionIdRole,
        UrlRole,
        TitleRole,
        DescriptionRole,
        ExcerptRole,
        CoverImageUrlRole,
        FaviconUrlRole,
        TypeRole, // the type's value name ("link", "note", ...)
        TagsRole, // QStringList
        IsFavoriteRole,
        SortOrderRole,
        DomainRole,
        CreatedAtRole, // QDateTime; invalid when the card has none
        UpdatedAtRole,
        DeletedAtRole,
        CachedAtRole,
        LastCheckedAtRole,
        HttpStatusRole, // int, or undefined
        FilePathRole,
        FileNameRole,
        FileSizeRole, // qint64, or undefined
        FileMimeRole,
        RemindAtRole,
        HasArchiveRole, // an archived copy of the page exists
    };
    Q_ENUM(Role)

    explicit CardListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(m_cards.size()); }
    const std::vector<Card> &cards() const noexcept { return m_cards; }
    // The first row holding that id, or -1. Constant time: views ask it per tile and per card.
    int rowOf(const std::string &id) const;
    const Card *find(const std::string &id) const;
    Q_INVOKABLE int rowOf(const QString &id) const { return rowOf(id.toStdString()); }
    Q_INVOKABLE QString idAt(int row) const;
    Q_INVOKABLE QStringList ids() const;

    // A new list: the only change that resets the model.
    void reset(std::vector<Card> cards);
    void clear();
    void append(std::vector<Card> cards);
    void insert(int row, Card card);
    // Replaces the row and announces exactly the roles whose values changed.
    void replace(int row, Card card);
    // Replaces every row that holds the card's id; the number of rows replaced.
    int replaceAll(const Card &card);
    // Removes every row for which `drop` holds, in as few contiguous removals as possible.
    int removeIf(const std::function<bool(const Card &)> &drop);
    // Moves one row so that it ends before the row that was at `destination` (counted before the
    // move, as views report drags); destination may be count(). False when nothing moves.
    bool move(int from, int destination);

    // The roles whose values differ between two versions of a card.
    static QList<int> changedRoles(const Card &before, const Card &after);

signals:
    void countChanged();

private:
    // Rebuilds the id index after a change that moved rows; appending keeps it current.
    void indexRows() const;

    std::vector<Card> m_cards;
    // The first row of each id, valid unless m_indexStale. Built on the first lookup after rows
    // were inserted, removed or moved; appends extend it, so paging costs only the new page.
    mutable std::unordered_map<std::string, int> m_rowById;
    mutable bool m_indexStale = false;
};

} // namespace tavrin
