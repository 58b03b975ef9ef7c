// The refresh of missing previews as the application runs it, against the local backend: one run
// at a time (a start during a run shows that run again and reads no page twice), previews written
// on the user's cards only where they were missing, and the card page's "Обновить" telling
// "Обновлено" only once the backend stored the card.

#include "cards/core/preview/preview_refresh_run.h"
#include "common/qml/snack_bar_controller.h"
#include "data/cards/card_repository.h"
#include "support/run_to_end.h"
#include "test_account.h"

#include <QCoro/QCoroTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace tavrin;
using namespace tavrin::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

namespace {

// A page that answers after a while, so that a run is still going when the test acts.
QCoro::Task<PageMetadata> slowPage(QString url, int *reads) {
    ++*reads;
    QTimer delay;
    delay.setSingleShot(true);
    delay.start(150ms);
    co_await delay;
    PageMetadata page;
    page.title = u"Страница "_s + url.section(u'/', -1);
    page.image = u"https://img.test/cover.png"_s;
    page.favicon = u"https://img.test/icon.png"_s;
    page.description = u"Описание"_s;
    co_return page;
}

} // namespace

class TstPreviewRefreshRunE2e : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void aSecondStartShowsTheRunGoingOn();
    void theCardPageRefreshTellsWhatWasStored();

private:
    LocalBackend m_backend;
    std::unique_ptr<TestAccount> m_owner;
    std::unique_ptr<TestAccount> m_other;
    std::unique_ptr<CardRepository> m_repository;
    int m_reads = 0;
};

void TstPreviewRefreshRunE2e::initTestCase() {
    m_backend = LocalBackend::fromEnvironment();
    m_owner = TestAccount::create(m_backend, u"previews"_s);
    m_other = TestAccount::create(m_backend, u"previews-other"_s);
    m_repository = std::make_unique<CardRepository>(m_owner->client());
}

void TstPreviewRefreshRunE2e::cleanupTestCase() {
    m_repository.reset();
    m_owner.reset();
    m_other.reset();
}

void TstPreviewRefreshRunE2e::aSecondStartShowsTheRunGoingOn() {
    Json rows = Json::array();
    for (int i = 0; i < 6; ++i) {
        Json row = cardRow(i, "");
        row["url"] = "https://pages.test/" + std::to_string(i);
        row["title"] = row["url"]; // a placeholder title
        rows.push_back(std::move(row));
    }
    rows[5]["title"] = "Своё название";
    rows[5]["cover_image_url"] = "https://img.test/own.png";
    rows[5]["favicon_url"] = "https://img.test/own.ico";
    const std::vector<std::string> ids = m_owner->insertCards(rows);
    Json foreign = Json::array({cardRow(0, "https://pages.test/foreign")});
    foreign[0]["url"] = "https://pages.test/foreign";
    const std::string foreignId = m_other->insertCards(foreign).front();

    SnackBarController bars(nullptr);
    m_reads = 0;
    PreviewRefreshRun run({*m_repository, nullptr, nullptr, &bars,
                           [this](QString url) { return slowPage(std::move(url), &m_reads); }});
    QSignalSpy started(&run, &PreviewRefreshRun::runStarted);
    QSignalSpy finished(&run, &PreviewRefreshRun::runFinished);
    run.start();
    QVERIFY(started.wait(10000));
    QCOMPARE(run.total(), 5); // the card with its own title, cover and favicon needs nothing
    QVERIFY(run.running());
    run.start();
    QCOMPARE(started.count(), 2);
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(m_reads, 5);
    QCOMPARE(run.done(), 5);
    QVERIFY(!run.running());
    QTRY_COMPARE(bars.text(), u"Обновлено превью: 5"_s);

    const auto first = runToEnd(m_repository->fetchCard(ids[0]));
    QVERIFY(first.value && *first.value);
    QCOMPARE((*first.value)->title, std::string("Страница 0"));
    QCOMPARE((*first.value)->coverImageUrl.value_or(""), std::string("https://img.test/cover.png"));
    const auto own = runToEnd(m_repository->fetchCard(ids[5]));
    QVERIFY(own.value && *own.value);
    QCOMPARE((*own.value)->title, std::string("Своё название"));
    QCOMPARE((*own.value)->coverImageUrl.value_or(""), std::string("https://img.test/own.png"));
    QVERIFY(!(*own.value)->excerpt.has_value());
    const auto other = runToEnd(CardRepository(m_other->client()).fetchCard(foreignId));
    QVERIFY(other.value && *other.value);
    QVERIFY(!(*other.value)->coverImageUrl.has_value());

    // Once cancelled, a start while the run ends shows nothing and starts nothing.
    Json more = Json::array({cardRow(9, "https://pages.test/9")});
    more[0]["url"] = "https://pages.test/9";
    m_owner->insertCards(more);
    run.start();
    QVERIFY(started.wait(10000));
    run.cancel();
    run.start();
    QCOMPARE(started.count(), 3);
    QVERIFY(finished.wait(20000));
}

void TstPreviewRefreshRunE2e::theCardPageRefreshTellsWhatWasStored() {
    Json rows = Json::array({cardRow(0, "Моя")});
    rows[0]["url"] = "https://pages.test/single";
    const std::string id = m_owner->insertCards(rows).front();
    Json foreign = Json::array({cardRow(0, "Чужая")});
    foreign[0]["url"] = "https://pages.test/foreign-single";
    const std::string foreignId = m_other->insertCards(foreign).front();

    SnackBarController bars(nullptr);
    m_reads = 0;
    PreviewRefreshRun run({*m_repository, nullptr, nullptr, &bars,
                           [this](QString url) { return slowPage(std::move(url), &m_reads); }});
    QSignalSpy refreshed(&run, &PreviewRefreshRun::cardRefreshed);
    run.refreshCard(QString::fromStdString(id));
    QVERIFY(refreshed.wait(10000));
    QCOMPARE(bars.text(), u"Обновлено"_s);
    const auto mine = runToEnd(m_repository->fetchCard(id));
    QVERIFY(mine.value && *mine.value);
    QCOMPARE((*mine.value)->title, std::string("Моя"));
    QCOMPARE((*mine.value)->faviconUrl.value_or(""), std::string("https://img.test/icon.png"));

    // Another user's card is neither read nor written, and the page says so.
    run.refreshCard(QString::fromStdString(foreignId));
    QTRY_COMPARE(bars.text(), u"Не удалось обновить"_s);
    QCOMPARE(refreshed.count(), 1);
    QCOMPARE(m_reads, 1);
    const auto other = runToEnd(CardRepository(m_other->client()).fetchCard(foreignId));
    QVERIFY(other.value && *other.value);
    QVERIFY(!(*other.value)->faviconUrl.has_value());
}

QTEST_MAIN(TstPreviewRefreshRunE2e)
#include "tst_preview_refresh_run_e2e.moc"
