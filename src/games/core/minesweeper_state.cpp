/*
 * Exposes a Minesweeper game to QML. MineCellModel reads the game's cells by reference, and
 * MinesweeperState forwards moves to the game. After every accepted move, moved saves a winning
 * time when it is a new best, refreshes every cell in the model and emits gameChanged. reset and
 * setLevel rebuild the grid, reload the level's best time, keep the cursor on the board and reset
 * the model. m_game is declared before m_cells, so the model's reference points at a constructed
 * game.
 */
#include "games/core/minesweeper_state.h"

#include "games/core/game_records.h"
#include "platform/state/provider_scope.h"

#include <algorithm>

namespace tavrin::games {

MineCellModel::MineCellModel(const Minesweeper &game, QObject *parent)
    : QAbstractListModel(parent)
    , m_game(game) {}

int MineCellModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : m_game.columns() * m_game.rows();
}

QVariant MineCellModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    // The list row maps to x = row % columns and y = row / columns. On easy's 9 columns, row 20 is
    // cell (2, 2).
    const MineCell &cell = m_game.cell(index.row() % m_game.columns(), index.row() / m_game.columns());
    switch (role) {
    case RevealedRole:
        return cell.revealed;
    case FlaggedRole:
        return cell.flagged;
    case MineRole:
        // What a hidden cell holds stays in the game until it is revealed.
        return cell.revealed && cell.mine;
    case AdjacentRole:
        // A hidden cell reports 0, so the view cannot learn its count before it is revealed.
        return cell.revealed ? cell.adjacent : 0;
    default:
        return {};
    }
}

QHash<int, QByteArray> MineCellModel::roleNames() const {
    return {
        {RevealedRole, "revealed"}, {FlaggedRole, "flagged"}, {MineRole, "mine"}, {AdjacentRole, "adjacent"}};
}

void MineCellModel::cellsChanged() {
    // One signal covers every row, since a single move can change any number of cells.
    emit dataChanged(index(0), index(rowCount() - 1));
}

void MineCellModel::gridReplaced() {
    // A full reset is used because the row count changes with the level.
    beginResetModel();
    endResetModel();
}

MinesweeperState::MinesweeperState(QObject *parent)
    : MinesweeperState(ProviderScope::current() ? ProviderScope::current()->get<GameRecords>() : nullptr,
                       makeRandomIndex(), steadyMilliseconds(), parent) {}

MinesweeperState::MinesweeperState(GameRecords *records, RandomIndex random, MillisecondClock clock,
                                   QObject *parent)
    : QObject(parent)
    , m_records(records)
    , m_game(MinesLevel::Easy, std::move(random), std::move(clock))
    , m_cells(m_game) {
    loadBestTime();
}

QString MinesweeperState::statusText() const {
    if (m_game.lost()) {
        return QStringLiteral("💥 Подрыв! Попробуй ещё раз");
    }
    if (m_game.won()) {
        // The winning time is truncated to whole seconds, the same value moved compares and saves.
        return QStringLiteral("🎉 Победа за %1 c!").arg(wholeSeconds(m_game.elapsedMilliseconds()));
    }
    QString text = QStringLiteral("Мины: %1").arg(m_game.minesLeft());
    if (m_bestTime) {
        text += QStringLiteral("   Рекорд: %1 c").arg(*m_bestTime);
    }
    return text;
}

void MinesweeperState::loadBestTime() {
    m_bestTime = m_records ? m_records->loadMinesBestTime(m_game.level()) : std::nullopt;
}

void MinesweeperState::reveal(int x, int y) {
    if (m_game.revealCell(x, y)) {
        moved();
    }
}

void MinesweeperState::toggleFlag(int x, int y) {
    if (m_game.toggleFlag(x, y)) {
        moved();
    }
}

void MinesweeperState::moved() {
    // m_recordSaved limits saving to once per game; reset clears it.
    if (m_game.won() && !m_recordSaved) {
        m_recordSaved = true;
        const int seconds = wholeSeconds(m_game.elapsedMilliseconds());
        if (isNewBestTime(m_bestTime, seconds)) {
            m_bestTime = seconds;
            if (m_records) {
                // The save's result is ignored, so m_bestTime keeps the new time even when the
                // write fails.
                m_records->saveMinesBestTime(m_game.level(), seconds);
            }
        }
    }
    m_cells.cellsChanged();
    emit gameChanged();
}

void MinesweeperState::setLevel(int level) {
    // The level is clamped to 0..2, so 5 gives Hard and -1 gives Easy.
    m_game.reset(static_cast<MinesLevel>(std::clamp(level, 0, 2)));
    reset();
}

void MinesweeperState::reset() {
    m_game.reset(m_game.level());
    m_recordSaved = false;
    loadBestTime();
    // The cursor is clipped to the new board: (25, 10) on Hard becomes (8, 8) on Easy.
    m_cursor = {std::min(m_cursor.x, columns() - 1), std::min(m_cursor.y, rows() - 1)};
    m_cells.gridReplaced();
    emit cursorChanged();
    emit gameChanged();
}

void MinesweeperState::moveCursor(int dx, int dy) {
    // Each axis is clamped, so moving past an edge leaves the cursor on it.
    m_cursor = {std::clamp(m_cursor.x + dx, 0, columns() - 1), std::clamp(m_cursor.y + dy, 0, rows() - 1)};
    emit cursorChanged();
}

void MinesweeperState::setShown(bool shown) {
    if (shown) {
        m_game.resume();
    } else {
        // A paused game still accepts moves; reveal and toggleFlag resume the clock through the
        // game.
        m_game.pause();
    }
}

} // namespace tavrin::games
