#pragma once

// The layouts a card list can take, for QML, and the one the five home sections share.

#include "models/collection.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace tavrin {

class HomeViewModeProvider;

class CardViewMode : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("An enumeration")

public:
    // In the order of ViewMode, so that the two convert by value.
    enum Value { List, Grid, Masonry, Headlines };
    Q_ENUM(Value)

    static ViewMode toViewMode(int value);
    static Value fromViewMode(ViewMode mode);
};

// The layout of the home sections ("/home", "/favorites", ...), held by the scope's home view
// mode provider: kept in memory while the application runs, starting as a list, never stored.
// The collection page keeps its own. Without a scope it keeps the value itself.
class HomeViewMode : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(tavrin::CardViewMode::Value mode READ mode WRITE setMode NOTIFY modeChanged)

public:
    explicit HomeViewMode(QObject *parent = nullptr);

    CardViewMode::Value mode() const;
    void setMode(CardViewMode::Value mode);

signals:
    void modeChanged();

private:
    QPointer<HomeViewModeProvider> m_provider;
    CardViewMode::Value m_ownMode = CardViewMode::List;
};

} // namespace tavrin
