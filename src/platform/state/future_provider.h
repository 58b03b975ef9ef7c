#pragma once

// A provider of a value computed asynchronously (a backend read, a file): loading, then data
// or error. The first read starts the computation; invalidate() recomputes it.

#include "platform/state/async_value.h"
#include "platform/state/provider.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <functional>

namespace tavrin {

template <typename T> class FutureProvider : public ProviderBase {
public:
    using Compute = std::function<QCoro::Task<T>()>;

    explicit FutureProvider(Compute compute, Lifetime lifetime = Lifetime::KeepAlive,
                            QObject *parent = nullptr)
        : ProviderBase(lifetime, parent)
        , m_compute(std::move(compute)) {}

    ~FutureProvider() override {
        // Wakes pending future() calls while the members they check still exist.
        m_destroying = true;
        ++m_generation;
        emit settled();
    }

    // The current value; the first read starts the computation.
    const AsyncValue<T> &value() {
        if (!m_started) {
            start();
        }
        return m_value;
    }

    // The value as it stands, without starting anything.
    const AsyncValue<T> &peek() const noexcept { return m_value; }
    bool isStarted() const noexcept { return m_started; }

    // Completes with the data once the computation in flight (or a new one) settles; throws
    // its failure.
    QCoro::Task<T> future() {
        if (!m_started) {
            start();
        }
        QPointer<ProviderBase> self(this);
        while (m_value.isLoading()) {
            co_await qCoro(static_cast<ProviderBase *>(this), &ProviderBase::settled);
            if (!self || m_destroying) {
                throw std::runtime_error("The provider was destroyed");
            }
        }
        if (m_value.hasError()) {
            if (m_value.exception()) {
                std::rethrow_exception(m_value.exception());
            }
            throw std::runtime_error(m_value.errorText().toStdString());
        }
        co_return m_value.value();
    }

    // While watched, recomputes at once and keeps the old data on screen meanwhile; otherwise
    // drops the value so that the next read computes it. Invalidations while a computation is in
    // flight make one more computation once it ends, not one each: a run of many writes (each
    // invalidating) would otherwise start as many reads, all but the last thrown away.
    void invalidate() override {
        ++m_generation;
        if (watchers() > 0) {
            start();
        } else {
            reset();
        }
    }

    // Sets data directly, e.g. after a write whose result is known.
    void setData(T data) {
        ++m_generation;
        m_rerun = false;
        m_started = true;
        m_value = AsyncValue<T>::data(std::move(data));
        emit changed();
        emit settled();
    }

protected:
    void dispose() override {
        ++m_generation;
        reset();
    }

private:
    void reset() {
        m_rerun = false;
        const bool hadState = m_started;
        m_started = false;
        m_value = AsyncValue<T>::loading();
        if (hadState) {
            emit changed();
            // A pending future() must not wait for a computation that will never come.
            emit settled();
        }
    }

    void start() {
        m_started = true;
        m_value = m_value.toLoading();
        emit changed();
        if (m_inFlight) {
            // The answer in flight may predate the change: it is dropped, and read once more.
            ++m_generation;
            m_rerun = true;
            return;
        }
        run(++m_generation);
    }

    QCoro::Task<> run(quint64 generation) {
        QPointer<ProviderBase> self(this);
        m_inFlight = true;
        Compute compute = m_compute;
        std::optional<T> result;
        std::exception_ptr failure;
        QString failureText;
        try {
            T computed = co_await compute();
            result = std::move(computed);
        } catch (const std::exception &e) {
            failure = std::current_exception();
            failureText = QString::fromUtf8(e.what());
        } catch (...) {
            failure = std::current_exception();
            failureText = QStringLiteral("Unknown error");
        }
        if (!self) {
            co_return;
        }
        m_inFlight = false;
        if (m_rerun && !m_destroying) {
            m_rerun = false;
            run(++m_generation);
            co_return;
        }
        if (generation != m_generation) {
            co_return; // disposed, invalidated or superseded meanwhile
        }
        m_value = result ? AsyncValue<T>::data(std::move(*result))
                         : AsyncValue<T>::error(failureText, m_value.optionalValue(), failure);
        emit changed();
        emit settled();
    }

    Compute m_compute;
    AsyncValue<T> m_value = AsyncValue<T>::loading();
    bool m_started = false;
    bool m_destroying = false;
    // A computation is running; m_rerun: one more is due when it ends.
    bool m_inFlight = false;
    bool m_rerun = false;
    quint64 m_generation = 0;
};

} // namespace tavrin
