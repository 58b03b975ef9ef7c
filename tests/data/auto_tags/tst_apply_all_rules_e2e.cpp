// "Применить ко всем закладкам" against the local backend: no active rule, a declined
// confirmation, and a run that tags the matching cards, reloads the list and reports.

#include "card_list_fixture.h"
#include "data/auto_tags/apply_rules.h"
#include "data/auto_tags/auto_tag_rule_list_notifier.h"
#include "support/run_to_end.h"

#include <QTest>

using namespace tavrin;
using namespace tavrin::test;
using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

namespace {

// Screen plays the dialog side of applyAllRules. confirm counts each call in `asked` and answers
// with `answer`. show records every message in order and appends " (progress)" when the progress
// flag is set, so a test can compare the whole sequence as plain strings.
struct Screen {
    bool answer = true;
    int asked = 0;
    QStringList shown; // "text" or "text…(progress)"

    // The view's lambdas capture `this`, so the Screen must outlive the view and any task that
    // uses it. runApply meets this by running the task to its end while the Screen is still in
    // scope.
    ApplyAllRulesView view() {
        ApplyAllRulesView view;
        view.confirm = [this]() -> QCoro::Task<bool> {
            ++asked;
            co_return answer;
        };
        // The int argument is not recorded, so tests cannot check it.
        view.show = [this](const QString &text, int, bool progress) {
            shown << (progress ? text + u" (progress)"_s : text);
        };
        return view;
    }
};

} // namespace

// All slots share one fixture, and QtTest runs private slots in declaration order, so rules
// inserted by one slot are still in the table for the next. appliesReloadsAndReports counts on the
// enabled rule added by declinedSendsNothing.
class TstApplyAllRulesE2e : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { m_fixture.reset(); }
    void nothingWithoutActiveRules();
    void declinedSendsNothing();
    void appliesReloadsAndReports();

private:
    std::vector<AutoTagRule> rules();
    void insertRule(Json row);
    QString runApply(Screen &screen);

    LocalBackend m_backend;
    std::unique_ptr<CardListFixture> m_fixture;
};

void TstApplyAllRulesE2e::initTestCase() {
    // The fixture is created once here with four cards (titled "card 0" to "card 3" by the later
    // expectations). The first load must return an empty error string.
    m_backend = LocalBackend::fromEnvironment();
    m_fixture = CardListFixture::create(m_backend, u"apply"_s, 4);
    QCOMPARE(runTask(m_fixture->list().loadCardsAsync()), std::string());
}

void TstApplyAllRulesE2e::insertRule(Json row) {
    // Rows are inserted straight through the client rather than the repository, so user_id has to
    // be stamped here. Without it the row would not belong to the signed-in account.
    row["user_id"] = m_fixture->account->userId().toStdString();
    const auto inserted =
        runToEnd(m_fixture->account->client().from(u"auto_tag_rules"_s).insert(row).execute());
    // QVERIFY2 returns only from this helper on failure, so the calling slot still runs and then
    // fails on its own comparisons.
    QVERIFY2(inserted.value, inserted.error.c_str());
}

std::vector<AutoTagRule> TstApplyAllRulesE2e::rules() {
    const auto read = runToEnd(m_fixture->data->autoTagRuleRepository().fetchAutoTagRules());
    // A failed read yields no rules instead of failing, which turns into "Нет активных правил" or
    // a wrong count further on.
    return read.value.value_or(std::vector<AutoTagRule>{});
}

QString TstApplyAllRulesE2e::runApply(Screen &screen) {
    ApplyAllRulesData data;
    data.cards = &m_fixture->data->cardRepository();
    data.rules = &m_fixture->data->autoTagRuleRepository();
    data.ownerId = m_fixture->account->userId();
    data.list = &m_fixture->list();
    // A task that ends in an exception becomes the text "threw", so any failure shows up as a
    // mismatch in the message comparison.
    return runToEnd(applyAllRules(rules(), data, screen.view())).value.value_or(u"threw"_s);
}

void TstApplyAllRulesE2e::nothingWithoutActiveRules() {
    // Only a disabled rule exists here, so the run must end before asking: no confirmation, and
    // the single "no active rules" message.
    insertRule(Json{{"name", "off"},
                    {"enabled", false},
                    {"tags", Json::array({"off"})},
                    {"conditions",
                     Json::array({Json{{"field", "url"}, {"operator", "contains"}, {"value", "example"}}})}});
    Screen screen;
    QCOMPARE(runApply(screen), u"Нет активных правил"_s);
    QCOMPARE(screen.asked, 0);
    QCOMPARE(screen.shown, QStringList{u"Нет активных правил"_s});
}

void TstApplyAllRulesE2e::declinedSendsNothing() {
    // With match_all false, either condition is enough, so this rule matches the cards titled
    // "card 0" and "card 1".
    insertRule(Json{
        {"name", "first two"},
        {"enabled", true},
        {"tags", Json::array({"early"})},
        {"conditions", Json::array({Json{{"field", "title"}, {"operator", "equals"}, {"value", "card 0"}},
                                    Json{{"field", "title"}, {"operator", "equals"}, {"value", "card 1"}}})},
        {"match_all", false}});
    Screen screen;
    screen.answer = false;
    // The relay counts requests over the fixture's whole life, so the count is taken before the
    // run and compared afterwards rather than against zero.
    const int appends = m_fixture->relay->countRequests(QByteArrayLiteral("/rpc/append_tags_to_bookmarks"));
    QCOMPARE(runApply(screen), QString());
    QCOMPARE(screen.asked, 1);
    QVERIFY(screen.shown.isEmpty());
    QCOMPARE(m_fixture->relay->countRequests(QByteArrayLiteral("/rpc/append_tags_to_bookmarks")), appends);
}

void TstApplyAllRulesE2e::appliesReloadsAndReports() {
    // A matching rule without tags counts as applied and writes nothing.
    insertRule(Json{{"name", "no tags"},
                    {"enabled", true},
                    {"conditions",
                     Json::array({Json{{"field", "title"}, {"operator", "equals"}, {"value", "card 3"}}})}});
    Screen screen;
    const QString message = runApply(screen);
    QCOMPARE(message, u"Применено правил: 2 · закладок: 3"_s);
    QCOMPARE(screen.shown, (QStringList{u"Применяю правила… (progress)"_s, message}));
    QCOMPARE(m_fixture->list().status(), CardListNotifier::Ready);
    QStringList tagged;
    for (const Card &card : m_fixture->list().cards()) {
        if (std::find(card.tags.begin(), card.tags.end(), "early") != card.tags.end()) {
            tagged << QString::fromStdString(card.title);
        }
    }
    // The list's order is not asserted, only which titles got the tag.
    tagged.sort();
    QCOMPARE(tagged, (QStringList{u"card 0"_s, u"card 1"_s}));
}

QTEST_GUILESS_MAIN(TstApplyAllRulesE2e)
#include "tst_apply_all_rules_e2e.moc"
