#pragma once

// A family: one provider per key (a card id, a collection id), made on first use. An
// auto-dispose member leaves the family when its last watcher goes, and is made anew on the
// next use.

#include "platform/state/provider.h"

#include <QPointer>
#include <functional>
#include <map>

namespace tavrin {

template <typename Key, typename P> class Family {
public:
    // Makes the provider for a key; the family parents it to `owner`.
    using Factory = std::function<P *(const Key &key, QObject *owner)>;

    Family(QObject *owner, Factory factory)
        : m_owner(owner)
        , m_factory(std::move(factory)) {}

    ~Family() {
        for (auto &[key, entry] : m_items) {
            QObject::disconnect(entry.disposedConnection);
        }
    }

    Family(const Family &) = delete;
    Family &operator=(const Family &) = delete;

    P &operator()(const Key &key) {
        if (const auto it = m_items.find(key); it != m_items.end() && it->second.provider) {
            return *it->second.provider;
        }
        P *provider = m_factory(key, m_owner);
        Entry entry{provider, {}};
        entry.disposedConnection =
            QObject::connect(provider, &ProviderBase::disposed, m_owner, [this, key] { drop(key); });
        m_items.insert_or_assign(key, std::move(entry));
        return *provider;
    }

    P *find(const Key &key) const {
        const auto it = m_items.find(key);
        return it == m_items.end() ? nullptr : it->second.provider.data();
    }

    std::size_t size() const noexcept { return m_items.size(); }

    void invalidateAll() {
        for (auto &[key, entry] : m_items) {
            if (entry.provider) {
                entry.provider->invalidate();
            }
        }
    }

    // Drops every member (a different user signed in).
    void clear() {
        for (auto &[key, entry] : m_items) {
            QObject::disconnect(entry.disposedConnection);
            if (entry.provider) {
                entry.provider->deleteLater();
            }
        }
        m_items.clear();
    }

private:
    struct Entry {
        QPointer<P> provider;
        QMetaObject::Connection disposedConnection;
    };

    void drop(const Key &key) {
        const auto it = m_items.find(key);
        if (it == m_items.end()) {
            return;
        }
        QObject::disconnect(it->second.disposedConnection);
        if (it->second.provider) {
            // disposed() is being emitted by this provider: free it once control returns.
            it->second.provider->deleteLater();
        }
        m_items.erase(it);
    }

    QObject *m_owner;
    Factory m_factory;
    std::map<Key, Entry> m_items;
};

} // namespace tavrin
