#pragma once

// The minesweeper page's state for the view: the game, its cells as a list (row by row), the
// status line, the keyboard cursor and the best time of the current level.

#include "games/core/minesweeper.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace tavrin::games {

class GameRecords;

class MineCellModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the minesweeper page")

public:
    enum Role { RevealedRole = Qt::UserRole + 1, FlaggedRole, MineRole, AdjacentRole };

    explicit MineCellModel(const Minesweeper &game, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // After a move: every cell may have changed (a flood fill or a loss touches many).
    void cellsChanged();
    // After a reset to another size.
    void gridReplaced();

private:
    const Minesweeper &m_game;
};

class MinesweeperState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int level READ level NOTIFY gameChanged)
    Q_PROPERTY(int columns READ columns NOTIFY gameChanged)
    Q_PROPERTY(int rows READ rows NOTIFY gameChanged)
    Q_PROPERTY(bool lost READ lost NOTIFY gameChanged)
    Q_PROPERTY(bool won READ won NOTIFY gameChanged)
    Q_PROPERTY(int minesLeft READ minesLeft NOTIFY gameChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY gameChanged)
    Q_PROPERTY(int cursorX READ cursorX NOTIFY cursorChanged)
    Q_PROPERTY(int cursorY READ cursorY NOTIFY cursorChanged)
    Q_PROPERTY(QAbstractItemModel *cells READ cells CONSTANT)

public:
    explicit MinesweeperState(QObject *parent = nullptr);
    // Tests give the records (or none), the random source and the clock.
    MinesweeperState(GameRecords *records, RandomIndex random, MillisecondClock clock,
                     QObject *parent = nullptr);

    const Minesweeper &game() const noexcept { return m_game; }
    int level() const noexcept { return static_cast<int>(m_game.level()); }
    int columns() const noexcept { return m_game.columns(); }
    int rows() const noexcept { return m_game.rows(); }
    bool lost() const noexcept { return m_game.lost(); }
    bool won() const noexcept { return m_game.won(); }
    int minesLeft() const noexcept { return m_game.minesLeft(); }
    std::optional<int> bestTime() const noexcept { return m_bestTime; }
    QString statusText() const;
    int cursorX() const noexcept { return m_cursor.x; }
    int cursorY() const noexcept { return m_cursor.y; }
    QAbstractItemModel *cells() noexcept { return &m_cells; }

    Q_INVOKABLE void reveal(int x, int y);
    Q_INVOKABLE void toggleFlag(int x, int y);
    // Any level (the current one too) starts a new game of it; the game under way is dropped.
    Q_INVOKABLE void setLevel(int level);
    Q_INVOKABLE void reset();
    // The keyboard cursor: arrows move it (it stays on the board), Space reveals, F flags.
    Q_INVOKABLE void moveCursor(int dx, int dy);
    Q_INVOKABLE void revealAtCursor() { reveal(m_cursor.x, m_cursor.y); }
    Q_INVOKABLE void flagAtCursor() { toggleFlag(m_cursor.x, m_cursor.y); }
    // The clock runs only while the page is shown in the active window.
    Q_INVOKABLE void setShown(bool shown);

signals:
    void gameChanged();
    void cursorChanged();

private:
    void moved();
    void loadBestTime();

    QPointer<GameRecords> m_records;
    Minesweeper m_game;
    MineCellModel m_cells;
    std::optional<int> m_bestTime;
    GridPos m_cursor;
    bool m_recordSaved = false;
};

} // namespace tavrin::games
