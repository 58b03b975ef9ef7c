// The reminders page's state against the local backend: the upcoming reminders soonest first with
// their texts, past and cleared ones left out, the removal of one from its row, pull to refresh,
// and a failed load.

#include "card_list_fixture.h"
#include "organisation/reminders/core/reminder_format.h"
#include "organisation/reminders/core/reminder_sheet_state.h"
#include "organisation/reminders/core/reminders_page_state.h"
#include "support/run_to_end.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <chrono>

using namespace tavrin;
using namespace tavrin::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

std::string localText(const DateTime &time) {
    return formatDateTime(time.toLocal());
}

QStringList rows(const RemindersPageState &page) {
    QStringList list;
    auto *model = const_cast<RemindersPageState &>(page).reminders();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        list << model->data(index, ReminderListModel::TitleRole).toString() + u" | "_s +
                    model->data(index, ReminderListModel::DateTextRole).toString() + u" | "_s +
                    model->data(index, ReminderListModel::TimeUntilTextRole).toString();
    }
    return list;
}

} // namespace

class TstRemindersPageE2e : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { m_backend = LocalBackend::fromEnvironment(); }
    void listsUpcomingSoonestFirst();
    void emptyWhenNothingIsAhead();
    void removingFromARowClearsTheReminder();
    void reminderWritesRefreshTheList();
    void failedLoadIsTheErrorView();
    void quickChoiceIsTheOneShown();

private:
    LocalBackend m_backend;
};

void TstRemindersPageE2e::listsUpcomingSoonestFirst() {
    // Each slot builds its own fixture under its own name ("page" here) against the one backend
    // read in initTestCase, so the cards seeded by one slot never show up in another slot's page.
    const auto fixture = CardListFixture::create(m_backend, u"page"_s, 0);
    const DateTime now = DateTime::nowLocal();
    // Three days and one hour ahead, with seconds and microseconds cut to zero so that it stands
    // on a whole minute. Below, this time is expected to read "через 3 дн" even after the clock
    // has moved on during the test.
    const DateTime inDays = DateTime::local([&] {
        CivilTime civil = now.plus(24h * 3 + 1h).civil();
        civil.second = 0;
        civil.microsecond = 0;
        return civil;
    }());
    // This is 5 h 30 min ahead, and its row expects "через 5 ч": the half hour is dropped, and it
    // gives the clock room to advance without the text changing.
    const DateTime inHours = now.plus(5h + 30min);
    auto upcoming = nlohmann::ordered_json::array();
    // The card later than "sooner" is inserted first, so the expected order below shows a sort by
    // time, not by insertion. Of the five cards only "later" and "sooner" may appear: "past" is an
    // hour old, "none" has no remind_at, and "trashed" is upcoming but carries a deleted_at.
    nlohmann::ordered_json later = cardRow(0, "later");
    later["remind_at"] = localText(inDays);
    nlohmann::ordered_json sooner = cardRow(1, "sooner");
    sooner["remind_at"] = localText(inHours);
    nlohmann::ordered_json past = cardRow(2, "past");
    past["remind_at"] = localText(now.plus(-1h));
    nlohmann::ordered_json none = cardRow(3, "none");
    nlohmann::ordered_json trashed = cardRow(4, "trashed");
    trashed["remind_at"] = localText(inHours);
    trashed["deleted_at"] = localText(now);
    fixture->account->insertCards(nlohmann::ordered_json::array({later, sooner, past, none, trashed}));

    RemindersPageState page(&fixture->data->reminders(), &fixture->list());
    // The tester checks the model's structure and signals while the load runs, and a breach fails
    // the test through QtTest.
    QAbstractItemModelTester tester(page.reminders(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Checked right after construction, before any event loop turn, so the load cannot have
    // finished yet. QTRY_COMPARE then spins the loop until the status becomes Ready.
    QCOMPARE(page.status(), RemindersPageState::Loading);
    QTRY_COMPARE(page.status(), RemindersPageState::Ready);
    QCOMPARE(rows(page), (QStringList{u"sooner | "_s + formatReminderDateTime(inHours) + u" | через 5 ч"_s,
                                      u"later | "_s + formatReminderDateTime(inDays) + u" | через 3 дн"_s}));
    // CardRole gives the whole card as a map. The url of card index 1 shows that row 0 is really
    // the "sooner" card, not just a row that has its title.
    const QVariantMap card =
        page.reminders()->data(page.reminders()->index(0, 0), ReminderListModel::CardRole).toMap();
    QCOMPARE(card.value(u"url"_s).toString(), u"https://example.test/1"_s);
}

void TstRemindersPageE2e::emptyWhenNothingIsAhead() {
    // No card here is given a reminder, so the load ends in Empty rather than Ready.
    const auto fixture = CardListFixture::create(m_backend, u"empty"_s, 2);
    RemindersPageState page(&fixture->data->reminders(), &fixture->list());
    QTRY_COMPARE(page.status(), RemindersPageState::Empty);
    QCOMPARE(page.count(), 0);
}

void TstRemindersPageE2e::removingFromARowClearsTheReminder() {
    const auto fixture = CardListFixture::create(m_backend, u"remove"_s, 0);
    nlohmann::ordered_json first = cardRow(0, "first");
    first["remind_at"] = localText(DateTime::nowLocal().plus(2h));
    nlohmann::ordered_json second = cardRow(1, "second");
    second["remind_at"] = localText(DateTime::nowLocal().plus(3h));
    // The ids come back in insertion order, so ids[0] is "first" and ids[1] is "second".
    const std::vector<std::string> ids =
        fixture->account->insertCards(nlohmann::ordered_json::array({first, second}));
    RemindersPageState page(&fixture->data->reminders(), &fixture->list());
    QTRY_COMPARE(page.count(), 2);

    // Removing "first" through the page drops the count to 1 and leaves "second" as the only row.
    page.removeReminder(QString::fromStdString(ids[0]));
    QTRY_COMPARE(page.count(), 1);
    QVERIFY(rows(page).front().startsWith(u"second | "_s));
    // Stored: another fetch agrees.
    const auto upcoming = runToEnd(fixture->data->cardRepository().fetchUpcomingReminders());
    QCOMPARE(upcoming.value->size(), std::size_t(1));
    QCOMPARE(upcoming.value->front().id, ids[1]);

    // Pull to refresh: the row another device cleared goes too.
    QCOMPARE(runTask(fixture->data->cardRepository().updateRemindAt(ids[1], std::nullopt)), std::string());
    page.refresh();
    // refreshing is already true straight after refresh(), before the event loop runs, and must be
    // false again once the page reaches Empty.
    QVERIFY(page.refreshing());
    QTRY_COMPARE(page.status(), RemindersPageState::Empty);
    QVERIFY(!page.refreshing());
}

// The page and the count of the side panel follow every reminder write made elsewhere in the
// application (the card page's sheet, the editor, the trash) without a refresh.
void TstRemindersPageE2e::reminderWritesRefreshTheList() {
    const auto fixture = CardListFixture::create(m_backend, u"writes"_s, 0);
    nlohmann::ordered_json first = cardRow(0, "first");
    first["remind_at"] = localText(DateTime::nowLocal().plus(2h));
    // A note: no title, its text's first line stands for it.
    nlohmann::ordered_json note = cardRow(1, "");
    note["type"] = "note";
    note["url"] = "";
    // The leading newline and the spaces around "Купить хлеб" are meant to show that the first
    // non-empty line is taken and trimmed, and the row check below expects exactly that title.
    note["description"] = "\n  Купить хлеб  \nи молоко";
    const std::vector<std::string> ids =
        fixture->account->insertCards(nlohmann::ordered_json::array({first, note}));
    RemindersPageState page(&fixture->data->reminders(), &fixture->list());
    // At the start only "first" has a reminder.
    QTRY_COMPARE(page.count(), 1);

    // Set on the card page.
    QCOMPARE(runTask(fixture->list().setReminderAsync(QString::fromStdString(ids[1]),
                                                      DateTime::nowLocal().plus(1h))),
             std::string());
    QTRY_COMPARE(page.count(), 2);
    QVERIFY2(rows(page).front().startsWith(u"Купить хлеб | "_s), qPrintable(rows(page).front()));
    // Cleared on the card page.
    QCOMPARE(runTask(fixture->list().setReminderAsync(QString::fromStdString(ids[1]), std::nullopt)),
             std::string());
    QTRY_COMPARE(page.count(), 1);
    // The card with the reminder goes to the trash.
    QCOMPARE(runTask(fixture->list().moveCardToTrashAsync(QString::fromStdString(ids[0]))), std::string());
    QTRY_COMPARE(page.status(), RemindersPageState::Empty);
}

void TstRemindersPageE2e::failedLoadIsTheErrorView() {
    const auto fixture = CardListFixture::create(m_backend, u"fail"_s, 0);
    // A relay rule matching request text that contains "remind_at=gte." makes the upcoming
    // reminders fetch fail, which the Error status and the error text prefix then confirm.
    fixture->relay->addRule({QByteArrayLiteral("remind_at=gte."), 0ms, true});
    RemindersPageState page(&fixture->data->reminders(), &fixture->list());
    QTRY_COMPARE(page.status(), RemindersPageState::Error);
    QVERIFY2(page.errorText().startsWith(u"Failed to fetch upcoming reminders: "_s),
             qPrintable(page.errorText()));

    // Once the rule is dropped, refresh leaves Error. No card has a reminder, so the page lands in
    // Empty.
    fixture->relay->clearRules();
    page.refresh();
    QTRY_COMPARE(page.status(), RemindersPageState::Empty);
}

// The sheet shows its quick choices at 16:59 ("Сегодня вечером" among them) and the tap comes at
// 17:00, when that choice has left the list: the tapped "Завтра утром" is what is stored.
void TstRemindersPageE2e::quickChoiceIsTheOneShown() {
    const auto fixture = CardListFixture::create(m_backend, u"quick"_s, 1);
    // The fixture's only card is the one the sheet edits.
    const std::string card = runToEnd(fixture->data->cardRepository().fetchCards()).value.value().at(0).id;
    CivilTime civil = DateTime::nowLocal().plus(24h * 2).civil();
    civil.hour = 16;
    civil.minute = 59;
    civil.second = 0;
    civil.microsecond = 0;
    // The clock is held in a shared_ptr captured by the sheet's time lambda, so moving *now later
    // changes what the sheet reads as the present.
    auto now = std::make_shared<DateTime>(DateTime::local(civil));
    ReminderSheetState sheet(&fixture->list(), [now] { return *now; });
    sheet.setCardId(QString::fromStdString(card));
    // At 16:59 there are four quick choices, and index 2 is "Завтра утром".
    const QVariantList shown = sheet.quickChoices();
    QCOMPARE(shown.size(), 4);
    QCOMPARE(shown.at(2).toMap().value(u"label"_s).toString(), u"Завтра утром"_s);

    *now = now->plus(1min);
    // The spy is set up before applyQuickChoice so that a finished signal sent during the call is
    // not missed.
    QSignalSpy finished(&sheet, &ReminderSheetState::finished);
    sheet.applyQuickChoice(2);
    QVERIFY(finished.wait(10000));
    const auto stored = runToEnd(fixture->data->cardRepository().fetchCard(card));
    QVERIFY2(stored.value && stored.value->has_value(), stored.error.c_str());
    // The stored time, read back in local time, must be 09:00 on the day after the day fixed in
    // civil.
    const CivilTime at = (*stored.value)->remindAt.value().toLocal().civil();
    QCOMPARE(at.hour, 9);
    QCOMPARE(at.minute, 0);
    QCOMPARE(QDate(int(at.year), at.month, at.day),
             QDate(int(civil.year), civil.month, civil.day).addDays(1));
}

QTEST_GUILESS_MAIN(TstRemindersPageE2e)
#include "tst_reminders_page_e2e.moc"
