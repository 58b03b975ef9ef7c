// The rules of minesweeper: neighbours, mine placement, the flood fill, win and loss, the clock
// and the best-time rule, and the page's status line.

#include "games/core/game_records.h"
#include "games/core/minesweeper.h"
#include "games/core/minesweeper_state.h"
#include "platform/preferences.h"

#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <random>

using namespace tavrin;
using namespace tavrin::games;

// Declares the vector as a metatype so it can serve as a QTest data column.
Q_DECLARE_METATYPE(std::vector<GridPos>)

namespace {

// Draws that put mines exactly on `cells` (column, then row, as placeMines asks), after `misses`
// draws that land on cells the placement must skip. The script repeats, so that every new game
// draws the same mines.
RandomIndex scriptedMines(std::vector<GridPos> cells, std::vector<GridPos> misses = {}) {
    // Misses go into the list first and mines after them, each cell as x and then y. For example,
    // cells {(4,0)} with misses {(0,0)} give the draws 0, 0, 4, 0, then start again.
    auto draws = std::make_shared<std::vector<int>>();
    for (const std::vector<GridPos> *list : {&misses, &cells}) {
        for (const GridPos p : *list) {
            draws->push_back(p.x);
            draws->push_back(p.y);
        }
    }
    // The position is shared, so copies of the returned function advance through the script
    // together.
    auto next = std::make_shared<std::size_t>(0);
    return [draws, next](int bound) {
        const int value = (*draws)[(*next)++ % draws->size()];
        // The value is clamped to bound − 1, so a script written for a larger board still stays in
        // range.
        return std::min(value, bound - 1);
    };
}

struct FakeClock {
    std::int64_t now = 0;
    // The function captures this, so the FakeClock must outlive each game that reads it.
    MillisecondClock clock() {
        return [this] { return now; };
    }
};

// Column 4 full of mines and one in the bottom right corner: the left part is an empty area
// bounded by a column of numbers.
std::vector<GridPos> wallOfMines() {
    // Nine mines in column 4 plus the corner (8,8) make the 10 mines that Easy's status line
    // shows.
    std::vector<GridPos> cells;
    for (int y = 0; y < 9; ++y) {
        cells.push_back({4, y});
    }
    cells.push_back({8, 8});
    return cells;
}

int revealedCount(const Minesweeper &game) {
    int count = 0;
    for (int y = 0; y < game.rows(); ++y) {
        for (int x = 0; x < game.columns(); ++x) {
            count += game.cell(x, y).revealed ? 1 : 0;
        }
    }
    return count;
}

} // namespace

class TstMinesweeper : public QObject {
    Q_OBJECT

private slots:
    void neighbourCells_data();
    void neighbourCells();
    void placementAvoidsTheFirstCellAndItsNeighbours_data();
    void placementAvoidsTheFirstCellAndItsNeighbours();
    void placementDrawsColumnThenRow();
    void floodFillStopsAtNumbersAndFlags_data();
    void floodFillStopsAtNumbersAndFlags();
    void winWhenEverySafeCellIsRevealed();
    void lossRevealsMinesAndKeepsWrongFlags();
    void clockLeavesOutPausedTime();
    void bestTimeRule_data();
    void bestTimeRule();
    void statusLine();
    void bestTimeIsStoredPerLevel();
};

void TstMinesweeper::neighbourCells_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<GridPos>("cell");
    QTest::addColumn<std::vector<GridPos>>("expected");
    // Level 0 is a 9 × 9 board. Neighbours are listed row by row and left to right, and ==
    // compares that order too.
    QTest::addRow("top left corner") << 0 << GridPos{0, 0} << std::vector<GridPos>{{1, 0}, {0, 1}, {1, 1}};
    QTest::addRow("bottom right corner")
        << 0 << GridPos{8, 8} << std::vector<GridPos>{{7, 7}, {8, 7}, {7, 8}};
    QTest::addRow("top edge") << 0 << GridPos{4, 0}
                              << std::vector<GridPos>{{3, 0}, {5, 0}, {3, 1}, {4, 1}, {5, 1}};
    QTest::addRow("left edge") << 1 << GridPos{0, 7}
                               << std::vector<GridPos>{{0, 6}, {1, 6}, {1, 7}, {0, 8}, {1, 8}};
    QTest::addRow("inside, row by row")
        << 0 << GridPos{4, 4}
        << std::vector<GridPos>{{3, 3}, {4, 3}, {5, 3}, {3, 4}, {5, 4}, {3, 5}, {4, 5}, {5, 5}};
    QTest::addRow("hard: right edge, last row")
        << 2 << GridPos{29, 15} << std::vector<GridPos>{{28, 14}, {29, 14}, {28, 15}};
}

void TstMinesweeper::neighbourCells() {
    QFETCH(int, level);
    QFETCH(GridPos, cell);
    QFETCH(std::vector<GridPos>, expected);
    FakeClock clock;
    // Nothing is revealed, so mines are never placed and the empty script is never drawn from.
    const Minesweeper game(static_cast<MinesLevel>(level), scriptedMines({}), clock.clock());
    QVERIFY(game.neighbourCells(cell.x, cell.y) == expected);
}

void TstMinesweeper::placementAvoidsTheFirstCellAndItsNeighbours_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<GridPos>("first");
    // For each level there are four first cells: a corner, the far corner, the middle of the top
    // edge and the centre.
    for (int level = 0; level < 3; ++level) {
        const MinesLevelSpec spec = minesLevelSpec(static_cast<MinesLevel>(level));
        const QByteArray name(spec.name.data(), static_cast<qsizetype>(spec.name.size()));
        QTest::addRow("%s corner", name.constData()) << level << GridPos{0, 0};
        QTest::addRow("%s far corner", name.constData()) << level << GridPos{spec.columns - 1, spec.rows - 1};
        QTest::addRow("%s edge", name.constData()) << level << GridPos{spec.columns / 2, 0};
        QTest::addRow("%s middle", name.constData()) << level << GridPos{spec.columns / 2, spec.rows / 2};
    }
}

void TstMinesweeper::placementAvoidsTheFirstCellAndItsNeighbours() {
    QFETCH(int, level);
    QFETCH(GridPos, first);
    FakeClock clock;
    for (unsigned seed = 1; seed <= 20; ++seed) {
        // The engine is behind a shared_ptr because the lambda is copied while every copy must
        // advance the same sequence.
        auto engine = std::make_shared<std::mt19937>(seed);
        Minesweeper game(
            static_cast<MinesLevel>(level),
            [engine](int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(*engine); },
            clock.clock());
        QVERIFY(game.revealCell(first.x, first.y));
        QVERIFY(!game.lost());
        int mines = 0;
        for (int y = 0; y < game.rows(); ++y) {
            for (int x = 0; x < game.columns(); ++x) {
                const MineCell &cell = game.cell(x, y);
                mines += cell.mine ? 1 : 0;
                // The 3 × 3 block around the first cell, clipped at the board's edges, must hold
                // no mine.
                if (std::abs(x - first.x) <= 1 && std::abs(y - first.y) <= 1) {
                    QVERIFY2(!cell.mine, "a mine in the safe set");
                }
                int around = 0;
                for (const GridPos n : game.neighbourCells(x, y)) {
                    around += game.cell(n.x, n.y).mine ? 1 : 0;
                }
                // Each cell's stored adjacent count must equal a fresh count over its
                // neighbourCells.
                QCOMPARE(cell.adjacent, around);
            }
        }
        QCOMPARE(mines, game.mineCount());
        // The first cell is empty, so the reveal opened an area.
        QCOMPARE(game.cell(first.x, first.y).adjacent, 0);
        // The first cell and all its neighbours are revealed at least; a corner gives 3 + 1 = 4.
        QVERIFY(revealedCount(game) >= static_cast<int>(game.neighbourCells(first.x, first.y).size()) + 1);
    }
}

void TstMinesweeper::placementDrawsColumnThenRow() {
    std::vector<int> bounds;
    FakeClock clock;
    Minesweeper hard(
        MinesLevel::Hard,
        [&bounds](int bound) {
            bounds.push_back(bound);
            // The return value is the number of draws so far modulo the bound: the first call
            // returns 1 % 30 = 1. This spreads the draws, and any that are skipped simply add more
            // draws.
            return static_cast<int>(bounds.size()) % bound;
        },
        clock.clock());
    hard.placeMines(0, 0);
    // There must be at least two draws for each of 99 placements, and more when draws are skipped.
    QVERIFY(bounds.size() >= 2 * 99);
    for (std::size_t i = 0; i < bounds.size(); ++i) {
        // Every even-numbered draw must be a column (bound 30) and every odd one a row (bound 16).
        QCOMPARE(bounds[i], i % 2 == 0 ? 30 : 16);
    }

    // Draws on the first cell, on its neighbour and on a mine already placed are skipped.
    std::vector<GridPos> mines = wallOfMines();
    // This makes (4,0) come up twice in a row. The script is then 2 misses and 11 mine draws:
    // (0,0) is the first cell, (1,1) its neighbour, and the second (4,0) is taken already, so 3
    // draws are skipped and 10 are placed.
    mines.insert(mines.begin() + 1, GridPos{4, 0});
    Minesweeper easy(MinesLevel::Easy, scriptedMines(mines, {{0, 0}, {1, 1}}), clock.clock());
    easy.placeMines(0, 0);
    int placed = 0;
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 9; ++x) {
            placed += easy.cell(x, y).mine ? 1 : 0;
        }
    }
    QCOMPARE(placed, 10);
    for (const GridPos p : wallOfMines()) {
        QVERIFY(easy.cell(p.x, p.y).mine);
    }
}

void TstMinesweeper::floodFillStopsAtNumbersAndFlags_data() {
    QTest::addColumn<std::vector<GridPos>>("flags");
    QTest::addColumn<int>("revealed");
    // Columns 0-2 are empty, column 3 holds numbers: 4 × 9 cells.
    QTest::addRow("no flag") << std::vector<GridPos>{} << 36;
    QTest::addRow("a flag inside the area stays hidden") << std::vector<GridPos>{{1, 4}} << 35;
    QTest::addRow("a flag on a number") << std::vector<GridPos>{{3, 8}} << 35;
}

void TstMinesweeper::floodFillStopsAtNumbersAndFlags() {
    QFETCH(std::vector<GridPos>, flags);
    QFETCH(int, revealed);
    FakeClock clock;
    Minesweeper game(MinesLevel::Easy, scriptedMines(wallOfMines()), clock.clock());
    // Flags may be set before the first reveal.
    for (const GridPos f : flags) {
        QVERIFY(game.toggleFlag(f.x, f.y));
    }
    QVERIFY(game.revealCell(0, 0));
    QCOMPARE(revealedCount(game), revealed);
    for (int y = 0; y < 9; ++y) {
        // Each number cell in column 3 is revealed unless a flag sits on it.
        QCOMPARE(game.cell(3, y).revealed,
                 std::find(flags.begin(), flags.end(), GridPos{3, y}) == flags.end());
        QVERIFY(game.cell(3, y).adjacent > 0);
        // The fill never crosses into the mine column.
        QVERIFY(!game.cell(4, y).revealed);
    }
    for (const GridPos f : flags) {
        QVERIFY(game.cell(f.x, f.y).flagged);
        QVERIFY(!game.cell(f.x, f.y).revealed);
    }
    QVERIFY(!game.won());
}

void TstMinesweeper::winWhenEverySafeCellIsRevealed() {
    FakeClock clock;
    clock.now = 5'000;
    // The first reveal happens at 5000 ms and the last at 64900 ms, so the time is 59900 ms, which
    // wholeSeconds truncates to 59.
    Minesweeper game(MinesLevel::Easy, scriptedMines(wallOfMines()), clock.clock());
    QVERIFY(game.revealCell(0, 0));
    // A flag on a mine plays no part in the win.
    QVERIFY(game.toggleFlag(4, 4));
    std::vector<GridPos> hidden;
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 9; ++x) {
            if (!game.cell(x, y).revealed && !game.cell(x, y).mine) {
                hidden.push_back({x, y});
            }
        }
    }
    QVERIFY(!hidden.empty());
    clock.now = 64'900;
    for (const GridPos p : hidden) {
        // A flood fill may have opened it already.
        if (!game.cell(p.x, p.y).revealed) {
            QVERIFY(!game.won());
            QVERIFY(game.revealCell(p.x, p.y));
        }
    }
    QVERIFY(game.won());
    QVERIFY(!game.lost());
    QCOMPARE(game.elapsedMilliseconds(), 59'900);
    QCOMPARE(wholeSeconds(game.elapsedMilliseconds()), 59);
    // Over: taps and flags are ignored, the time stands.
    clock.now = 100'000;
    QVERIFY(!game.revealCell(4, 0));
    QVERIFY(!game.toggleFlag(4, 0));
    QCOMPARE(game.elapsedMilliseconds(), 59'900);
}

void TstMinesweeper::lossRevealsMinesAndKeepsWrongFlags() {
    FakeClock clock;
    Minesweeper game(MinesLevel::Easy, scriptedMines(wallOfMines()), clock.clock());
    QVERIFY(game.revealCell(0, 0));
    QVERIFY(game.toggleFlag(4, 2)); // on a mine
    QVERIFY(game.toggleFlag(6, 6)); // on a safe cell
    clock.now = 3'000;
    // The game started at 0 and hit a mine at 3000 ms, so the recorded time is 3000.
    QVERIFY(game.revealCell(4, 0));
    QVERIFY(game.lost());
    QVERIFY(!game.won());
    for (const GridPos p : wallOfMines()) {
        QVERIFY(game.cell(p.x, p.y).revealed);
    }
    // The flagged mine now shows as a mine; the wrong flag stays a hidden flag.
    QVERIFY(game.cell(4, 2).revealed);
    QVERIFY(game.cell(6, 6).flagged);
    QVERIFY(!game.cell(6, 6).revealed);
    QCOMPARE(game.elapsedMilliseconds(), 3'000);
    // After a loss, reveals and flags are refused.
    QVERIFY(!game.revealCell(7, 0));
    QVERIFY(!game.toggleFlag(7, 0));
}

void TstMinesweeper::clockLeavesOutPausedTime() {
    FakeClock clock;
    Minesweeper game(MinesLevel::Easy, scriptedMines(wallOfMines()), clock.clock());
    // Pausing before the first reveal starts nothing.
    game.pause();
    game.resume();
    clock.now = 1'000;
    // The clock starts at the first reveal, at 1000 ms. Pause at 11000 gives 10000; resume at
    // 500000 and read at 505000 gives 15000.
    QVERIFY(game.revealCell(0, 0));
    clock.now = 11'000;
    game.pause();
    clock.now = 500'000; // behind another page
    QCOMPARE(game.elapsedMilliseconds(), 10'000);
    game.resume();
    clock.now = 505'000;
    QCOMPARE(game.elapsedMilliseconds(), 15'000);
    // A move on a paused game resumes the clock.
    game.pause();
    clock.now = 600'000;
    // A flag on a paused game resumes the clock at 600000, so reading at 602000 gives 15000 + 2000
    // = 17000.
    QVERIFY(game.toggleFlag(8, 0));
    clock.now = 602'000;
    QCOMPARE(game.elapsedMilliseconds(), 17'000);
}

void TstMinesweeper::bestTimeRule_data() {
    QTest::addColumn<int>("best"); // -1: none
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<bool>("newBest");
    QTest::addRow("first win") << -1 << qint64(59'900) << true;
    // 59.2 s becomes 59 whole seconds, which equals the best, and a tie is not a new best.
    QTest::addRow("59.2 s against 59") << 59 << qint64(59'200) << false;
    QTest::addRow("58 s against 59") << 59 << qint64(58'000) << true;
    QTest::addRow("slower") << 59 << qint64(61'000) << false;
    // 999 ms becomes 0 whole seconds, which beats a best of 1.
    QTest::addRow("under a second") << 1 << qint64(999) << true;
}

void TstMinesweeper::bestTimeRule() {
    QFETCH(int, best);
    QFETCH(qint64, elapsedMs);
    QFETCH(bool, newBest);
    QCOMPARE(isNewBestTime(best < 0 ? std::nullopt : std::optional<int>(best), wholeSeconds(elapsedMs)),
             newBest);
}

void TstMinesweeper::statusLine() {
    FakeClock clock;
    // The records pointer is null, so this state stores no best times. Its status starts at the
    // mine count.
    MinesweeperState state(nullptr, scriptedMines(wallOfMines()), clock.clock());
    QCOMPARE(state.statusText(), QStringLiteral("Мины: 10"));
    // Twelve flags on a level of ten mines.
    for (int i = 0; i < 12; ++i) {
        // Flags go on i % 9 in row i / 9 + 5: nine in row 5 and three in row 6. That makes 10 − 12
        // = −2, because the count is allowed to go below zero.
        state.toggleFlag(i % 9, i / 9 + 5);
    }
    QCOMPARE(state.statusText(), QStringLiteral("Мины: -2"));
    // (0,5) was flagged in the loop, so toggling it removes a flag: −1.
    state.toggleFlag(0, 5);
    QCOMPARE(state.statusText(), QStringLiteral("Мины: -1"));
    state.reset();
    state.reveal(0, 0);
    clock.now = 4'000;
    // After reset, the first reveal places the wall, and (4,3) lies in the mine column, so the
    // game is lost.
    state.reveal(4, 3);
    QCOMPARE(state.statusText(), QStringLiteral("💥 Подрыв! Попробуй ещё раз"));
}

void TstMinesweeper::bestTimeIsStoredPerLevel() {
    QTemporaryDir dir;
    Preferences preferences(dir.filePath(QStringLiteral("prefs.ini")));
    GameRecords records(preferences);
    FakeClock clock;
    const auto winIn = [&](MinesweeperState &state, std::int64_t ms) {
        // Each win starts from a reset at 1000000 ms and reveals every safe cell once the given
        // time has passed.
        state.reset();
        clock.now = 1'000'000;
        state.reveal(0, 0);
        clock.now += ms;
        for (int y = 0; y < state.rows(); ++y) {
            for (int x = 0; x < state.columns(); ++x) {
                if (!state.game().cell(x, y).mine) {
                    state.reveal(x, y);
                }
            }
        }
        QVERIFY(state.won());
    };
    MinesweeperState state(&records, scriptedMines(wallOfMines()), clock.clock());
    QCOMPARE(state.bestTime(), std::nullopt);
    winIn(state, 59'900);
    QCOMPARE(state.statusText(), QStringLiteral("🎉 Победа за 59 c!"));
    QCOMPARE(preferences.getInt(QStringLiteral("mines_best_easy")), 59);
    // 59.2 s ties the stored 59, so the stored value stays 59; the 58 s win after it replaces it.
    winIn(state, 59'200);
    QCOMPARE(preferences.getInt(QStringLiteral("mines_best_easy")), 59);
    winIn(state, 58'000);
    QCOMPARE(preferences.getInt(QStringLiteral("mines_best_easy")), 58);
    state.reset();
    // After a reset, the status shows the mine count and the stored best time.
    QCOMPARE(state.statusText(), QStringLiteral("Мины: 10   Рекорд: 58 c"));

    // Changing the level drops the game under way without a record.
    state.reveal(0, 0);
    // Level 1 has 40 mines and no stored best. The game that was under way ends without writing a
    // medium record.
    state.setLevel(1);
    QCOMPARE(state.level(), 1);
    QCOMPARE(state.bestTime(), std::nullopt);
    QCOMPARE(state.statusText(), QStringLiteral("Мины: 40"));
    QVERIFY(!preferences.contains(QStringLiteral("mines_best_medium")));
    QVERIFY(!state.game().started());
}

QTEST_GUILESS_MAIN(TstMinesweeper)
#include "tst_minesweeper.moc"
