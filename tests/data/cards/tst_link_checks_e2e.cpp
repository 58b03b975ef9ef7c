// The card repository's link-status writes, broken cards and duplicate groups against the local
// backend: slices of 100, the single retry, and that another user's cards are neither written
// nor returned.

#include "backend_proxy.h"
#include "data/cards/card_repository.h"
#include "support/run_to_end.h"
#include "test_account.h"

#include <QTest>
#include <QTimer>
#include <set>

using namespace tavrin;
using namespace tavrin::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

namespace {

// This is the request line the relay matches: status writes are PATCH requests on the bookmarks
// table. It is used both for counting requests and for cutting them.
const QByteArray kStatusWrite = QByteArrayLiteral("PATCH /rest/v1/bookmarks");

// Runs the write to the end and returns its error text, which the tests treat as empty on success.
// The stored count is copied out only when the task produced a value and a target was given.
std::string runWrite(QCoro::Task<int> task, int *stored = nullptr) {
    const auto outcome = runToEnd(std::move(task));
    if (outcome.value && stored) {
        *stored = *outcome.value;
    }
    return outcome.error;
}

// Every row gets the same url, so the rows form one duplicate group. cardRow gives each index its
// own row.
Json rowsWithUrl(int count, const std::string &url) {
    Json rows = Json::array();
    for (int i = 0; i < count; ++i) {
        Json row = cardRow(i, "card " + std::to_string(i));
        row["url"] = url;
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace

class TstLinkChecksE2e : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void statusesGoInSlicesAndOnlyOnOwnCards();
    void aFailedSliceIsSentOnceMore();
    void aSecondFailureEndsTheWrite();
    void brokenCardsAndDuplicatesAreTheUsersOwn();

private:
    // Returns nullopt both when the fetch fails and when it yields no card.
    std::optional<Card> reread(const CardRepository &repository, const std::string &id);

    LocalBackend m_backend;
    std::unique_ptr<BackendProxy> m_relay;
    std::unique_ptr<TestAccount> m_owner;
    std::unique_ptr<TestAccount> m_other;
    std::unique_ptr<CardRepository> m_repository;
    std::unique_ptr<CardRepository> m_otherRepository;
};

void TstLinkChecksE2e::initTestCase() {
    m_backend = LocalBackend::fromEnvironment();
    m_relay = std::make_unique<BackendProxy>(m_backend.config.baseUrl);
    // Only the owner's client goes through the relay, so request counts and cutting rules affect
    // only the owner's writes. The other account talks to the backend directly.
    m_owner = TestAccount::create(m_backend, u"links"_s, m_relay->url());
    m_other = TestAccount::create(m_backend, u"links-other"_s);
    m_repository = std::make_unique<CardRepository>(m_owner->client());
    m_otherRepository = std::make_unique<CardRepository>(m_other->client());
}

void TstLinkChecksE2e::cleanupTestCase() {
    // The repositories are released before the accounts whose clients they were built from.
    m_repository.reset();
    m_otherRepository.reset();
    m_owner.reset();
    m_other.reset();
    // The relay goes last, after the owner account whose client was pointed at it.
    m_relay.reset();
}

std::optional<Card> TstLinkChecksE2e::reread(const CardRepository &repository, const std::string &id) {
    const auto card = runToEnd(repository.fetchCard(id));
    return card.value ? *card.value : std::nullopt;
}

void TstLinkChecksE2e::statusesGoInSlicesAndOnlyOnOwnCards() {
    std::vector<std::string> ids = m_owner->insertCards(rowsWithUrl(230, "https://slices.test/"));
    const std::vector<std::string> others = m_other->insertCards(rowsWithUrl(1, "https://other.test/"));
    // The other user's card is spliced in at position 150, giving 231 ids, of which 230 are the
    // owner's.
    ids.insert(ids.begin() + 150, others.front());

    // Counting before and after isolates this test's requests from those earlier tests sent
    // through the same relay.
    const int before = m_relay->countRequests(kStatusWrite);
    int stored = -1;
    const std::string error = runWrite(m_repository->writeLinkStatuses(ids, 404), &stored);
    QVERIFY2(error.empty(), error.c_str());
    // Only the owner's 230 cards are counted as stored; the foreign id is skipped.
    QCOMPARE(stored, 230);
    QCOMPARE(m_relay->countRequests(kStatusWrite) - before, 3); // 100, 100 and 31 ids

    const std::optional<Card> first = reread(*m_repository, ids.front());
    QVERIFY(first);
    QCOMPARE(first->httpStatus.value_or(-1), 404);
    QVERIFY(first->lastCheckedAt.has_value());
    const std::optional<Card> last = reread(*m_repository, ids.back());
    QVERIFY(last);
    QCOMPARE(last->httpStatus.value_or(-1), 404);
    const std::optional<Card> foreign = reread(*m_otherRepository, others.front());
    QVERIFY(foreign);
    // The other user's card, read through its own account, still has no status.
    QVERIFY(!foreign->httpStatus.has_value());
}

void TstLinkChecksE2e::aFailedSliceIsSentOnceMore() {
    const std::vector<std::string> ids = m_owner->insertCards(rowsWithUrl(3, "https://retry.test/"));
    const int before = m_relay->countRequests(kStatusWrite);
    m_relay->addRule({kStatusWrite, 0ms, true});
    // The rule goes as soon as the first attempt has been cut: the second one gets through.
    QTimer lift;
    lift.setInterval(5);
    // Every 5 ms the timer checks whether the relay has seen a new status write, and clears the
    // rule once it has, so only the first attempt is cut.
    connect(&lift, &QTimer::timeout, this, [&] {
        if (m_relay->countRequests(kStatusWrite) > before) {
            m_relay->clearRules();
        }
    });
    lift.start();
    int stored = -1;
    const std::string error = runWrite(m_repository->writeLinkStatuses(ids, 0, 1500ms), &stored);
    lift.stop();
    // Clears the rule again in case the timer never fired, so that later tests do not meet it.
    m_relay->clearRules();
    QVERIFY2(error.empty(), error.c_str());
    QCOMPARE(stored, 3);
    // At least two requests are expected: the cut attempt and the repeat that got through.
    QVERIFY(m_relay->countRequests(kStatusWrite) - before >= 2);
    const std::optional<Card> card = reread(*m_repository, ids.front());
    QVERIFY(card);
    // Status 0 is stored as a value, not as no status.
    QCOMPARE(card->httpStatus.value_or(-1), 0);
}

void TstLinkChecksE2e::aSecondFailureEndsTheWrite() {
    std::vector<std::string> ids = m_owner->insertCards(rowsWithUrl(150, "https://fail.test/"));
    m_relay->addRule({kStatusWrite, 0ms, true});
    // The rule stays for the whole call, so both attempts fail. With 150 ids the first slice holds
    // ids 0..99 and the second 100..149.
    const std::string error = runWrite(m_repository->writeLinkStatuses(ids, 500, 100ms));
    m_relay->clearRules();
    QVERIFY2(error.starts_with("Failed to update link statuses: "), error.c_str());
    // The message has text after the fixed prefix, so the underlying error is included.
    QVERIFY(error.size() > std::string("Failed to update link statuses: ").size());
    const std::optional<Card> card = reread(*m_repository, ids.back());
    QVERIFY(card);
    // The last id belongs to the second slice. It has no status, so the two failures on the first
    // slice ended the write before the second slice was sent.
    QVERIFY(!card->httpStatus.has_value());
}

void TstLinkChecksE2e::brokenCardsAndDuplicatesAreTheUsersOwn() {
    const std::vector<std::string> gone = m_owner->insertCards(rowsWithUrl(2, "https://dup-gone.test/"));
    const std::vector<std::string> silent = m_owner->insertCards(rowsWithUrl(1, "https://silent.test/"));
    const std::vector<std::string> foreign = m_other->insertCards(rowsWithUrl(2, "https://dup-gone.test/"));
    // The owner's pair gets 410 and the single silent card gets 0; the other user marks their own
    // two cards, which share the same url, with 404.
    QVERIFY(runWrite(m_repository->writeLinkStatuses(gone, 410)).empty());
    QVERIFY(runWrite(m_repository->writeLinkStatuses(silent, 0)).empty());
    QVERIFY(runWrite(m_otherRepository->writeLinkStatuses(foreign, 404)).empty());

    const auto idsOf = [](const std::vector<Card> &cards) {
        std::set<std::string> ids;
        for (const Card &card : cards) {
            ids.insert(card.id);
        }
        return ids;
    };
    const auto basic = runToEnd(m_repository->fetchBrokenCards(u"basic"_s));
    QVERIFY2(basic.value, basic.error.c_str());
    const std::set<std::string> basicIds = idsOf(*basic.value);
    // The "basic" list holds both 410 cards but not the status-0 card, and none of the other
    // user's 404 cards.
    QVERIFY(basicIds.contains(gone[0]) && basicIds.contains(gone[1]));
    QVERIFY(!basicIds.contains(silent[0]));
    QVERIFY(!basicIds.contains(foreign[0]));
    const auto strict = runToEnd(m_repository->fetchBrokenCards(u"strict"_s));
    QVERIFY2(strict.value, strict.error.c_str());
    // The "strict" list also picks up the card with status 0.
    QVERIFY(idsOf(*strict.value).contains(silent[0]));

    const auto groups = runToEnd(m_repository->fetchDuplicateGroups());
    QVERIFY2(groups.value, groups.error.c_str());
    // The other user's two cards share this url. The exact comparison below shows that the group
    // holds only the owner's two.
    const auto group = std::find_if(groups.value->begin(), groups.value->end(), [](const DuplicateGroup &g) {
        return g.url == u"https://dup-gone.test/"_s;
    });
    QVERIFY(group != groups.value->end());
    // Oldest first: cardRow makes a higher index older.
    QCOMPARE(group->bookmarkIds, (std::vector<std::string>{gone[1], gone[0]}));
}

QTEST_GUILESS_MAIN(TstLinkChecksE2e)
#include "tst_link_checks_e2e.moc"
