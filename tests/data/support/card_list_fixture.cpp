/*
 * Builds the card list fixture in dependency order: a relay in front of the backend, an account
 * whose client talks through that relay, the seeded cards, the data providers with waitless
 * retries, and then a model tester and a reset spy on the card model. The destructor takes them
 * down in the reverse order.
 */
#include "card_list_fixture.h"

namespace tavrin::test {

namespace {
// Finishes at once and ignores the requested duration, so a retry follows its failure without a
// pause.
QCoro::Task<> noWait(std::chrono::milliseconds) {
    co_return;
}
} // namespace

RetryPolicy instantRetry() {
    RetryPolicy policy;
    policy.sleep = [](std::chrono::milliseconds duration) { return noWait(duration); };
    return policy;
}

std::unique_ptr<CardListFixture> CardListFixture::create(const LocalBackend &backend, const QString &tag,
                                                         int cards) {
    auto fixture = std::make_unique<CardListFixture>();
    // The relay comes first because the account's client is created with the relay's URL as its
    // base address.
    fixture->relay = std::make_unique<BackendProxy>(backend.config.baseUrl);
    fixture->account = TestAccount::create(backend, tag, fixture->relay->url());
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    for (int i = 0; i < cards; ++i) {
        // Index i becomes "card i", and cardRow makes a higher index older, so "card 0" is the
        // newest.
        rows.push_back(cardRow(i, "card " + std::to_string(i)));
    }
    // With zero cards, no insert request is made.
    if (cards > 0) {
        fixture->account->insertCards(rows);
    }
    fixture->data =
        std::make_unique<DataProviders>(fixture->account->client(), DataProviders::Options{instantRetry()});
    // The tester checks the model's invariants on each change and reports any breach as a QtTest
    // failure.
    fixture->tester = std::make_unique<QAbstractItemModelTester>(
        &fixture->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    fixture->resets = std::make_unique<QSignalSpy>(&fixture->model(), &QAbstractItemModel::modelReset);
    return fixture;
}

CardListFixture::~CardListFixture() {
    // The spy and tester go first because they watch the model that data owns. Then data goes,
    // since it uses the account's client, then the account, whose client points at the relay.
    resets.reset();
    tester.reset();
    data.reset();
    account.reset();
    relay.reset();
}

QString CardListFixture::titles() const {
    QStringList list;
    // Titles are joined with single spaces in the model's row order.
    for (const Card &card : model().cards()) {
        list.append(QString::fromStdString(card.title));
    }
    return list.join(u' ');
}

} // namespace tavrin::test
