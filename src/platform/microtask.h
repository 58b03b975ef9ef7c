#pragma once

// A microtask: work queued to run as soon as the current task of the event loop has finished.

#include <QMetaObject>
#include <QObject>
#include <utility>

namespace tavrin {

// Runs `fn` from the event loop once control returns to it. Nothing runs when `context` is
// destroyed before that.
template <typename Fn> void postMicrotask(QObject *context, Fn &&fn) {
    QMetaObject::invokeMethod(context, std::forward<Fn>(fn), Qt::QueuedConnection);
}

} // namespace tavrin
