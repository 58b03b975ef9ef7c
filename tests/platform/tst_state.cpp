// The provider core: asynchronous values, invalidation, superseded loads, families,
// watcher-counted disposal and the watch that owners keep of one provider.

#include "platform/state/family.h"
#include "platform/state/future_provider.h"
#include "platform/state/provider_scope.h"
#include "platform/state/provider_watch.h"
#include "platform/state/state_provider.h"

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace tavrin;

namespace {

// Waits `ms` on a single-shot timer and only then returns `value`, so every provider under test
// settles later, from the event loop. A negative `value` throws after the wait, and the tests
// compare its message word for word.
QCoro::Task<int> delayed(int value, int ms) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
    if (value < 0) {
        throw std::runtime_error("Failed to fetch bookmarks: HTTP 500");
    }
    co_return value;
}

} // namespace

// Each slot builds its own providers and shares nothing with the other slots, so a slot can be run
// alone.
class TstState : public QObject {
    Q_OBJECT

private slots:
    void firstReadStartsTheComputation();
    void failureKeepsPreviousDataAndTheException();
    void invalidateWhileWatchedRefetchesKeepingData();
    void invalidateUnwatchedDropsTheValue();
    void supersededResultIsDropped();
    void invalidationsInFlightMakeOneMoreRead();
    void futureAwaitsTheValue();
    void autoDisposeOnLastRelease();
    void familyMakesOneProviderPerKeyAndForgetsDisposed();
    void watchFollowsOneProviderAtATime();
    void stateProviderInvalidateRestoresInitial();
    void scopeHandsOutByType();
};

// The factory counts its own calls by reference. That shows construction runs nothing, the first
// `value()` starts the computation and returns a loading state, and a read after it settles reuses
// the result.
void TstState::firstReadStartsTheComputation() {
    int calls = 0;
    FutureProvider<int> provider([&calls]() -> QCoro::Task<int> {
        ++calls;
        return delayed(7, 10);
    });
    QVERIFY(!provider.isStarted());
    QCOMPARE(calls, 0);
    QVERIFY(provider.value().isLoading());
    QCOMPARE(calls, 1);
    // The spy can be attached after the read because the 10 ms timer cannot fire before `wait()`
    // runs the event loop.
    QSignalSpy settled(&provider, &ProviderBase::settled);
    QVERIFY(settled.wait());
    QCOMPARE(provider.value().value(), 7);
    QCOMPARE(calls, 1); // a second read does not compute again
}

void TstState::failureKeepsPreviousDataAndTheException() {
    int next = 5;
    FutureProvider<int> provider([&next]() { return delayed(next, 5); });
    // One watcher makes `invalidate()` refetch at once instead of dropping the value; compare
    // invalidateUnwatchedDropsTheValue.
    provider.acquire();
    provider.value();
    QSignalSpy settled(&provider, &ProviderBase::settled);
    QVERIFY(settled.wait());
    // `next` is captured by reference, so the refetch started by the invalidation sees -1 and
    // `delayed` throws.
    next = -1;
    provider.invalidate();
    // While the failing refetch runs, the state is loading but still carries the old 5.
    QVERIFY(provider.peek().isLoading());
    QCOMPARE(*provider.peek().valueOrNull(), 5);
    QVERIFY(settled.wait());
    // After the failure the state holds the error text and the exception object, and it still
    // carries the previous 5.
    QVERIFY(provider.peek().hasError());
    QCOMPARE(provider.peek().errorText(), QStringLiteral("Failed to fetch bookmarks: HTTP 500"));
    QCOMPARE(*provider.peek().valueOrNull(), 5);
    QVERIFY(provider.peek().exception() != nullptr);
}

void TstState::invalidateWhileWatchedRefetchesKeepingData() {
    int calls = 0;
    FutureProvider<int> provider([&calls]() { return delayed(++calls, 5); });
    provider.acquire();
    provider.value();
    QSignalSpy settled(&provider, &ProviderBase::settled);
    QVERIFY(settled.wait());
    provider.invalidate();
    // The second call happens inside `invalidate()` itself, with no read in between, because the
    // provider has a watcher.
    QCOMPARE(calls, 2); // started at once, not on the next read
    QVERIFY(settled.wait());
    // `peek()` reads without starting anything; 2 is the counter value of the second call.
    QCOMPARE(provider.peek().value(), 2);
}

void TstState::invalidateUnwatchedDropsTheValue() {
    int calls = 0;
    FutureProvider<int> provider([&calls]() { return delayed(++calls, 5); });
    provider.value();
    QSignalSpy settled(&provider, &ProviderBase::settled);
    QVERIFY(settled.wait());
    // With no watcher, invalidation drops the value and resets the provider without calling the
    // factory; the next `value()` makes call 2.
    provider.invalidate();
    QVERIFY(!provider.isStarted());
    QVERIFY(!provider.peek().hasValue());
    QCOMPARE(calls, 1);
    provider.value();
    QCOMPARE(calls, 2);
}

void TstState::supersededResultIsDropped() {
    // The first computation is slow, the second fast: the slow answer must not win.
    int calls = 0;
    // Call 1 takes 80 ms and yields 111, call 2 takes 5 ms and yields 222.
    FutureProvider<int> provider([&calls]() { return ++calls == 1 ? delayed(111, 80) : delayed(222, 5); });
    provider.acquire();
    provider.value();
    provider.invalidate();
    // The spy is attached after the invalidation, so it counts only the changes that the two
    // finishing computations cause.
    QSignalSpy changed(&provider, &ProviderBase::changed);
    // 150 ms covers both computations, 80 + 5 ms, even if they run one after the other.
    QTest::qWait(150);
    QCOMPARE(provider.peek().value(), 222);
    // Exactly one change, and it carries 222: the late 111 never became the value.
    QCOMPARE(changed.count(), 1);
}

void TstState::invalidationsInFlightMakeOneMoreRead() {
    // A run of writes invalidates many times while a read is in flight: one more read follows
    // it, started after the last change, and its answer is the one kept.
    int calls = 0;
    // Call n yields n·10 after 30 ms, so the kept answer shows which call produced it.
    FutureProvider<int> provider([&calls]() { return delayed(++calls * 10, 30); });
    provider.acquire();
    provider.value();
    // Five invalidations about 2 ms apart all fall inside the first 30 ms computation.
    for (int i = 0; i < 5; ++i) {
        provider.invalidate();
        QTest::qWait(2);
    }
    // None of them started a call while one was in flight.
    QCOMPARE(calls, 1);
    QSignalSpy settled(&provider, &ProviderBase::settled);
    QVERIFY(settled.wait());
    QCOMPARE(calls, 2);
    QCOMPARE(provider.peek().value(), 20);
    // A single settle carrying 20: the first call's 10 was never published as settled.
    QCOMPARE(settled.count(), 1);
    provider.invalidate(); // nothing in flight: at once
    QCOMPARE(calls, 3);
    QVERIFY(settled.wait());
    QCOMPARE(provider.peek().value(), 30);
}

// The immediately invoked coroutine takes everything by reference; this is workable only because
// `QTRY_VERIFY` keeps this frame alive while the coroutine runs.
void TstState::futureAwaitsTheValue() {
    FutureProvider<int> ok([]() { return delayed(9, 5); });
    FutureProvider<int> failing([]() { return delayed(-1, 5); });
    std::optional<int> value;
    QString error;
    bool done = false;
    [](FutureProvider<int> &a, FutureProvider<int> &b, std::optional<int> &v, QString &e,
       bool &d) -> QCoro::Task<> {
        const int got = co_await a.future();
        v = got;
        try {
            // The failing provider's `future()` rethrows the computation's exception into the
            // awaiting coroutine, so the `catch` receives its message.
            co_await b.future();
        } catch (const std::exception &ex) {
            e = QString::fromUtf8(ex.what());
        }
        d = true;
    }(ok, failing, value, error, done);
    // Spins the event loop until the coroutine sets `done`, or fails on the macro's timeout.
    QTRY_VERIFY(done);
    QCOMPARE(value, std::optional<int>(9));
    QCOMPARE(error, QStringLiteral("Failed to fetch bookmarks: HTTP 500"));
}

void TstState::autoDisposeOnLastRelease() {
    int calls = 0;
    FutureProvider<int> provider([&calls]() { return delayed(++calls, 5); },
                                 ProviderBase::Lifetime::AutoDispose);
    QSignalSpy disposed(&provider, &ProviderBase::disposed);
    // Two acquisitions give two watchers; disposal waits for both to be released.
    provider.acquire();
    provider.acquire();
    provider.value();
    provider.release();
    QCOMPARE(disposed.count(), 0);
    // The count reaching zero disposes exactly once and returns the provider to not-started.
    provider.release();
    QCOMPARE(disposed.count(), 1);
    QVERIFY(!provider.isStarted());
    provider.release(); // an extra release is harmless
    // An unmatched release leaves the count at 0, not negative, and emits no second `disposed`.
    QCOMPARE(provider.watchers(), 0);
    QCOMPARE(disposed.count(), 1);
    // The computation that was in flight when it was disposed changes nothing.
    QTest::qWait(30);
    QVERIFY(!provider.peek().hasValue());
}

void TstState::familyMakesOneProviderPerKeyAndForgetsDisposed() {
    QObject owner;
    int made = 0;
    // Each provider's initial value is the key's length, for example 6 for "card-1". The factory
    // is given the parent to use.
    Family<QString, StateProvider<int>> family(&owner, [&made](const QString &key, QObject *parent) {
        ++made;
        return new StateProvider<int>([n = key.size()] { return int(n); },
                                      ProviderBase::Lifetime::AutoDispose, parent);
    });
    auto &a = family(QStringLiteral("card-1"));
    auto &again = family(QStringLiteral("card-1"));
    // A second lookup of a present key returns the same object; `made` proves no second
    // construction.
    QCOMPARE(&a, &again);
    family(QStringLiteral("card-22"));
    QCOMPARE(made, 2);
    QCOMPARE(family.size(), std::size_t(2));

    // `QPointer` turns null when the provider object is destroyed, which is how its freeing is
    // observed.
    QPointer<StateProvider<int>> watched = &a;
    a.acquire();
    // Releasing the only watcher disposes the provider and removes its key from the family at
    // once.
    a.release();
    QCOMPARE(family.size(), std::size_t(1));
    QVERIFY(family.find(QStringLiteral("card-1")) == nullptr);
    QTRY_VERIFY(watched.isNull()); // freed once control returned to the loop
    family(QStringLiteral("card-1"));
    // The key comes back as a fresh provider: the factory's third call.
    QCOMPARE(made, 3);
}

void TstState::watchFollowsOneProviderAtATime() {
    QObject owner;
    Family<QString, StateProvider<int>> family(&owner, [](const QString &key, QObject *parent) {
        return new StateProvider<int>([n = int(key.size())] { return n; },
                                      ProviderBase::Lifetime::AutoDispose, parent);
    });
    // Delivers pending deferred deletions now, so providers already scheduled for deletion are
    // gone before the next checks.
    const auto freeDropped = [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); };
    QObject receiver;
    int changes = 0;
    const auto counted = [&changes] { ++changes; };
    // Held in a `unique_ptr` so the test can destroy the watch partway through.
    auto watch = std::make_unique<ProviderWatch<StateProvider<int>>>();

    const QPointer<StateProvider<int>> first = &family(QStringLiteral("card-1"));
    watch->watch(*first, &receiver, counted);
    // The same key followed again: the provider is kept, not disposed on the way, and each of its
    // changes arrives once.
    watch->watch(family(QStringLiteral("card-1")), &receiver, counted);
    freeDropped();
    QVERIFY(first);
    QCOMPARE(watch->get(), first.data());
    QCOMPARE(family.find(QStringLiteral("card-1")), first.data());
    // Watching the same provider twice still counts one watcher, which is why it survived the
    // re-watch.
    QCOMPARE(first->watchers(), 1);
    first->set(5);
    QCOMPARE(changes, 1);

    // Another key: the first is let go (its last watcher gone, it is disposed) and no longer
    // reaches the receiver.
    const QPointer<StateProvider<int>> second = &family(QStringLiteral("card-22"));
    watch->watch(*second, &receiver, counted);
    // Switching keys released the first provider, its count fell to zero, and the family forgot
    // it.
    QVERIFY(family.find(QStringLiteral("card-1")) == nullptr);
    freeDropped();
    QVERIFY(first.isNull());
    second->set(9);
    QCOMPARE(changes, 2);

    // The watch gone with its owner: released, and nothing forwarded any more.
    second->acquire();
    watch.reset();
    // Only the test's own watcher is left: destroying the watch released the one it held.
    QCOMPARE(second->watchers(), 1);
    second->set(10);
    QCOMPARE(changes, 2);
    // Balances the acquisition above, so the provider's count returns to zero before the test
    // ends.
    second->release();
}

void TstState::stateProviderInvalidateRestoresInitial() {
    StateProvider<QString> query([] { return QString(); });
    QSignalSpy changed(&query, &ProviderBase::changed);
    // The second `set` with an equal string emits no change: one signal for two calls.
    query.set(QStringLiteral("кошки"));
    query.set(QStringLiteral("кошки"));
    QCOMPARE(changed.count(), 1);
    // Invalidation re-runs the initial factory, giving an empty string, and that counts as a
    // change.
    query.invalidate();
    QCOMPARE(query.value(), QString());
    QCOMPARE(changed.count(), 2);
}

// `current()` reports the scope alive at the moment, and is null again once it is destroyed.
// `provide` parents the object to the scope, and `get` matches the exact type, so
// `StateProvider<QString>` finds nothing.
void TstState::scopeHandsOutByType() {
    QVERIFY(ProviderScope::current() == nullptr);
    {
        ProviderScope scope;
        QCOMPARE(ProviderScope::current(), &scope);
        auto *provider = scope.provide(new StateProvider<int>([] { return 1; }));
        QCOMPARE(scope.get<StateProvider<int>>(), provider);
        QVERIFY(scope.get<StateProvider<QString>>() == nullptr);
        QCOMPARE(provider->parent(), &scope);
    }
    QVERIFY(ProviderScope::current() == nullptr);
}

// Creates a `QCoreApplication` without a GUI; the timers, signal spies and `QTRY_` macros need its
// event loop.
QTEST_GUILESS_MAIN(TstState)
#include "tst_state.moc"
