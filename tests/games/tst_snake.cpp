// The rules of snake: the step period, turns against the last step, moving into the tail, food
// placement, the full board, swipes, and the page's timer, pause and best score.

#include "games/core/game_records.h"
#include "games/core/snake.h"
#include "games/core/snake_state.h"
#include "platform/preferences.h"

#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace tavrin;
using namespace tavrin::games;

Q_DECLARE_METATYPE(std::vector<QPointF>)

namespace {

// Draws from a list, then from its last value.
RandomIndex scripted(std::vector<int> values) {
    auto next = std::make_shared<std::size_t>(0);
    auto list = std::make_shared<std::vector<int>>(std::move(values));
    return [list, next](int bound) {
        const int value = (*list)[std::min(*next, list->size() - 1)];
        ++*next;
        return std::min(value, bound - 1);
    };
}

// Every cell of the board, row by row, each row in the other direction than the last.
std::vector<SnakeCell> serpentine() {
    std::vector<SnakeCell> cells;
    for (int y = 0; y < SnakeGame::kSize; ++y) {
        for (int i = 0; i < SnakeGame::kSize; ++i) {
            cells.push_back({y % 2 == 0 ? i : SnakeGame::kSize - 1 - i, y});
        }
    }
    return cells;
}

} // namespace

class TstSnake : public QObject {
    Q_OBJECT

private slots:
    void stepPeriod_data();
    void stepPeriod();
    void turnsAreCheckedAgainstTheLastStep();
    void aTurnKeyStartsAnIdleGame();
    void movingIntoTheLeavingTail_data();
    void movingIntoTheLeavingTail();
    void wallEndsTheGame();
    void foodNeverLandsOnTheBody();
    void fullBoardIsAWin();
    void swipes_data();
    void swipes();
    void timerFollowsTheScore();
    void hiddenPagePausesTheGame();
    void bestScoreOnlyWhenStrictlyHigher();
};

void TstSnake::stepPeriod_data() {
    QTest::addColumn<int>("score");
    QTest::addColumn<int>("period");
    QTest::addRow("0") << 0 << 260;
    QTest::addRow("10") << 10 << 200;
    QTest::addRow("28") << 28 << 92;
    QTest::addRow("29 is raised to the floor") << 29 << 90;
    QTest::addRow("200") << 200 << 90;
}

void TstSnake::stepPeriod() {
    QFETCH(int, score);
    QFETCH(int, period);
    QCOMPARE(snakeStepPeriod(score), period);
}

void TstSnake::turnsAreCheckedAgainstTheLastStep() {
    SnakeGame game(scripted({0}));
    game.start();
    // Moving right: a reversal is ignored.
    game.turn(Dir::Left);
    QCOMPARE(game.nextDirection(), Dir::Right);
    // Up, then left within one step: left is tested against the last step (right), so up stays.
    game.turn(Dir::Up);
    game.turn(Dir::Left);
    QCOMPARE(game.nextDirection(), Dir::Up);
    QCOMPARE(game.tick(), SnakeGame::Step::Moved);
    QCOMPARE(game.direction(), Dir::Up);
    QCOMPARE(game.body().front(), (SnakeCell{5, 9}));
    game.turn(Dir::Left);
    QCOMPARE(game.nextDirection(), Dir::Left);
}

void TstSnake::aTurnKeyStartsAnIdleGame() {
    SnakeGame game(scripted({0}));
    QVERIFY(!game.running());
    // The first key is a reversal: the game starts all the same, moving right.
    QVERIFY(game.turn(Dir::Left));
    QVERIFY(game.running());
    QCOMPARE(game.tick(), SnakeGame::Step::Moved);
    QCOMPARE(game.body().front(), (SnakeCell{6, 10}));
    QCOMPARE(game.body().size(), std::size_t(3));
    // A running game is not started again; a paused one resumes on a turn.
    QVERIFY(!game.turn(Dir::Up));
    game.pause();
    QVERIFY(game.turn(Dir::Up));
}

void TstSnake::movingIntoTheLeavingTail_data() {
    QTest::addColumn<bool>("eats");
    QTest::addColumn<bool>("ends");
    QTest::addRow("the tail leaves: allowed") << false << false;
    QTest::addRow("the snake grows: a collision") << true << true;
}

void TstSnake::movingIntoTheLeavingTail() {
    QFETCH(bool, eats);
    QFETCH(bool, ends);
    SnakeGame game(scripted({0}));
    // A square loop: the head at (1,1) came from the right; its tail is at (1,2), just below.
    game.setBody({{1, 1}, {2, 1}, {2, 2}, {1, 2}}, Dir::Left);
    game.setFood(eats ? std::optional<SnakeCell>(SnakeCell{1, 2}) : SnakeCell{10, 10});
    game.start();
    game.turn(Dir::Down);
    const SnakeGame::Step step = game.tick();
    QCOMPARE(step == SnakeGame::Step::Ended, ends);
    QCOMPARE(game.over(), ends);
    if (!ends) {
        QCOMPARE(game.body().front(), (SnakeCell{1, 2}));
        QCOMPARE(game.body().size(), std::size_t(4));
    }
}

void TstSnake::wallEndsTheGame() {
    SnakeGame game(scripted({0}));
    game.setBody({{19, 10}, {18, 10}, {17, 10}}, Dir::Right);
    game.start();
    QCOMPARE(game.tick(), SnakeGame::Step::Ended);
    QVERIFY(game.over());
    QVERIFY(!game.won());
    QVERIFY(!game.running());
    // An ended game does not start again until it is reset.
    QVERIFY(!game.start());
    QVERIFY(!game.turn(Dir::Up));
    game.reset();
    QVERIFY(!game.over());
    QCOMPARE(game.body().front(), (SnakeCell{5, 10}));
}

void TstSnake::foodNeverLandsOnTheBody() {
    // The first draws land on the body: (5,10), then (4,10); then (7,3) is free.
    SnakeGame game(scripted({5, 10, 4, 10, 7, 3}));
    QCOMPARE(game.food(), (SnakeCell{7, 3}));
}

void TstSnake::fullBoardIsAWin() {
    const std::vector<SnakeCell> path = serpentine();
    // 399 cells, the head next to the last free cell, which holds the food.
    std::deque<SnakeCell> body(path.rbegin() + 1, path.rend());
    SnakeGame game(scripted({0}));
    game.setBody(body, Dir::Left);
    game.setFood(path.back());
    game.start();
    QCOMPARE(game.tick(), SnakeGame::Step::Ended);
    QVERIFY(game.over());
    QVERIFY(game.won());
    QCOMPARE(game.body().size(), std::size_t(400));
    QCOMPARE(game.food(), std::nullopt);
    QCOMPARE(game.score(), 1);
}

void TstSnake::swipes_data() {
    QTest::addColumn<std::vector<QPointF>>("updates");
    QTest::addColumn<int>("turnAt");    // the update that turns, -1 none
    QTest::addColumn<int>("direction"); // Dir
    QTest::addRow("short") << std::vector<QPointF>{{5, 5}} << -1 << 0;
    QTest::addRow("right") << std::vector<QPointF>{{12, 0}} << 0 << int(Dir::Right);
    QTest::addRow("left, in steps") << std::vector<QPointF>{{-6, 1}, {-7, 0}} << 1 << int(Dir::Left);
    QTest::addRow("down") << std::vector<QPointF>{{3, 13}} << 0 << int(Dir::Down);
    QTest::addRow("equal diagonal turns vertically") << std::vector<QPointF>{{9, 9}} << 0 << int(Dir::Down);
    QTest::addRow("equal diagonal upward") << std::vector<QPointF>{{-9, -9}} << 0 << int(Dir::Up);
    QTest::addRow("one turn per drag")
        << std::vector<QPointF>{{0, -20}, {40, 0}, {40, 0}} << 0 << int(Dir::Up);
}

void TstSnake::swipes() {
    QFETCH(std::vector<QPointF>, updates);
    QFETCH(int, turnAt);
    QFETCH(int, direction);
    SwipeTracker tracker;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < static_cast<int>(updates.size()); ++i) {
            const std::optional<Dir> turn = tracker.update(updates[i].x(), updates[i].y());
            QCOMPARE(turn.has_value(), i == turnAt);
            if (turn) {
                QCOMPARE(int(*turn), direction);
            }
        }
        // The next drag starts afresh.
        tracker.end();
    }
}

void TstSnake::timerFollowsTheScore() {
    SnakeState state(nullptr, scripted({7, 10}));
    QCOMPARE(state.timerInterval(), 0);
    state.toggleRunning();
    QVERIFY(state.running());
    QCOMPARE(state.timerInterval(), 260);
    // The food is at (7,10), two steps ahead.
    state.tick();
    QCOMPARE(state.score(), 0);
    state.tick();
    QCOMPARE(state.score(), 1);
    QCOMPARE(state.timerInterval(), 254);
    state.toggleRunning();
    QVERIFY(!state.running());
    QCOMPARE(state.timerInterval(), 0);
    QCOMPARE(state.hintText(), QStringLiteral("Тап по полю или стрелка — старт"));
}

void TstSnake::hiddenPagePausesTheGame() {
    SnakeState state(nullptr, scripted({0}));
    state.turn(SnakeState::Up);
    QVERIFY(state.running());
    QCOMPARE(state.hintText(), QStringLiteral("Свайпы или стрелки/WASD. Тап/пробел — пауза."));
    state.setShown(false);
    QVERIFY(!state.running());
    QCOMPARE(state.timerInterval(), 0);
    // Coming back does not start the game on its own.
    state.setShown(true);
    QVERIFY(!state.running());
    // The timer does not move the snake while paused either.
    const SnakeCell head = state.game().body().front();
    QTest::qWait(300);
    QCOMPARE(state.game().body().front(), head);
}

void TstSnake::bestScoreOnlyWhenStrictlyHigher() {
    QTemporaryDir dir;
    Preferences preferences(dir.filePath(QStringLiteral("prefs.ini")));
    preferences.setInt(QStringLiteral("snake_best"), 1);
    GameRecords records(preferences);
    // Food straight ahead at (6,10), then at (7,10).
    SnakeState state(&records, scripted({19, 19, 6, 10, 7, 10, 0, 0}));
    QCOMPARE(state.best(), 1);
    state.reset();
    state.toggleRunning();
    state.tick(); // eats: 1
    QCOMPARE(state.score(), 1);
    state.game().setBody({{19, 10}, {18, 10}, {17, 10}}, Dir::Right);
    state.tick(); // the wall at 1: not above the record
    QVERIFY(state.over());
    QCOMPARE(state.best(), 1);
    QCOMPARE(state.hintText(), QStringLiteral("Игра окончена! Счёт: 1"));
    // Over: space and taps do nothing.
    state.toggleRunning();
    QVERIFY(!state.running());

    state.reset();
    state.game().setFood(SnakeCell{6, 10});
    state.toggleRunning();
    state.tick();
    state.game().setFood(SnakeCell{7, 10});
    state.tick();
    QCOMPARE(state.score(), 2);
    state.game().setBody({{0, 0}, {1, 0}, {2, 0}}, Dir::Up);
    state.tick();
    QVERIFY(state.over());
    QCOMPARE(state.best(), 2);
    QCOMPARE(state.scoreText(), QStringLiteral("Счёт: 2   Рекорд: 2"));
    QCOMPARE(preferences.getInt(QStringLiteral("snake_best")), 2);
}

QTEST_GUILESS_MAIN(TstSnake)
#include "tst_snake.moc"
