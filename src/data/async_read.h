#pragma once

// How the list notifiers turn a read of the repository into the value they hold: its data, or
// its failure as the error state with the repository's sentence.

#include "data/repository_error.h"
#include "platform/state/async_value.h"

#include <QCoro/QCoroTask>
#include <exception>
#include <optional>
#include <utility>

namespace tavrin {

// The error state of a failed read: the failure's text, and the failure itself for callers that
// tell kinds apart.
template <typename T> AsyncValue<T> failedValue(const std::exception_ptr &failure) {
    return AsyncValue<T>::error(QString::fromStdString(errorText(failure)), std::nullopt, failure);
}

// Awaits the read and hands back what the notifier is to hold; never throws. The notifier checks
// that it is still there and that no later load took over before it holds the value.
template <typename T> QCoro::Task<AsyncValue<T>> valueOfRead(QCoro::Task<T> reading) {
    std::optional<T> data;
    std::exception_ptr failure;
    try {
        T fetched = co_await std::move(reading);
        data = std::move(fetched);
    } catch (...) {
        failure = std::current_exception();
    }
    AsyncValue<T> value = data ? AsyncValue<T>::data(std::move(*data)) : failedValue<T>(failure);
    co_return value;
}

} // namespace tavrin
