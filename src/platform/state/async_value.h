#pragma once

// The value of an asynchronous provider: loading, data or error. Loading and error keep the
// last data, so a list can stay on screen while it refreshes or after a failed refresh.

#include <QString>
#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

namespace tavrin {

template <typename T> class AsyncValue {
public:
    enum class State { Loading, Data, Error };

    static AsyncValue loading(std::optional<T> previous = std::nullopt) {
        return AsyncValue(State::Loading, std::move(previous), {});
    }
    static AsyncValue data(T value) { return AsyncValue(State::Data, std::move(value), {}); }
    // `exception` keeps the failure itself, so that views can tell its kind (describeError).
    static AsyncValue error(QString message, std::optional<T> previous = std::nullopt,
                            std::exception_ptr exception = nullptr) {
        AsyncValue result(State::Error, std::move(previous), std::move(message));
        result.m_exception = std::move(exception);
        return result;
    }

    State state() const noexcept { return m_state; }
    bool isLoading() const noexcept { return m_state == State::Loading; }
    bool hasError() const noexcept { return m_state == State::Error; }
    bool hasValue() const noexcept { return m_value.has_value(); }
    const QString &errorText() const noexcept { return m_error; }
    const std::exception_ptr &exception() const noexcept { return m_exception; }

    const T *valueOrNull() const noexcept { return m_value ? &*m_value : nullptr; }
    const T &value() const {
        if (!m_value) {
            throw std::logic_error("AsyncValue holds no data");
        }
        return *m_value;
    }
    const std::optional<T> &optionalValue() const noexcept { return m_value; }

    // A loading state that keeps this value's data (what a refresh shows meanwhile).
    AsyncValue toLoading() const { return loading(m_value); }

    friend bool operator==(const AsyncValue &, const AsyncValue &) = default;

private:
    AsyncValue(State state, std::optional<T> value, QString error)
        : m_state(state)
        , m_value(std::move(value))
        , m_error(std::move(error)) {}

    State m_state;
    std::optional<T> m_value;
    QString m_error;
    std::exception_ptr m_exception;
};

} // namespace tavrin
