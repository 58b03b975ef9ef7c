// The statistics against the local backend: on an account of 12,000 cards (past the backend's row
// cap of 1,000 a read) the figures equal a direct count in the database, trashed cards count
// nowhere, and cards of another user stay out; the edge cases of the counting as a table, each on
// an account of its own.

#include "cards/core/statistics/card_statistics.h"
#include "cards/core/statistics/statistics_page_state.h"
#include "db/pg_connection.h"
#include "support/run_to_end.h"
#include "test_account.h"

#include <QMap>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <functional>

using namespace tavrin;
using namespace tavrin::test;
using Json = nlohmann::ordered_json;
using tavrin::server::PgConnection;
using tavrin::server::PgRows;

namespace {

// Chosen to exceed the backend's per-read cap several times over, so the statistics must read in
// more than one pass.
constexpr int kCards = 12'000;

} // namespace

class TstStatisticsE2e : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void figuresEqualTheDatabase();
    void edgeCases_data();
    void edgeCases();
    void pageShowsTheFigures();

private:
    // Counts the main account's live cards. A non-empty condition is appended with "and", and an
    // empty one counts them all.
    int sqlCount(const QByteArray &condition);
    // Groups the given expression over live cards and skips null and empty names, so notes with an
    // empty URL add no domain.
    QMap<QString, int> sqlCounts(const QByteArray &expression);
    void compareTop(const std::vector<StatisticsEntry> &top, const QMap<QString, int> &counts);

    LocalBackend m_backend;
    std::unique_ptr<TestAccount> m_account;
    std::unique_ptr<TestAccount> m_other;
    std::unique_ptr<PgConnection> m_db;
    DateTime m_now;
};

void TstStatisticsE2e::initTestCase() {
    m_backend = LocalBackend::fromEnvironment();
    m_account = TestAccount::create(m_backend, QStringLiteral("stats"));
    m_other = TestAccount::create(m_backend, QStringLiteral("stats-other"));
    // A direct database connection gives counts that do not depend on the client code under test.
    m_db = std::make_unique<PgConnection>("host=" + m_backend.pgHost.toUtf8() + " port=" +
                                          m_backend.pgPort.toUtf8() + " user=postgres dbname=tavrin");
    // Creation times spread one hour apart into the past, so some fall inside the last 30 days.
    m_now = DateTime::nowUtc();
    Json rows = Json::array();
    for (int i = 0; i < kCards; ++i) {
        // Card i is created i hours and one minute before now. Thirty days is 720 hours, so cards
        // 0 to 719 fall inside the window and card 720 falls just outside it.
        const DateTime created = m_now.plus(-std::chrono::hours(i) - std::chrono::minutes(1));
        Json row{{"title", "card " + std::to_string(i)},
                 {"url", "https://site" + std::to_string(i % 11) + ".test/" + std::to_string(i)},
                 {"created_at", formatDateTime(created)},
                 {"type", i % 5 == 0 ? "note" : (i % 7 == 0 ? "article" : "link")},
                 {"is_favorite", i % 3 == 0},
                 {"tags", Json::array({"t" + std::to_string(i % 9), "t" + std::to_string(i % 4)})}};
        if (i % 5 == 0) {
            row["url"] = "";
        }
        // Card 0 counts too, so 12,000 cards give 924 trashed ones (923 multiples of 13 above
        // zero, plus zero itself).
        if (i % 13 == 0) {
            row["deleted_at"] = formatDateTime(m_now);
        }
        rows.push_back(std::move(row));
    }
    m_account->insertCards(rows, 1000);
    // Another user's cards, in no shared collection, must not count.
    Json others = Json::array();
    for (int i = 0; i < 50; ++i) {
        others.push_back(cardRow(i, "other"));
    }
    m_other->insertCards(others);
}

int TstStatisticsE2e::sqlCount(const QByteArray &condition) {
    const PgRows rows =
        m_db->exec("select count(*) from public.bookmarks where user_id = $1 and deleted_at is null" +
                       (condition.isEmpty() ? QByteArray() : " and " + condition),
                   {m_account->userId().toUtf8()});
    return rows.scalar()->toInt();
}

QMap<QString, int> TstStatisticsE2e::sqlCounts(const QByteArray &expression) {
    const PgRows rows =
        m_db->exec("select name, count(*) from (select " + expression +
                       " as name from public.bookmarks where user_id = $1 and deleted_at is null) t "
                       "where name is not null and name <> '' group by name",
                   {m_account->userId().toUtf8()});
    QMap<QString, int> counts;
    for (std::size_t i = 0; i < rows.rows.size(); ++i) {
        counts.insert(QString::fromUtf8(*rows.at(i, 0)), rows.at(i, 1)->toInt());
    }
    return counts;
}

// Each listed entry has the database's count, and the list holds the seven highest counts (which
// names stand for a count shared at the cut is open).
void TstStatisticsE2e::compareTop(const std::vector<StatisticsEntry> &top, const QMap<QString, int> &counts) {
    // Takes the database's counts in descending order, cut to the top count. The listed entries
    // must show the same counts in the same order, and each entry's own count must match its name.
    // The default of -1 makes an unknown name fail.
    QList<int> highest = counts.values();
    std::sort(highest.begin(), highest.end(), std::greater<>());
    highest = highest.mid(0, kStatisticsTopCount);
    QList<int> listed;
    for (const StatisticsEntry &entry : top) {
        QCOMPARE(entry.count, counts.value(entry.name, -1));
        listed << entry.count;
    }
    QCOMPARE(listed, highest);
}

void TstStatisticsE2e::figuresEqualTheDatabase() {
    const auto figures = runToEnd(loadCardStatistics(m_account->client(), m_now));
    QVERIFY2(figures.value, figures.error.c_str());
    // A total above 10,000 shows that more than one capped read was combined.
    QVERIFY(figures.value->total > 1000 * 10);
    // The trashed cards are really there, and counted nowhere.
    const PgRows trashed =
        m_db->exec("select count(*) from public.bookmarks where user_id = $1 and deleted_at is not null",
                   {m_account->userId().toUtf8()});
    QCOMPARE(trashed.scalar()->toInt(), kCards / 13 + 1);
    // 12,000 minus 924 trashed cards leaves 11,076.
    QCOMPARE(figures.value->total, kCards - (kCards / 13 + 1));
    QCOMPARE(figures.value->total, sqlCount({}));
    QCOMPARE(figures.value->notes, sqlCount("type = 'note'"));
    // Everything that is not a note counts as a link, so articles land among the links.
    QCOMPARE(figures.value->links, sqlCount("type <> 'note'"));
    QCOMPARE(figures.value->favorites, sqlCount("is_favorite"));
    const QByteArray since =
        QByteArray::fromStdString(formatDateTime(m_now.plus(-std::chrono::hours(30 * 24))));
    QCOMPARE(figures.value->last30Days, sqlCount("created_at > '" + since + "'::timestamptz"));
    QVERIFY(figures.value->last30Days > 0 && figures.value->last30Days < figures.value->total);

    // Eleven site domains exist, so the list is cut to seven entries.
    QCOMPARE(figures.value->topDomains.size(), std::size_t(7));
    compareTop(figures.value->topDomains, sqlCounts("domain"));
    // A failing QCOMPARE inside compareTop returns only from compareTop. This check stops the test
    // before the tag comparison runs on top of a failure.
    if (QTest::currentTestFailed()) {
        return;
    }
    compareTop(figures.value->topTags, sqlCounts("unnest(tags)"));
}

namespace {

// The clock of the edge cases; creation times are written relative to it.
const DateTime kEdgeNow = parseDateTime("2026-03-10T12:00:00.000Z");

// Starts from one card on example.test, then adds or overwrites the keys given in the extra
// object.
Json edgeRow(const std::string &createdAt, Json extra = Json::object()) {
    Json card{{"title", "card"}, {"url", "https://example.test/"}, {"created_at", createdAt}};
    for (auto &[key, value] : extra.items()) {
        card[key] = value;
    }
    return card;
}

// Formats entries as name:count joined by commas. No entries give an empty string, matching the
// QString() in the rows.
QString entriesText(const std::vector<StatisticsEntry> &entries) {
    QStringList parts;
    for (const StatisticsEntry &entry : entries) {
        parts << entry.name + QLatin1Char(':') + QString::number(entry.count);
    }
    return parts.join(QLatin1Char(','));
}

} // namespace

void TstStatisticsE2e::edgeCases_data() {
    QTest::addColumn<QByteArray>("rows");   // JSON
    QTest::addColumn<QList<int>>("counts"); // total, links, notes, favourites, last 30 days
    QTest::addColumn<QString>("domains");
    QTest::addColumn<QString>("tags");
    const std::string old = "2025-01-01T00:00:00.000Z";

    QTest::newRow("no cards") << QByteArray("[]") << QList<int>{0, 0, 0, 0, 0} << QString() << QString();
    // Notes with empty URLs list no domain, but their tags still count.
    const Json notes = Json::array({edgeRow(old, {{"type", "note"}, {"url", ""}}),
                                    edgeRow(old, {{"type", "note"}, {"url", ""}, {"tags", {"idea"}}})});
    QTest::newRow("only notes") << QByteArray::fromStdString(notes.dump()) << QList<int>{2, 0, 2, 0, 0}
                                << QString() << QStringLiteral("idea:1");
    // Exactly 30 × 24 hours before is out; a second later is in.
    const Json edge =
        Json::array({edgeRow("2026-02-08T12:00:00.000Z"), edgeRow("2026-02-08T12:00:01.000Z"),
                     edgeRow("2026-02-08T11:59:59.000Z"), edgeRow("2026-02-08T15:00:00+03:00")});
    // Of the four times, only 12:00:01 is later than the cut. 12:00:00 exactly is out, 11:59:59 is
    // out, and 15:00+03:00 is the same instant as 12:00Z, so it is out as well.
    QTest::newRow("exactly 30 days") << QByteArray::fromStdString(edge.dump()) << QList<int>{4, 4, 0, 0, 1}
                                     << QStringLiteral("example.test:4") << QString();
    // Eight domains with counts 8..1: the one with a single card is not listed.
    Json eight = Json::array();
    // Domain d gets 8 − d cards: d0 has 8 and d7 has 1, 36 in all. Only seven domains are listed,
    // so d7 is left out.
    for (int d = 0; d < 8; ++d) {
        for (int n = 0; n < 8 - d; ++n) {
            eight.push_back(
                edgeRow(old, {{"url", "https://d" + std::to_string(d) + ".test/" + std::to_string(n)}}));
        }
    }
    QTest::newRow("eight domains")
        << QByteArray::fromStdString(eight.dump()) << QList<int>{36, 36, 0, 0, 0}
        << QStringLiteral("d0.test:8,d1.test:7,d2.test:6,d3.test:5,d4.test:4,d5.test:3,d6.test:2")
        << QString();
    // "dev" appears twice on one card and counts twice. "news" appears on two cards. Only one card
    // is a favourite.
    const Json twice = Json::array({edgeRow(old, {{"tags", {"dev", "dev", "news"}}, {"is_favorite", true}}),
                                    edgeRow(old, {{"tags", {"news"}}})});
    QTest::newRow("duplicate tag counts twice")
        << QByteArray::fromStdString(twice.dump()) << QList<int>{2, 2, 0, 1, 0}
        << QStringLiteral("example.test:2") << QStringLiteral("dev:2,news:2");
    const Json trashed =
        Json::array({edgeRow(old, {{"tags", {"kept"}}}),
                     edgeRow("2026-03-09T00:00:00Z", {{"tags", {"gone"}},
                                                      {"is_favorite", true},
                                                      {"url", "https://trash.test/"},
                                                      {"deleted_at", "2026-03-09T10:00:00Z"}})});
    QTest::newRow("trashed cards count nowhere")
        << QByteArray::fromStdString(trashed.dump()) << QList<int>{1, 1, 0, 0, 0}
        << QStringLiteral("example.test:1") << QStringLiteral("kept:1");
}

void TstStatisticsE2e::edgeCases() {
    QFETCH(QByteArray, rows);
    QFETCH(QList<int>, counts);
    QFETCH(QString, domains);
    QFETCH(QString, tags);
    // A fresh account per row keeps each row's cards from mixing with the others.
    auto account = TestAccount::create(m_backend, QStringLiteral("stats-edge"));
    const Json seeded = Json::parse(rows.toStdString());
    // The empty row inserts nothing, so the statistics are read from an account with no cards.
    if (!seeded.empty()) {
        account->insertCards(seeded);
    }
    const auto figures = runToEnd(loadCardStatistics(account->client(), kEdgeNow));
    QVERIFY2(figures.value, figures.error.c_str());
    const CardStatistics &f = *figures.value;
    QCOMPARE((QList<int>{f.total, f.links, f.notes, f.favorites, f.last30Days}), counts);
    QCOMPARE(entriesText(f.topDomains), domains);
    QCOMPARE(entriesText(f.topTags), tags);
}

void TstStatisticsE2e::pageShowsTheFigures() {
    // The page's clock returns the seeding time, so its 30-day figure uses the same cut as the
    // database checks.
    StatisticsPageState page(
        &m_account->client(), [this] { return m_now; }, nullptr);
    QSignalSpy changed(&page, &StatisticsPageState::changed);
    page.load();
    // Polls for up to 30 s, since loading reads the large account in several passes.
    QTRY_COMPARE_WITH_TIMEOUT(page.status(), StatisticsPageState::Ready, 30000);
    QCOMPARE(page.total(), sqlCount({}));
    const QVariantList domains = page.topDomains();
    QCOMPARE(domains.size(), 7);
    // The first domain has a share of 1.0 and the last at most 1.0, so the shares are scaled
    // against the top entry.
    QCOMPARE(domains.front().toMap().value(QStringLiteral("share")).toDouble(), 1.0);
    QVERIFY(domains.back().toMap().value(QStringLiteral("share")).toDouble() <= 1.0);
}

QTEST_GUILESS_MAIN(TstStatisticsE2e)
#include "tst_statistics_e2e.moc"
