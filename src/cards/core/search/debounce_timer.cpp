#include "cards/core/search/debounce_timer.h"

namespace tavrin {

QtDebounceTimer::QtDebounceTimer() {
    m_timer.setSingleShot(true);
    // A coarse timer may fire early; the wait is a minimum.
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
        std::function<void()> fire = std::move(m_fire);
        m_fire = nullptr;
        if (fire) {
            fire();
        }
    });
}

void QtDebounceTimer::start(std::chrono::milliseconds delay, std::function<void()> fire) {
    m_fire = std::move(fire);
    m_timer.start(delay);
}

void QtDebounceTimer::cancel() {
    m_timer.stop();
    m_fire = nullptr;
}

} // namespace tavrin
