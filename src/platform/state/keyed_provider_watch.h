#pragma once

// The provider of one key (a card's id) that a QML-made state object follows: nothing is watched
// before the object is complete (its properties are all set by then), and a new key drops the
// old provider and follows the new one's. `status` is the usual reading of a list that loads:
// a reload keeps showing what was there.

#include "platform/state/provider_watch.h"

#include <QString>
#include <functional>

namespace tavrin {

template <typename P> class KeyedProviderWatch {
public:
    enum class Status { Loading, Ready, Error };

    // `source` gives the provider of a key, or null when there is none to be had (no scope).
    template <typename Receiver, typename Slot>
    KeyedProviderWatch(std::function<P *(const QString &key)> source, Receiver *receiver, Slot onChanged)
        : m_source(std::move(source))
        , m_follow(
              [this, receiver, onChanged](P &provider) { m_watch.watch(provider, receiver, onChanged); }) {}

    const QString &key() const { return m_key; }

    // Whether the key changed.
    bool setKey(const QString &key) {
        if (key == m_key) {
            return false;
        }
        m_watch.reset();
        m_key = key;
        if (m_complete) {
            follow();
        }
        return true;
    }

    void complete() {
        m_complete = true;
        follow();
    }

    // Error when nothing can be loaded: no key, or `canLoad` false (no backend).
    Status status(bool canLoad) const {
        if (!m_watch) {
            return m_key.isEmpty() || !canLoad ? Status::Error : Status::Loading;
        }
        const auto &value = m_watch->peek();
        if (value.isLoading() && !value.hasValue()) {
            return Status::Loading;
        }
        return value.hasError() ? Status::Error : Status::Ready;
    }

    P *get() const { return m_watch.get(); }
    P *operator->() const { return m_watch.get(); }
    explicit operator bool() const { return bool(m_watch); }

private:
    void follow() {
        if (m_key.isEmpty()) {
            return;
        }
        if (P *provider = m_source(m_key)) {
            m_follow(*provider);
        }
    }

    std::function<P *(const QString &)> m_source;
    std::function<void(P &)> m_follow;
    ProviderWatch<P> m_watch;
    QString m_key;
    bool m_complete = false;
};

} // namespace tavrin
