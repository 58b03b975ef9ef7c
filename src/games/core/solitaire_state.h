#pragma once

// The solitaire page's state for the view: the game, the 52 cards as a list of fixed rows (a
// card keeps its row wherever it lies, so a move only changes roles and no delegate is made
// again), the moves and wins line, and the drop checks of a drag.

#include "games/core/solitaire.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace tavrin::games {

class GameRecords;

// Where a card lies.
struct CardPlace {
    int area = 0;      // SolitaireCardModel::Area
    int pile = 0;      // foundation or column index
    int index = 0;     // position in its pile, 0 = bottom
    double offset = 0; // in a column: distance from the column's top, in card heights
    bool shown = false;
    bool draggable = false;
    bool faceUp = false;
    friend bool operator==(const CardPlace &, const CardPlace &) = default;
};

class SolitaireCardModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the solitaire page")

public:
    enum Area { Stock, Waste, Foundation, Tableau };
    Q_ENUM(Area)
    enum Role {
        SuitRole = Qt::UserRole + 1,
        RankRole,
        FaceUpRole,
        AreaRole,
        PileRole,
        IndexRole,
        OffsetRole,
        ShownRole,
        DraggableRole
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Places every card of `board`; rows whose place changed report it.
    void update(const SolitaireBoard &board);

private:
    std::array<CardPlace, 52> m_places{};
};

class SolitaireState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int moves READ moves NOTIFY boardChanged)
    Q_PROPERTY(int wins READ wins NOTIFY boardChanged)
    Q_PROPERTY(bool won READ won NOTIFY boardChanged)
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY boardChanged)
    Q_PROPERTY(bool stockEmpty READ stockEmpty NOTIFY boardChanged)
    Q_PROPERTY(bool wasteEmpty READ wasteEmpty NOTIFY boardChanged)
    Q_PROPERTY(QString scoreText READ scoreText NOTIFY boardChanged)
    Q_PROPERTY(QString winText READ winText NOTIFY boardChanged)
    // The tallest column, in card heights (its last card's offset plus one card).
    Q_PROPERTY(double tableauExtent READ tableauExtent NOTIFY boardChanged)
    Q_PROPERTY(QAbstractItemModel *cards READ cards CONSTANT)

public:
    explicit SolitaireState(QObject *parent = nullptr);
    // Tests give the records (or none) and the random source.
    SolitaireState(GameRecords *records, RandomIndex random, QObject *parent = nullptr);

    Solitaire &game() noexcept { return m_game; }
    int moves() const noexcept { return m_game.board().moves; }
    int wins() const noexcept { return m_wins; }
    bool won() const noexcept { return m_game.won(); }
    bool canUndo() const noexcept { return m_game.canUndo(); }
    bool stockEmpty() const noexcept { return m_game.board().stock.empty(); }
    bool wasteEmpty() const noexcept { return m_game.board().waste.empty(); }
    QString scoreText() const;
    QString winText() const;
    double tableauExtent() const;
    QAbstractItemModel *cards() noexcept { return &m_cards; }

    Q_INVOKABLE void drawFromStock();
    Q_INVOKABLE void undo();
    Q_INVOKABLE void newDeal();
    // pile -1 = the waste, 0-6 = a column; index = the dragged card's place in its column.
    Q_INVOKABLE bool moveToTableau(int pile, int index, int column);
    Q_INVOKABLE bool moveToFoundation(int pile, int index, int foundation);
    Q_INVOKABLE bool autoMoveToFoundation(int pile, int index);
    Q_INVOKABLE bool canDropOnTableau(int pile, int index, int column) const;
    Q_INVOKABLE bool canDropOnFoundation(int pile, int index, int foundation) const;
    // The cards a drag from the place carries, as {suit, rank} for the drag's picture.
    Q_INVOKABLE QVariantList dragRun(int pile, int index) const;
    Q_INVOKABLE bool columnEmpty(int column) const;
    Q_INVOKABLE bool foundationEmpty(int foundation) const;

    // After a move made on the game directly (tests).
    void changed();

signals:
    void boardChanged();

private:
    QPointer<GameRecords> m_records;
    Solitaire m_game;
    SolitaireCardModel m_cards;
    int m_wins = 0;
};

} // namespace tavrin::games
