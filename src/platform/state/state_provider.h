#pragma once

// A provider of a plain value that callers set; invalidate() returns it to its initial value.

#include "platform/state/provider.h"

#include <functional>

namespace tavrin {

template <typename T> class StateProvider : public ProviderBase {
public:
    using Initial = std::function<T()>;

    explicit StateProvider(Initial initial, Lifetime lifetime = Lifetime::KeepAlive,
                           QObject *parent = nullptr)
        : ProviderBase(lifetime, parent)
        , m_initial(std::move(initial))
        , m_value(m_initial()) {}

    const T &value() const noexcept { return m_value; }

    void set(T value) {
        if (value == m_value) {
            return;
        }
        m_value = std::move(value);
        emit changed();
    }

    void invalidate() override { set(m_initial()); }

protected:
    void dispose() override { m_value = m_initial(); }

private:
    Initial m_initial;
    T m_value;
};

} // namespace tavrin
