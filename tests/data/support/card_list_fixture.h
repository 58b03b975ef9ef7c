#pragma once

// An account of a given number of cards behind a relay, with the data providers of the
// application on top: what the card list tests drive. The retry waits are cut to nothing so that
// failing requests fail at once.

#include "backend_proxy.h"
#include "data/data_providers.h"
#include "test_account.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <memory>

namespace tavrin::test {

struct CardListFixture {
    std::unique_ptr<BackendProxy> relay;
    std::unique_ptr<TestAccount> account;
    std::unique_ptr<DataProviders> data;
    std::unique_ptr<QAbstractItemModelTester> tester;
    std::unique_ptr<QSignalSpy> resets;

    // Cards titled "card 0" (newest) to "card <n-1>". Throws when the backend refuses.
    static std::unique_ptr<CardListFixture> create(const LocalBackend &backend, const QString &tag,
                                                   int cards);
    ~CardListFixture();

    CardListNotifier &list() const { return data->cardList(); }
    CardListModel &model() const { return *data->cardList().items(); }
    // "card 0 card 1 ..." as the model holds them.
    QString titles() const;
};

// A retry policy whose waits take no time.
RetryPolicy instantRetry();

} // namespace tavrin::test
