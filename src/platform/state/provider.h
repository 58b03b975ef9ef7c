#pragma once

// Providers: objects of the one provider scope that hold a piece of shared state. Views watch
// them (acquire/release), writers invalidate them after a change so that the next read refetches.

#include <QObject>

namespace tavrin {

class ProviderBase : public QObject {
    Q_OBJECT
    Q_PROPERTY(int watchers READ watchers NOTIFY watchersChanged)

public:
    enum class Lifetime {
        KeepAlive,   // lives as long as the scope
        AutoDispose, // dropped when the last watcher leaves
    };

    explicit ProviderBase(Lifetime lifetime, QObject *parent = nullptr);

    int watchers() const noexcept { return m_watchers; }
    bool isAutoDispose() const noexcept { return m_lifetime == Lifetime::AutoDispose; }

    // A view (or C++ code) starts and stops watching. An auto-dispose provider drops its state
    // and emits disposed() when the count returns to zero.
    Q_INVOKABLE void acquire();
    Q_INVOKABLE void release();

    // Drops the held value; the next read, or at once when watched, computes it anew.
    Q_INVOKABLE virtual void invalidate() = 0;

signals:
    void changed();
    void watchersChanged();
    void disposed();
    // An asynchronous computation ended (with data or an error).
    void settled();

protected:
    // Called when an auto-dispose provider loses its last watcher.
    virtual void dispose() = 0;

private:
    Lifetime m_lifetime;
    int m_watchers = 0;
};

} // namespace tavrin
