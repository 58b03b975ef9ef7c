/*
 * Shows one snack bar at a time. present() stores the new entry and numbers it, and every way of
 * closing ends in finish(). finish stops the timer, clears the entry and reports the id with its
 * reason. Ids count up from 1, so 0 never names a live entry. The bottom bars form a stack, and
 * the newest live one is the one reported.
 */
#include "common/qml/snack_bar_controller.h"

#include "platform/state/provider_scope.h"

#include <QJSEngine>

namespace tavrin {

SnackBarController::SnackBarController(QObject *parent)
    : QObject(parent) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { finish(CloseReason::Timeout); });
}

SnackBarController *SnackBarController::create(QQmlEngine *, QJSEngine *) {
    // Gives QML the instance the application scope already holds. CppOwnership keeps the JS engine
    // from deleting it.
    auto *instance = ProviderScope::current() ? ProviderScope::current()->get<SnackBarController>() : nullptr;
    Q_ASSERT_X(instance, "SnackBars", "the application scope provides the snack bars before QML loads");
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

int SnackBarController::show(const QString &text, int durationMs) {
    return present(Entry{0, text, {}, {}, false}, durationMs);
}

int SnackBarController::show(const QString &text, const QString &actionText, std::function<void()> onAction,
                             int durationMs) {
    return present(Entry{0, text, actionText, std::move(onAction), false}, durationMs);
}

int SnackBarController::showProgress(const QString &text, int durationMs) {
    return present(Entry{0, text, {}, {}, true}, durationMs);
}

int SnackBarController::showWithAction(const QString &text, const QString &actionText,
                                       const QJSValue &onAction, int durationMs) {
    std::function<void()> callback;
    if (onAction.isCallable()) {
        // A value that cannot be called leaves an empty callback. The action text still shows, and
        // pressing it only closes the bar.
        callback = [onAction]() mutable { onAction.call(); };
    }
    return present(Entry{0, text, actionText, std::move(callback), false}, durationMs);
}

int SnackBarController::present(Entry entry, int durationMs) {
    if (visible()) {
        // Replacing A with B emits closed(A, Replaced), then a single currentChanged for B at the
        // end.
        finish(CloseReason::Replaced);
    }
    entry.id = ++m_lastId;
    m_current = std::move(entry);
    // An action must stay reachable for as long as the user needs it.
    if (m_current.actionText.isEmpty()) {
        // A duration of zero or less means the default. An entry with action text gets no timer
        // and stays until it is closed.
        m_timer.start(durationMs > 0 ? durationMs : defaultDurationMs);
    }
    emit currentChanged();
    return m_current.id;
}

void SnackBarController::close(int id) {
    // An id from an entry already replaced or closed no longer matches, so a late close leaves the
    // newer snack bar alone.
    if (id != 0 && id == m_current.id) {
        finish(CloseReason::Closed);
    }
}

void SnackBarController::dismiss() {
    if (visible()) {
        finish(CloseReason::Dismissed);
    }
}

void SnackBarController::triggerAction() {
    if (!visible() || m_current.actionText.isEmpty()) {
        return;
    }
    // Closed first: the action may show a snack bar of its own.
    std::function<void()> action = std::move(m_current.onAction);
    finish(CloseReason::Action);
    if (action) {
        action();
    }
}

QObject *SnackBarController::bottomBar() const {
    for (auto bar = m_bottomBars.rbegin(); bar != m_bottomBars.rend(); ++bar) {
        if (*bar) {
            return bar->data();
        }
    }
    return nullptr;
}

void SnackBarController::setBottomBarShown(QObject *bar, bool shown) {
    if (!bar) {
        return;
    }
    QObject *const before = bottomBar();
    // Drops dead pointers and any earlier copy of `bar`, so each bar appears at most once and a
    // repeated show moves it to the end.
    std::erase_if(m_bottomBars, [bar](const QPointer<QObject> &held) { return !held || held == bar; });
    if (shown) {
        m_bottomBars.emplace_back(bar);
        // Once per bar: a second show only brings it back on top.
        connect(bar, &QObject::destroyed, this, &SnackBarController::forgetGoneBottomBars,
                Qt::UniqueConnection);
    }
    // The signal goes out only when the newest live bar has changed.
    if (bottomBar() != before) {
        emit bottomBarChanged();
    }
}

void SnackBarController::forgetGoneBottomBars() {
    std::erase_if(m_bottomBars, [](const QPointer<QObject> &held) { return !held; });
    // Emits on every destruction of a tracked bar, even when the top bar stays the same.
    emit bottomBarChanged();
}

void SnackBarController::finish(CloseReason reason) {
    m_timer.stop();
    const int id = m_current.id;
    m_current = Entry{};
    // With Replaced, present() emits currentChanged itself after storing the new entry.
    if (reason != CloseReason::Replaced) {
        emit currentChanged();
    }
    emit closed(id, reason);
}

} // namespace tavrin
