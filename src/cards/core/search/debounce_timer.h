#pragma once

// A one-shot timer that a newer start replaces: the search waits on it so that only a query left
// unchanged for a while is sent. Tests drive a manual clock through the same interface.

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>

namespace tavrin {

class DebounceTimer {
public:
    virtual ~DebounceTimer() = default;
    // Runs `fire` once after `delay`, unless cancelled or started again before.
    virtual void start(std::chrono::milliseconds delay, std::function<void()> fire) = 0;
    virtual void cancel() = 0;
};

class QtDebounceTimer : public DebounceTimer {
public:
    QtDebounceTimer();
    void start(std::chrono::milliseconds delay, std::function<void()> fire) override;
    void cancel() override;

private:
    QTimer m_timer;
    std::function<void()> m_fire;
};

} // namespace tavrin
