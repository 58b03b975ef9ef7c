/*
 * Implements the snake rules. reset lays out the starting body and places the food, turn and start
 * move an idle game into running, and each tick takes the queued direction, moves the head one
 * cell, then moves, grows or ends the snake. m_nextDirection holds the latest accepted turn until
 * the next tick, so of several turns between ticks only the last counts. SwipeTracker adds up a
 * drag's movement and reports one direction per drag until end() clears it.
 */
#include "games/core/snake.h"

#include <algorithm>
#include <cmath>

namespace tavrin::games {

Dir opposite(Dir dir) noexcept {
    switch (dir) {
    case Dir::Up:
        return Dir::Down;
    case Dir::Down:
        return Dir::Up;
    case Dir::Left:
        return Dir::Right;
    case Dir::Right:
        break;
    }
    return Dir::Left;
}

int snakeStepPeriod(int score) noexcept {
    // Score 10 gives 200 ms. At 29 the formula gives 86, which the floor raises to 90, so from
    // score 29 on the period stays 90.
    return std::max(260 - 6 * score, 90);
}

SnakeGame::SnakeGame(RandomIndex random)
    : m_random(std::move(random)) {
    reset();
}

void SnakeGame::reset() {
    m_body = {{5, 10}, {4, 10}, {3, 10}};
    m_direction = Dir::Right;
    m_nextDirection = Dir::Right;
    m_score = 0;
    m_over = false;
    m_won = false;
    m_running = false;
    // The food is placed after the body is set, so it never lands under the starting snake.
    placeFood();
}

bool SnakeGame::onBody(SnakeCell cell) const {
    return std::find(m_body.begin(), m_body.end(), cell) != m_body.end();
}

void SnakeGame::placeFood() {
    // Once the body covers all 400 cells, no food remains, and tick reads that as the win.
    if (static_cast<int>(m_body.size()) >= kSize * kSize) {
        m_food.reset();
        return;
    }
    // At least one cell is free, so the draws end.
    SnakeCell cell;
    do {
        cell.x = m_random(kSize);
        cell.y = m_random(kSize);
    } while (onBody(cell));
    m_food = cell;
}

bool SnakeGame::turn(Dir dir) {
    // The check is against the direction of the last step, not the queued one. While heading
    // right, Up then Left before a tick keeps Up, so two quick turns cannot reverse the snake into
    // its own neck.
    if (dir != opposite(m_direction)) {
        m_nextDirection = dir;
    }
    return start();
}

bool SnakeGame::start() {
    if (m_running || m_over) {
        return false;
    }
    m_running = true;
    return true;
}

void SnakeGame::pause() {
    m_running = false;
}

SnakeGame::Step SnakeGame::tick() {
    if (m_over) {
        return Step::Ended;
    }
    // The queued turn takes effect only here, once per step.
    m_direction = m_nextDirection;
    SnakeCell head = m_body.front();
    switch (m_direction) {
    case Dir::Up:
        --head.y;
        break;
    case Dir::Down:
        ++head.y;
        break;
    case Dir::Left:
        --head.x;
        break;
    case Dir::Right:
        ++head.x;
        break;
    }
    const bool wall = head.x < 0 || head.y < 0 || head.x >= kSize || head.y >= kSize;
    const bool eats = m_food && head == *m_food;
    // The tail leaves its cell in this step unless the snake grows.
    const auto obstacleEnd = eats ? m_body.end() : std::prev(m_body.end());
    // When the snake does not eat, the search leaves out the last cell, so the head may follow
    // directly into the cell the tail is leaving.
    const bool hitsBody = std::find(m_body.begin(), obstacleEnd, head) != obstacleEnd;
    if (wall || hitsBody) {
        m_running = false;
        m_over = true;
        return Step::Ended;
    }
    m_body.push_front(head);
    if (!eats) {
        m_body.pop_back();
        return Step::Moved;
    }
    ++m_score;
    placeFood();
    // Eating the last free cell leaves no food, which ends the game as a win.
    if (!m_food) {
        m_running = false;
        m_over = true;
        m_won = true;
        return Step::Ended;
    }
    return Step::Ate;
}

void SnakeGame::setBody(std::deque<SnakeCell> body, Dir direction) {
    m_body = std::move(body);
    m_direction = direction;
    m_nextDirection = direction;
}

std::optional<Dir> SwipeTracker::update(double dx, double dy) {
    // After a drag has produced its direction, further updates are ignored until end() resets the
    // tracker.
    if (m_handled) {
        return std::nullopt;
    }
    m_dx += dx;
    m_dy += dy;
    if (std::hypot(m_dx, m_dy) < kThreshold) {
        return std::nullopt;
    }
    m_handled = true;
    if (std::abs(m_dx) > std::abs(m_dy)) {
        return m_dx > 0 ? Dir::Right : Dir::Left;
    }
    return m_dy > 0 ? Dir::Down : Dir::Up;
}

void SwipeTracker::end() {
    m_dx = 0;
    m_dy = 0;
    m_handled = false;
}

} // namespace tavrin::games
