#pragma once

// The rules of minesweeper, without any view: the grid of one level, the safe first reveal, the
// flood fill of empty areas, flags, the win and the loss, and the game's clock. The clock runs
// only while the game is shown (pause/resume), so time spent behind another page or window does
// not count.

#include "games/core/random_index.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace tavrin::games {

enum class MinesLevel { Easy, Medium, Hard };

struct MinesLevelSpec {
    int columns;
    int rows;
    int mines;
    std::string_view name;
};

MinesLevelSpec minesLevelSpec(MinesLevel level) noexcept;

struct MineCell {
    bool mine = false;
    bool revealed = false;
    bool flagged = false;
    // Mines among the up to eight neighbours; 0 until the mines are placed.
    int adjacent = 0;
};

struct GridPos {
    int x = 0;
    int y = 0;
    friend bool operator==(GridPos, GridPos) = default;
};

// Milliseconds on a steady clock.
using MillisecondClock = std::function<std::int64_t()>;
MillisecondClock steadyMilliseconds();

// Whole seconds of a game's time, truncated (59.9 s counts as 59).
int wholeSeconds(std::int64_t milliseconds) noexcept;

// Whether a time is a new best: the first win always is, later ones only when strictly faster.
bool isNewBestTime(std::optional<int> best, int seconds) noexcept;

class Minesweeper {
public:
    Minesweeper(MinesLevel level, RandomIndex random, MillisecondClock clock);

    // A fresh grid of `level`, not started.
    void reset(MinesLevel level);

    MinesLevel level() const noexcept { return m_level; }
    int columns() const noexcept { return m_spec.columns; }
    int rows() const noexcept { return m_spec.rows; }
    int mineCount() const noexcept { return m_spec.mines; }
    bool contains(int x, int y) const noexcept { return x >= 0 && y >= 0 && x < columns() && y < rows(); }
    const MineCell &cell(int x, int y) const { return m_grid[index(x, y)]; }

    bool started() const noexcept { return m_started; }
    bool lost() const noexcept { return m_lost; }
    bool won() const noexcept { return m_won; }
    bool over() const noexcept { return m_lost || m_won; }
    int flagCount() const noexcept { return m_flagCount; }
    // Mines minus flags; negative when more flags than mines are set.
    int minesLeft() const noexcept { return m_spec.mines - m_flagCount; }
    // The game's time: from the first reveal to the end, without the paused stretches.
    std::int64_t elapsedMilliseconds() const;

    // The in-board neighbours of a cell, row by row from the top left.
    std::vector<GridPos> neighbourCells(int x, int y) const;

    // Places the level's mines outside the cell and its neighbours and counts the neighbours
    // of every cell; starts the clock.
    void placeMines(int x, int y);

    // Reveals a cell (the first reveal places the mines first). False when the reveal is ignored.
    bool revealCell(int x, int y);
    // Sets or clears a flag. False when ignored (game over, cell revealed or off the board).
    bool toggleFlag(int x, int y);

    // Stops and restarts the clock; a paused game still takes moves (they resume it).
    void pause();
    void resume();

private:
    std::size_t index(int x, int y) const noexcept {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(m_spec.columns) +
               static_cast<std::size_t>(x);
    }
    void checkWin();
    void stopClock();

    MinesLevel m_level;
    MinesLevelSpec m_spec;
    RandomIndex m_random;
    MillisecondClock m_clock;
    std::vector<MineCell> m_grid;
    bool m_started = false;
    bool m_lost = false;
    bool m_won = false;
    int m_flagCount = 0;
    int m_safeHidden = 0;
    std::int64_t m_accumulated = 0;
    std::optional<std::int64_t> m_runningSince;
};

} // namespace tavrin::games
