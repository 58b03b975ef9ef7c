#pragma once

// The snake page's state for the view: the game, its step timer (alive only while the game runs),
// the score line and hint, the best score, and the swipe tracker of the current drag.

#include "games/core/snake.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace tavrin::games {

class GameRecords;

class SnakeState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int score READ score NOTIFY gameChanged)
    Q_PROPERTY(int best READ best NOTIFY gameChanged)
    Q_PROPERTY(bool running READ running NOTIFY gameChanged)
    Q_PROPERTY(bool over READ over NOTIFY gameChanged)
    Q_PROPERTY(bool won READ won NOTIFY gameChanged)
    Q_PROPERTY(QString scoreText READ scoreText NOTIFY gameChanged)
    Q_PROPERTY(QString hintText READ hintText NOTIFY gameChanged)

public:
    // In the order of the game's directions.
    enum Direction { Up, Down, Left, Right };
    Q_ENUM(Direction)

    explicit SnakeState(QObject *parent = nullptr);
    // Tests give the records (or none) and the random source.
    SnakeState(GameRecords *records, RandomIndex random, QObject *parent = nullptr);

    const SnakeGame &game() const noexcept { return m_game; }
    SnakeGame &game() noexcept { return m_game; }
    int score() const noexcept { return m_game.score(); }
    int best() const noexcept { return m_best; }
    bool running() const noexcept { return m_game.running(); }
    bool over() const noexcept { return m_game.over(); }
    bool won() const noexcept { return m_game.won(); }
    QString scoreText() const;
    QString hintText() const;
    // The step timer's period while it runs, 0 when stopped.
    int timerInterval() const { return m_timer.isActive() ? m_timer.interval() : 0; }

    Q_INVOKABLE void turn(int direction);
    // Space and a tap on the board: pause a running game, else start it.
    Q_INVOKABLE void toggleRunning();
    Q_INVOKABLE void reset();
    Q_INVOKABLE void swipe(double dx, double dy);
    Q_INVOKABLE void swipeEnded() { m_swipe.end(); }
    // A hidden page or an inactive window pauses the game; it waits for the player to resume.
    Q_INVOKABLE void setShown(bool shown);

    // One step, as the timer runs it.
    void tick();

signals:
    void gameChanged();

private:
    void restartTimer();
    void pause();

    QPointer<GameRecords> m_records;
    SnakeGame m_game;
    SwipeTracker m_swipe;
    QTimer m_timer;
    int m_best = 0;
};

} // namespace tavrin::games
