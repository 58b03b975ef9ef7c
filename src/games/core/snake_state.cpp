/*
 * Connects a SnakeGame to QML. The invokable methods feed turns, taps and swipes into the game, a
 * precise QTimer calls tick at snakeStepPeriod of the current score, and every change emits
 * gameChanged, the one signal all properties share. The best score is loaded from GameRecords on
 * construction and saved when a game ends above it. The timer runs only while the game does:
 * pause, reset and a game's end all stop it.
 */
#include "games/core/snake_state.h"

#include "games/core/game_records.h"
#include "platform/state/provider_scope.h"

#include <algorithm>

namespace tavrin::games {

// The records come from the current ProviderScope if there is one, otherwise the state has none
// and the best score starts at 0; the random source is always a fresh generator.
SnakeState::SnakeState(QObject *parent)
    : SnakeState(ProviderScope::current() ? ProviderScope::current()->get<GameRecords>() : nullptr,
                 makeRandomIndex(), parent) {}

SnakeState::SnakeState(GameRecords *records, RandomIndex random, QObject *parent)
    : QObject(parent)
    , m_records(records)
    , m_game(std::move(random)) {
    // A coarse timer drifts by several milliseconds per step: the snake would stutter.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SnakeState::tick);
    m_best = m_records ? m_records->loadSnakeBest() : 0;
}

QString SnakeState::scoreText() const {
    return QStringLiteral("Счёт: %1   Рекорд: %2").arg(m_game.score()).arg(m_best);
}

QString SnakeState::hintText() const {
    if (m_game.won()) {
        return QStringLiteral("🎉 Поле заполнено! Счёт: %1").arg(m_game.score());
    }
    if (m_game.over()) {
        return QStringLiteral("Игра окончена! Счёт: %1").arg(m_game.score());
    }
    return m_game.running() ? QStringLiteral("Свайпы или стрелки/WASD. Тап/пробел — пауза.")
                            : QStringLiteral("Тап по полю или стрелка — старт");
}

void SnakeState::turn(int direction) {
    // Out-of-range directions are clamped to Up or Right. The timer restarts and gameChanged fires
    // only when the turn started the game; a queued turn in a running game changes nothing visible
    // until the next tick.
    if (m_game.turn(static_cast<Dir>(std::clamp(direction, 0, 3)))) {
        restartTimer();
        emit gameChanged();
    }
}

void SnakeState::toggleRunning() {
    if (m_game.running()) {
        // A running game pauses. An idle or paused one starts unless it is over, in which case
        // nothing happens and no signal fires.
        pause();
    } else if (m_game.start()) {
        restartTimer();
        emit gameChanged();
    }
}

void SnakeState::pause() {
    m_timer.stop();
    m_game.pause();
    emit gameChanged();
}

void SnakeState::reset() {
    m_timer.stop();
    m_game.reset();
    emit gameChanged();
}

void SnakeState::swipe(double dx, double dy) {
    if (const std::optional<Dir> dir = m_swipe.update(dx, dy)) {
        // The cast relies on Direction listing the same values in the same order as Dir.
        turn(static_cast<int>(*dir));
    }
}

void SnakeState::setShown(bool shown) {
    // Hiding only pauses; showing the page again leaves the game paused until the player resumes
    // it.
    if (!shown && m_game.running()) {
        pause();
    }
}

void SnakeState::restartTimer() {
    m_timer.start(snakeStepPeriod(m_game.score()));
}

void SnakeState::tick() {
    switch (m_game.tick()) {
    case SnakeGame::Step::Moved:
        break;
    case SnakeGame::Step::Ate:
        // Each point shortens the period, and restarting the timer makes the new period take
        // effect at once.
        restartTimer();
        break;
    case SnakeGame::Step::Ended:
        m_timer.stop();
        // The best score is saved only when it was beaten, and only if the records object still
        // exists.
        if (m_game.score() > m_best) {
            m_best = m_game.score();
            if (m_records) {
                m_records->saveSnakeBest(m_best);
            }
        }
        break;
    }
    emit gameChanged();
}

} // namespace tavrin::games
