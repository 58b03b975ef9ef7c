#pragma once

// The filter and sort sheet of the card list page edits three parts of the page's filter: the card
// type, the sort field and the sort direction. It starts from the filter the page holds when it
// opens, and "Применить" gives back that same filter with only those three replaced: the section's
// restriction (collection, favourites, tags, notes excluded, unsorted only) passes through.
// Nothing is applied while the sheet is open.
//
// The filter travels between the page and the sheet as an opaque value (a QVariant holding the
// CardFilter), so that no part of it is lost on the way through QML.

#include "data/cards/card_filter.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace tavrin {

// The sheet's three values.
struct CardFilterChoice {
    std::optional<BookmarkType> type{};
    SortField sortField = SortField::createdAt;
    SortDirection sortDirection = SortDirection::desc;

    bool operator==(const CardFilterChoice &) const = default;
};

CardFilterChoice filterChoiceOf(const CardFilter &filter);
// `base` with the choice's type, sort field and direction.
CardFilter withFilterChoice(CardFilter base, const CardFilterChoice &choice);

// The CardFilter a QVariant holds, or none.
std::optional<CardFilter> cardFilterFrom(const QVariant &value);
QVariant toVariant(const CardFilter &filter);

class CardFilterSheetState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The page's filter the sheet starts from.
    Q_PROPERTY(QVariant filter READ filter WRITE setFilter NOTIFY filterChanged)
    // "" for every type, else the type's name ("link", "note", ...).
    Q_PROPERTY(QString type READ type WRITE setType NOTIFY choiceChanged)
    // "createdAt", "updatedAt", "title" or "domain".
    Q_PROPERTY(QString sortField READ sortField WRITE setSortField NOTIFY choiceChanged)
    // "desc" or "asc".
    Q_PROPERTY(QString sortDirection READ sortDirection WRITE setSortDirection NOTIFY choiceChanged)

public:
    explicit CardFilterSheetState(QObject *parent = nullptr);

    QVariant filter() const { return toVariant(m_base); }
    void setFilter(const QVariant &value);
    QString type() const;
    void setType(const QString &name);
    QString sortField() const;
    void setSortField(const QString &name);
    QString sortDirection() const;
    void setSortDirection(const QString &name);

    const CardFilterChoice &choice() const noexcept { return m_choice; }

    // "Сбросить": every type, newest first by creation; the sheet stays open.
    Q_INVOKABLE void reset();
    // "Применить": the filter the sheet started from with the three values replaced.
    Q_INVOKABLE QVariant result() const;

signals:
    void filterChanged();
    void choiceChanged();

private:
    void setChoice(CardFilterChoice choice);

    CardFilter m_base;
    CardFilterChoice m_choice;
};

} // namespace tavrin

Q_DECLARE_METATYPE(tavrin::CardFilter)
