// "Применить ко всем закладкам" from the rules page against the local backend: the page asks
// through its dialog, and the progress, the result or the failure are told in snack bars.

#include "card_list_fixture.h"
#include "common/qml/snack_bar_controller.h"
#include "organisation/core/auto_tags/auto_tag_rules_page_state.h"
#include "support/run_to_end.h"

#include <QTest>
#include <QTimer>

using namespace tavrin;
using namespace tavrin::test;
using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

// One fixture is shared by every apply row: five cards and a single rule, "first three". The rule
// tags titles "card 0", "card 1" or "card 2" with "picked", and because match_all is false, any
// one condition is enough. Rows run in table order, and the rows before "applied" send no append,
// so the final row still expects 3 bookmarks.
class TstApplyRulesPageE2e : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { m_fixture.reset(); }
    void apply_data();
    void apply();

private:
    LocalBackend m_backend;
    std::unique_ptr<CardListFixture> m_fixture;
};

void TstApplyRulesPageE2e::initTestCase() {
    m_backend = LocalBackend::fromEnvironment();
    m_fixture = CardListFixture::create(m_backend, u"apply-page"_s, 5);
    const Json rule{
        {"user_id", m_fixture->account->userId().toStdString()},
        {"name", "first three"},
        {"enabled", true},
        {"match_all", false},
        {"tags", Json::array({"picked"})},
        {"conditions", Json::array({Json{{"field", "title"}, {"operator", "equals"}, {"value", "card 0"}},
                                    Json{{"field", "title"}, {"operator", "equals"}, {"value", "card 1"}},
                                    Json{{"field", "title"}, {"operator", "equals"}, {"value", "card 2"}}})}};
    const auto inserted =
        runToEnd(m_fixture->account->client().from(u"auto_tag_rules"_s).insert(rule).execute());
    QVERIFY2(inserted.value, inserted.error.c_str());
    // Waits until the rule list has settled without error, so the page knows the inserted rule
    // before any row applies it.
    QCOMPARE(runTask(m_fixture->data->autoTagRuleList().settledAsync()), std::string());
}

// How the dialog is answered: "yes", "no", "gone" (the page is left while it is open).
void TstApplyRulesPageE2e::apply_data() {
    // The columns are: the dialog answer; whether bookmark reads are made to fail; the snack bar
    // texts expected in order; and how many append_tags RPCs the row should send.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("cutReads");
    QTest::addColumn<QStringList>("told");
    QTest::addColumn<int>("appends");

    const QString progress = u"Применяю правила… (progress)"_s;
    QTest::addRow("declined: nothing sent, nothing said") << u"no"_s << false << QStringList{} << 0;
    QTest::addRow("page left while asking counts as no") << u"gone"_s << false << QStringList{} << 0;
    // A second told entry of "failure" makes apply compare the last snack bar loosely rather than
    // exactly.
    QTest::addRow("a failed read is said, not a result")
        << u"yes"_s << true << QStringList{progress, u"failure"_s} << 0;
    QTest::addRow("applied: progress, then the counts")
        << u"yes"_s << false << QStringList{progress, u"Применено правил: 1 · закладок: 3"_s} << 1;
}

void TstApplyRulesPageE2e::apply() {
    QFETCH(QString, answer);
    QFETCH(bool, cutReads);
    QFETCH(QStringList, told);
    QFETCH(int, appends);

    SnackBarController snackBars(nullptr);
    QStringList shown;
    // Each visible snack bar is recorded, and a progress one gets " (progress)" appended, so a
    // progress text and a final text with the same words stay apart.
    connect(&snackBars, &SnackBarController::currentChanged, this, [&] {
        if (snackBars.visible()) {
            shown << (snackBars.progress() ? snackBars.text() + u" (progress)"_s : snackBars.text());
        }
    });
    AutoTagRulesPageState::Parts parts;
    parts.notifier = &m_fixture->data->autoTagRuleList();
    parts.snackBars = &snackBars;
    parts.data = m_fixture->data.get();
    const QString owner = m_fixture->account->userId();
    parts.userId = [owner] { return owner; };
    // The page lives in a unique_ptr so that the "gone" answer can destroy it while
    // applyAllRulesAsync is still waiting.
    auto page = std::make_unique<AutoTagRulesPageState>(std::move(parts), nullptr);

    int asked = 0;
    // The dialog answers later, as a user does.
    connect(page.get(), &AutoTagRulesPageState::applyConfirmationRequested, this, [&] {
        ++asked;
        // The answer comes from a zero-delay timer, after applyAllRulesAsync has begun waiting for
        // the dialog, not from inside the signal emission.
        QTimer::singleShot(0, this, [&] {
            if (answer == u"gone"_s) {
                page.reset();
            } else {
                page->answerApply(answer == u"yes"_s);
            }
        });
    });
    // The relay fails requests to the bookmarks REST path, so the rules are confirmed but their
    // read fails.
    if (cutReads) {
        m_fixture->relay->addRule(
            {QByteArrayLiteral("/rest/v1/bookmarks?"), std::chrono::milliseconds{0}, true});
    }
    const QByteArray appendPath = QByteArrayLiteral("/rpc/append_tags_to_bookmarks");
    // Appends are counted as a difference from the count before this row, because the relay is
    // shared by every row.
    const int appendsBefore = m_fixture->relay->countRequests(appendPath);
    const auto outcome = runToEnd(page->applyAllRulesAsync());
    // Rules are cleared right after the run so that a cut read cannot leak into the next row.
    m_fixture->relay->clearRules();

    // The outcome carries a value in every row, even on failure. In the failure row that value is
    // the message of the last snack bar.
    QVERIFY2(outcome.value, outcome.error.c_str());
    QCOMPARE(asked, 1);
    if (told.value(1) == u"failure"_s) {
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.first(), told.first());
        QVERIFY2(!shown.last().startsWith(u"Применено"_s) && !shown.last().isEmpty(),
                 qPrintable(shown.last()));
        QCOMPARE(*outcome.value, shown.last());
    } else {
        QCOMPARE(shown, told);
    }
    QCOMPARE(m_fixture->relay->countRequests(appendPath) - appendsBefore, appends);
    // In the "gone" row the page has already been destroyed, so the confirming flag is only
    // checked when it still exists.
    if (page) {
        QVERIFY(!page->confirmingApply());
    }
}

QTEST_GUILESS_MAIN(TstApplyRulesPageE2e)
#include "tst_apply_rules_page_e2e.moc"
