#pragma once

// Runs a coroutine to its end from a test function. QCoro 0.8's waitFor() never returns when the
// task throws, so the task is awaited inside a wrapper that catches and reports the error text.

#include <QCoro/QCoroTask>
#include <QString>
#include <exception>
#include <optional>
#include <string>

namespace tavrin::test {

template <typename T> struct Outcome {
    std::optional<T> value;
    std::string error; // what() of the exception, when the task threw
};

template <typename T> Outcome<T> runToEnd(QCoro::Task<T> task) {
    // The task is a parameter of the wrapper, not a capture: captures do not live in the frame.
    const auto wrapper = [](QCoro::Task<T> inner) -> QCoro::Task<Outcome<T>> {
        try {
            T value = co_await std::move(inner);
            co_return Outcome<T>{std::move(value), {}};
        } catch (const std::exception &e) {
            co_return Outcome<T>{std::nullopt, e.what()};
        } catch (...) {
            co_return Outcome<T>{std::nullopt, "unknown exception"};
        }
    };
    return QCoro::waitFor(wrapper(std::move(task)));
}

// The same for a client whose own exception carries a message for the user: the value, or the
// error's text and whether it was the client's own exception.
template <typename T> struct Settled {
    std::optional<T> value;
    QString error;
    bool ownException = false;
};

template <typename T, typename OwnException> Settled<T> settle(QCoro::Task<T> task) {
    const auto wrapper = [](QCoro::Task<T> inner) -> QCoro::Task<Settled<T>> {
        Settled<T> result;
        try {
            T value = co_await std::move(inner);
            result.value = std::move(value);
        } catch (const OwnException &e) {
            result.error = e.message();
            result.ownException = true;
        } catch (const std::exception &e) {
            result.error = QString::fromUtf8(e.what());
        }
        co_return result;
    };
    return QCoro::waitFor(wrapper(std::move(task)));
}

} // namespace tavrin::test
