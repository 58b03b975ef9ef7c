#pragma once

// Card list models made by hand for the Qt Quick tests of the card views: rows in the backend's
// form, with the keys a test leaves out filled in.

#include <QObject>
#include <QVariantList>

namespace tavrin::test {

class CardFixtures : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // A card list model (owned by the caller's engine) of `rows`: objects with the backend's
    // column names; id, user_id, url, title, created_at and updated_at get defaults.
    Q_INVOKABLE QObject *model(const QVariantList &rows) const;
    // `count` cards "Карточка 1".. with every fourth a note and every third a favourite.
    Q_INVOKABLE QObject *manyCards(int count) const;
    Q_INVOKABLE void append(QObject *model, const QVariantList &rows) const;
    Q_INVOKABLE bool move(QObject *model, int from, int destination) const;
};

} // namespace tavrin::test
