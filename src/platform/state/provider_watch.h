#pragma once

// Keeps one provider watched from C++ (acquired, its changes forwarded to the owner) until
// another one replaces it or the owner goes away. A family may drop the provider first, hence
// the guarded pointer.

#include "platform/state/provider.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

namespace tavrin {

template <typename P> class ProviderWatch {
public:
    ProviderWatch() = default;
    ProviderWatch(const ProviderWatch &) = delete;
    ProviderWatch &operator=(const ProviderWatch &) = delete;
    ~ProviderWatch() { reset(); }

    // Watches `provider`, runs `onChanged` of `receiver` on each of its changes and starts its
    // first load (reading the value is what starts it).
    template <typename Receiver, typename Slot> void watch(P &provider, Receiver *receiver, Slot onChanged) {
        // Held before the one watched so far is let go: when that is this same provider (an owner
        // following its key again), its last release would dispose of it on the way.
        provider.acquire();
        reset();
        m_provider = &provider;
        m_connection = QObject::connect(&provider, &ProviderBase::changed, receiver, onChanged);
        provider.value();
    }

    void reset() {
        if (m_provider) {
            QObject::disconnect(m_connection);
            m_provider->release();
        }
        m_provider.clear();
    }

    P *get() const { return m_provider.data(); }
    P *operator->() const { return m_provider.data(); }
    explicit operator bool() const { return !m_provider.isNull(); }

private:
    QPointer<P> m_provider;
    QMetaObject::Connection m_connection;
};

} // namespace tavrin
