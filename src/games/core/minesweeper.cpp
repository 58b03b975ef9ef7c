/*
 * Runs one minesweeper game on a flat grid indexed row by row. The first reveal calls placeMines,
 * which lays the mines outside the clicked cell's 3×3 block, counts neighbours, sets m_safeHidden
 * and starts the clock. Later reveals flood-fill through zero cells and count down m_safeHidden
 * until checkWin sees zero. Time builds up in m_accumulated across the stretches between resume
 * and stopClock. m_runningSince is set only while the clock runs.
 */
#include "games/core/minesweeper.h"

#include <chrono>
#include <cstdlib>

namespace tavrin::games {

MinesLevelSpec minesLevelSpec(MinesLevel level) noexcept {
    // Easy comes out of the switch through break, so a value not listed here also gets the easy
    // spec.
    switch (level) {
    case MinesLevel::Medium:
        return {16, 16, 40, "medium"};
    case MinesLevel::Hard:
        return {30, 16, 99, "hard"};
    case MinesLevel::Easy:
        break;
    }
    return {9, 9, 10, "easy"};
}

MillisecondClock steadyMilliseconds() {
    return [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
}

int wholeSeconds(std::int64_t milliseconds) noexcept {
    // Integer division truncates: 59999 ms gives 59.
    return static_cast<int>(milliseconds / 1000);
}

bool isNewBestTime(std::optional<int> best, int seconds) noexcept {
    // With a best of 42, a time of 42 is not a new best but 41 is.
    return !best || seconds < *best;
}

Minesweeper::Minesweeper(MinesLevel level, RandomIndex random, MillisecondClock clock)
    : m_level(level)
    , m_spec(minesLevelSpec(level))
    , m_random(std::move(random))
    , m_clock(std::move(clock)) {
    // The constructor's initialisers already hold the spec; reset builds the grid and clears all
    // other state.
    reset(level);
}

void Minesweeper::reset(MinesLevel level) {
    m_level = level;
    m_spec = minesLevelSpec(level);
    // The grid is resized to the new level and every cell is cleared, so no mines or flags carry
    // over.
    m_grid.assign(static_cast<std::size_t>(m_spec.columns * m_spec.rows), MineCell{});
    m_started = false;
    m_lost = false;
    m_won = false;
    m_flagCount = 0;
    m_safeHidden = 0;
    m_accumulated = 0;
    m_runningSince.reset();
}

std::int64_t Minesweeper::elapsedMilliseconds() const {
    // While the clock runs, the current stretch is added live. While paused, only the stored total
    // counts.
    return m_accumulated + (m_runningSince ? m_clock() - *m_runningSince : 0);
}

std::vector<GridPos> Minesweeper::neighbourCells(int x, int y) const {
    std::vector<GridPos> cells;
    cells.reserve(8);
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if ((dx != 0 || dy != 0) && contains(x + dx, y + dy)) {
                cells.push_back({x + dx, y + dy});
            }
        }
    }
    return cells;
}

void Minesweeper::placeMines(int x, int y) {
    // Easy leaves at least 72 cells outside the 3×3 block for its 10 mines. Hard leaves at least
    // 471 for its 99.
    const auto safe = [&](int cx, int cy) { return std::abs(cx - x) <= 1 && std::abs(cy - y) <= 1; };
    // A level never holds more mines than cells outside the safe set, so the draws end.
    int placed = 0;
    while (placed < m_spec.mines) {
        // Columns and rows are drawn separately. Draws that land in the safe block or on a mine
        // are repeated, so exactly m_spec.mines cells end up mined.
        const int cx = m_random(m_spec.columns);
        const int cy = m_random(m_spec.rows);
        MineCell &cell = m_grid[index(cx, cy)];
        if (!safe(cx, cy) && !cell.mine) {
            cell.mine = true;
            ++placed;
        }
    }
    for (int cy = 0; cy < m_spec.rows; ++cy) {
        for (int cx = 0; cx < m_spec.columns; ++cx) {
            int count = 0;
            for (const GridPos n : neighbourCells(cx, cy)) {
                count += m_grid[index(n.x, n.y)].mine ? 1 : 0;
            }
            // The safe block holds no mines, so the first clicked cell always counts 0 here and
            // its reveal opens an area.
            m_grid[index(cx, cy)].adjacent = count;
        }
    }
    // Only safe cells count toward the win. Easy starts at 81 − 10 = 71.
    m_safeHidden = m_spec.columns * m_spec.rows - m_spec.mines;
    m_started = true;
    m_accumulated = 0;
    m_runningSince = m_clock();
}

bool Minesweeper::revealCell(int x, int y) {
    if (over() || !contains(x, y)) {
        return false;
    }
    // This reference is read before placeMines, and no later step resizes the grid.
    const MineCell &target = m_grid[index(x, y)];
    if (target.flagged || target.revealed) {
        return false;
    }
    if (!m_started) {
        placeMines(x, y);
    } else {
        // A move on a paused, started game restarts the clock.
        resume();
    }
    if (m_grid[index(x, y)].mine) {
        m_lost = true;
        stopClock();
        // On a loss every mine is revealed for the view. m_safeHidden is left as it is.
        for (MineCell &cell : m_grid) {
            if (cell.mine) {
                cell.revealed = true;
            }
        }
        return true;
    }
    // An explicit stack avoids recursion on large empty areas. A cell pushed twice is skipped by
    // the revealed check, so m_safeHidden is decremented once per cell.
    std::vector<GridPos> stack{{x, y}};
    while (!stack.empty()) {
        const GridPos pos = stack.back();
        stack.pop_back();
        MineCell &cell = m_grid[index(pos.x, pos.y)];
        // Flagged cells stop the flood fill and stay hidden. They still count in m_safeHidden
        // until revealed.
        if (cell.revealed || cell.flagged) {
            continue;
        }
        cell.revealed = true;
        --m_safeHidden;
        // Numbered cells are revealed but not expanded, which makes them the edge of the flood.
        if (cell.adjacent != 0) {
            continue;
        }
        for (const GridPos n : neighbourCells(pos.x, pos.y)) {
            if (!m_grid[index(n.x, n.y)].revealed) {
                stack.push_back(n);
            }
        }
    }
    checkWin();
    return true;
}

void Minesweeper::checkWin() {
    if (m_safeHidden == 0) {
        m_won = true;
        stopClock();
    }
}

bool Minesweeper::toggleFlag(int x, int y) {
    if (over() || !contains(x, y)) {
        return false;
    }
    MineCell &cell = m_grid[index(x, y)];
    if (cell.revealed) {
        return false;
    }
    // Flags can be set before the first reveal. They change only the count, and the clock stays
    // off until the game starts.
    cell.flagged = !cell.flagged;
    m_flagCount += cell.flagged ? 1 : -1;
    if (m_started) {
        resume();
    }
    return true;
}

void Minesweeper::stopClock() {
    if (m_runningSince) {
        // Folding the running stretch into m_accumulated keeps elapsedMilliseconds fixed while
        // stopped.
        m_accumulated += m_clock() - *m_runningSince;
        m_runningSince.reset();
    }
}

void Minesweeper::pause() {
    stopClock();
}

void Minesweeper::resume() {
    // A resume before the first reveal, after the game has ended, or while the clock already runs
    // does nothing.
    if (m_started && !over() && !m_runningSince) {
        m_runningSince = m_clock();
    }
}

} // namespace tavrin::games
