#pragma once

// The rules of snake, without any view: a 20 × 20 board, the body, the food, turns checked
// against the last step, one step per tick, the speed-up with the score, and the end by a wall,
// the body, or a board filled by the snake (a win: no cell is left for food).

#include "games/core/random_index.h"

#include <deque>
#include <optional>

namespace tavrin::games {

enum class Dir { Up, Down, Left, Right };

Dir opposite(Dir dir) noexcept;

struct SnakeCell {
    int x = 0;
    int y = 0;
    friend bool operator==(SnakeCell, SnakeCell) = default;
};

// Milliseconds between steps at a score: 260 at 0, 6 less per point, never under 90.
int snakeStepPeriod(int score) noexcept;

class SnakeGame {
public:
    static constexpr int kSize = 20;

    enum class Step { Moved, Ate, Ended };

    explicit SnakeGame(RandomIndex random);

    // The starting snake of three cells at the left, heading right; idle.
    void reset();

    // Queues a turn unless it reverses the last step, then starts an idle game (even when the
    // turn itself was refused). True when that started the game.
    bool turn(Dir dir);
    // Idle or paused → running. False when over or already running.
    bool start();
    void pause();

    // One step. Ended when the head hit a wall or the body, or when the snake fills the board.
    Step tick();

    const std::deque<SnakeCell> &body() const noexcept { return m_body; }
    // None once the snake fills the board.
    std::optional<SnakeCell> food() const noexcept { return m_food; }
    Dir direction() const noexcept { return m_direction; }
    Dir nextDirection() const noexcept { return m_nextDirection; }
    int score() const noexcept { return m_score; }
    bool running() const noexcept { return m_running; }
    bool over() const noexcept { return m_over; }
    bool won() const noexcept { return m_won; }

    // Tests set a position directly.
    void setBody(std::deque<SnakeCell> body, Dir direction);
    void setFood(std::optional<SnakeCell> food) { m_food = food; }

private:
    void placeFood();
    bool onBody(SnakeCell cell) const;

    RandomIndex m_random;
    std::deque<SnakeCell> m_body;
    std::optional<SnakeCell> m_food;
    Dir m_direction = Dir::Right;
    Dir m_nextDirection = Dir::Right;
    int m_score = 0;
    bool m_running = false;
    bool m_over = false;
    bool m_won = false;
};

// Turns a drag into at most one turn: once the drag has moved 12 px, the longer axis decides
// (a tie is vertical).
class SwipeTracker {
public:
    static constexpr double kThreshold = 12.0;

    // The movement of one drag update; a direction the first time the drag passes the threshold.
    std::optional<Dir> update(double dx, double dy);
    // The drag ended: the next one starts afresh.
    void end();

private:
    double m_dx = 0;
    double m_dy = 0;
    bool m_handled = false;
};

} // namespace tavrin::games
