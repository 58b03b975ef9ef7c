#pragma once

// The one retry rule of the application: a read that failed on the network is tried again, up to
// three attempts in all, waiting 600 ms times the attempt number in between. Any other failure
// passes through at once, since repeating it would only fail the same way.

#include <QCoro/QCoroTask>
#include <chrono>
#include <exception>
#include <functional>

namespace tavrin {

// True for a transport failure (socket, time-out, connection closed, host lookup) and for any
// error whose text still carries one of their marker words after being wrapped. A TLS handshake
// failure is not one: a second attempt meets the same certificate.
bool isNetworkFailure(const std::exception &error);

// Waits on a precise timer of the event loop: the coarse timer QCoro's own sleep uses fires up
// to 5 % early, and the waits here are minimums.
QCoro::Task<> sleepPrecisely(std::chrono::milliseconds duration);

struct RetryPolicy {
    using Sleep = std::function<QCoro::Task<>(std::chrono::milliseconds)>;

    int maxAttempts = 3;
    std::chrono::milliseconds step{600};
    // How a wait happens; tests hand in their own clock. Empty: sleepPrecisely.
    Sleep sleep;
};

// Runs `operation` until it succeeds, fails with something other than a network failure, or
// has failed on the network `policy.maxAttempts` times; then its last error passes unchanged.
// Both parameters are taken by value so that they live in the coroutine frame across the waits.
template <typename T>
QCoro::Task<T> withNetworkRetry(std::function<QCoro::Task<T>()> operation, RetryPolicy policy = {}) {
    for (int attempt = 1;; ++attempt) {
        try {
            T result = co_await operation();
            co_return result;
        } catch (const std::exception &error) {
            if (attempt >= policy.maxAttempts || !isNetworkFailure(error)) {
                throw;
            }
        }
        // Awaiting is not allowed inside a handler: the wait comes after it.
        const std::chrono::milliseconds wait = policy.step * attempt;
        if (policy.sleep) {
            co_await policy.sleep(wait);
        } else {
            co_await sleepPrecisely(wait);
        }
    }
}

} // namespace tavrin
