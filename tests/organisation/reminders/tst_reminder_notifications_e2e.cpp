// Reminder notifications end to end: the card list and the scheduler against the local backend,
// the desktop notifications through D-Bus to a notification server of the test's own on the
// private session bus the test runs in.

#include "../../services/fake_notification_platform.h"
#include "app/router/router.h"
#include "card_list_fixture.h"
#include "notification_server.h"
#include "organisation/reminders/core/reminder_scheduler.h"
#include "platform/notifications/freedesktop_notifications.h"
#include "platform/preferences.h"
#include "services/notification_service/notification_id.h"
#include "services/notification_service/notification_service.h"
#include "support/run_to_end.h"

#include <QElapsedTimer>
#include <QTest>
#include <chrono>

using namespace tavrin;
using namespace tavrin::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Converts a repository id, which is a std::string, into the QString that the list, service and
// router take.
QString qid(const std::string &id) {
    return QString::fromStdString(id);
}

// Renders the instant as local wall-time text. This is the form written to remind_at and to the
// delivered-until preference.
std::string localText(const DateTime &time) {
    return formatDateTime(time.toLocal());
}

// One run of the application's reminder side: its preferences, the service over the desktop's
// notifications, the scheduler reading the reminders of whichever account is signed in.
struct Rig {
    // The file name is kept so that a second Rig can reopen the same preferences as a later start
    // of the application.
    QString preferencesFile;
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<NotificationService> service;
    std::unique_ptr<ReminderScheduler> scheduler;
    // This stays empty until signIn. fetchRemindersFrom dereferences it and looks it up with at(),
    // so the scheduler must not fetch before a sign-in.
    std::optional<QString> user;
    std::map<QString, const CardRepository *> repositories;
    // The router's guard always allows, so the navigation a tap triggers always lands.
    Router router{[] { return true; }};

    explicit Rig(QString file, std::unique_ptr<NotificationPlatform> platform = nullptr)
        : preferencesFile(std::move(file))
        , preferences(std::make_unique<Preferences>(preferencesFile)) {
        // By default the real freedesktop backend is used, and it reaches the test's
        // NotificationServer over the session bus. A test can pass a fake platform instead to make
        // scheduling fail.
        if (!platform) {
            platform = std::make_unique<FreedesktopNotifications>();
        }
        service = std::make_unique<NotificationService>(*preferences, std::move(platform));
        // The payload is the card id. A click on the server becomes ActionInvoked, then this
        // handler runs, and the router ends at /bookmark/<id>.
        service->setTapHandler([this](const QString &payload) { router.go(u"/bookmark/"_s + payload); });
        // init is awaited synchronously, so it has finished before the scheduler is built on top
        // of the service.
        QCoro::waitFor(service->init());
        ReminderScheduler::Sources sources;
        // Both sources read user and repositories when they are called, not when they are built,
        // so a later signIn changes what the next fetch reads.
        sources.currentUserId = [this] { return user; };
        sources.fetchRemindersFrom = [this](DateTime from) {
            return repositories.at(*user)->fetchRemindersFrom(from);
        };
        scheduler = std::make_unique<ReminderScheduler>(*service, *preferences, std::move(sources));
    }

    void signIn(const QString &userId, const CardRepository &repository) {
        // The repository is held by pointer. The caller must keep it alive for as long as the rig
        // may fetch from it.
        repositories[userId] = &repository;
        user = userId;
        // user is set before this call, so the scheduler follows the new account. In the
        // user-switch test, this call is what withdraws the first account's notifications.
        scheduler->followCurrentUser();
    }

    // The card list sets and clears reminders through the scheduler, as in the application.
    void attach(CardListNotifier &list) {
        // The list's existing hooks are copied first and only the two reminder hooks are replaced,
        // so the other hooks stay as they were.
        CardListNotifier::Hooks hooks = list.hooks();
        hooks.scheduleReminder = [this](QString id, QString title, QString body, DateTime time) {
            return scheduler->schedule(std::move(id), std::move(title), std::move(body), time);
        };
        hooks.cancelReminder = [this](QString id) { return scheduler->cancel(std::move(id)); };
        list.setHooks(hooks);
    }
};

} // namespace

class TstReminderNotificationsE2e : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void reminderShowsAtItsTimeAndOpensItsCard();
    void clearedReminderIsClosedOrNeverShown();
    void userSwitchWithdrawsEverything();
    void overlappingReschedulesShowOnce();
    void rescheduleDropsRemindersClearedElsewhere();
    void missedReminderIsShownOnceAtTheNextStart();
    void firstStartShowsNothingMissed();
    void distantReminderWaitsWithoutOverflow();
    void refusingPlatformKeepsTheList();
    void textsAreNotMarkup();

private:
    // Each rig gets a fresh preferences file (prefs-1.ini, prefs-2.ini, and so on), so no
    // delivered-until mark carries over from one test to the next.
    std::unique_ptr<Rig> makeRig() {
        return std::make_unique<Rig>(m_dir.filePath(u"prefs-%1.ini"_s.arg(++m_rigs)));
    }

    LocalBackend m_backend;
    // The server lives for the whole run. It is started once in initTestCase, and its records are
    // cleared before each test.
    NotificationServer m_server;
    QTemporaryDir m_dir;
    int m_rigs = 0;
};

void TstReminderNotificationsE2e::initTestCase() {
    m_backend = LocalBackend::fromEnvironment();
    QString error;
    QVERIFY2(m_server.start(&error), qPrintable(error));
}

// Only the records are cleared. The server's id counter keeps rising from test to test, so ids are
// never reused across tests.
void TstReminderNotificationsE2e::init() {
    m_server.notified.clear();
    m_server.closed.clear();
}

void TstReminderNotificationsE2e::reminderShowsAtItsTimeAndOpensItsCard() {
    const auto fixture = CardListFixture::create(m_backend, u"notify"_s, 1);
    const auto rig = makeRig();
    rig->signIn(fixture->account->userId(), fixture->data->cardRepository());
    rig->attach(fixture->list());
    QCOMPARE(runTask(fixture->list().loadCardsAsync()), std::string());
    const Card card = fixture->model().cards().front();

    QElapsedTimer clock;
    clock.start();
    // The reminder is set 2 s ahead. The check below accepts 1900 ms, which leaves 100 ms of slack
    // for timer rounding while still catching a reminder shown at once.
    QCOMPARE(runTask(fixture->list().setReminderAsync(qid(card.id), DateTime::nowLocal().plus(2s))),
             std::string());
    QCOMPARE(fixture->list().status(), CardListNotifier::Ready);
    QVERIFY(waitFor([this] { return !m_server.notified.empty(); }, 10s));
    QVERIFY2(clock.elapsed() >= 1900, qPrintable(u"shown after %1 ms"_s.arg(clock.elapsed())));
    QCOMPARE(m_server.notified.size(), std::size_t(1));
    const NotificationServer::Notification shown = m_server.notified.front();
    QCOMPARE(shown.appName, u"Tavrin"_s);
    QCOMPARE(shown.summary, u"card 0"_s);
    QCOMPARE(shown.body, QString::fromStdString(card.url));
    // The "default" action must be listed, because click() invokes exactly that key.
    QVERIFY(shown.actions.contains(u"default"_s));

    // Sends ActionInvoked(id, "default") back. It reaches the tap handler only if the service maps
    // the server's id back to the card.
    m_server.click(shown.id);
    QVERIFY(waitFor([&] { return rig->router.location() == u"/bookmark/"_s + qid(card.id); }, 5s));
}

void TstReminderNotificationsE2e::clearedReminderIsClosedOrNeverShown() {
    const auto fixture = CardListFixture::create(m_backend, u"clear"_s, 2);
    const auto rig = makeRig();
    rig->signIn(fixture->account->userId(), fixture->data->cardRepository());
    rig->attach(fixture->list());
    QCOMPARE(runTask(fixture->list().loadCardsAsync()), std::string());
    const QString shownCard = qid(fixture->model().cards()[0].id);
    const QString pendingCard = qid(fixture->model().cards()[1].id);

    // The first reminder, at 300 ms, is shown before it is cleared. The second, at 2 s, is still
    // pending. Clearing both covers both cases.
    QCOMPARE(runTask(fixture->list().setReminderAsync(shownCard, DateTime::nowLocal().plus(300ms))),
             std::string());
    QCOMPARE(runTask(fixture->list().setReminderAsync(pendingCard, DateTime::nowLocal().plus(2s))),
             std::string());
    QVERIFY(waitFor([this] { return m_server.notified.size() == 1; }, 10s));
    const uint shownId = m_server.notified.front().id;

    QCOMPARE(runTask(fixture->list().setReminderAsync(shownCard, std::nullopt)), std::string());
    QCOMPARE(runTask(fixture->list().setReminderAsync(pendingCard, std::nullopt)), std::string());
    // Only the shown notification gets a close. The 2500 ms wait below runs past the pending one's
    // 2 s time, and the count of one shows it never reached the server.
    QVERIFY(waitFor([&] { return m_server.closed == std::vector<uint>{shownId}; }, 5s));
    QTest::qWait(2500);
    QCOMPARE(m_server.notified.size(), std::size_t(1));
    QVERIFY(rig->service->scheduledIds().empty());
}

void TstReminderNotificationsE2e::userSwitchWithdrawsEverything() {
    const auto first = CardListFixture::create(m_backend, u"first"_s, 2);
    const auto second = TestAccount::create(m_backend, u"second"_s);
    const auto rig = makeRig();
    rig->signIn(first->account->userId(), first->data->cardRepository());
    rig->attach(first->list());
    QCOMPARE(runTask(first->list().loadCardsAsync()), std::string());
    const QString shownCard = qid(first->model().cards()[0].id);
    const QString pendingCard = qid(first->model().cards()[1].id);
    QCOMPARE(runTask(first->list().setReminderAsync(shownCard, DateTime::nowLocal().plus(200ms))),
             std::string());
    QCOMPARE(runTask(first->list().setReminderAsync(pendingCard, DateTime::nowLocal().plus(2s))),
             std::string());
    QVERIFY(waitFor([this] { return m_server.notified.size() == 1; }, 10s));
    // Shown, and its id known to the platform.
    QTest::qWait(200);

    // The second account has no cards. Its repository stays in scope to the end of the test, which
    // keeps the rig's pointer valid.
    const CardRepository secondRepository(second->client());
    rig->signIn(second->userId(), secondRepository);
    // An empty onScreen means the first account's shown notification was closed. The later wait
    // and the count of one show its pending reminder never fires.
    QVERIFY(waitFor([this] { return m_server.onScreen().empty(); }, 5s));
    QVERIFY(rig->service->scheduledIds().empty());
    QTest::qWait(2500);
    QCOMPARE(m_server.notified.size(), std::size_t(1));
}

void TstReminderNotificationsE2e::overlappingReschedulesShowOnce() {
    const auto account = TestAccount::create(m_backend, u"overlap"_s);
    // The card is written straight to the backend with remind_at 2 s ahead. No card list is
    // involved, so the scheduler learns of it only through fetchRemindersFrom.
    nlohmann::ordered_json row = cardRow(0, "overlapping");
    row["remind_at"] = localText(DateTime::nowLocal().plus(2s));
    account->insertCards(nlohmann::ordered_json::array({row}));
    const CardRepository repository(account->client());
    const auto rig = makeRig();
    rig->signIn(account->userId(), repository);

    // After the first frame and on the first sign-in event: two runs at once.
    rig->scheduler->rescheduleAll();
    rig->scheduler->rescheduleAll();
    // The third run is awaited to the end. After all three runs, exactly one id is scheduled and
    // the notification shows once, 1500 ms later still a single entry.
    QCOMPARE(runTask(rig->scheduler->rescheduleAllAsync()), std::string());
    QCOMPARE(rig->service->scheduledIds().size(), std::size_t(1));
    QVERIFY(waitFor([this] { return !m_server.notified.empty(); }, 10s));
    QTest::qWait(1500);
    QCOMPARE(m_server.notified.size(), std::size_t(1));
    QCOMPARE(m_server.notified.front().summary, u"overlapping"_s);
}

void TstReminderNotificationsE2e::rescheduleDropsRemindersClearedElsewhere() {
    const auto account = TestAccount::create(m_backend, u"elsewhere"_s);
    nlohmann::ordered_json kept = cardRow(0, "kept");
    // Both reminders are an hour ahead, so neither fires during the test. Only the scheduled ids
    // are compared.
    kept["remind_at"] = localText(DateTime::nowLocal().plus(1h));
    nlohmann::ordered_json cleared = cardRow(1, "cleared");
    cleared["remind_at"] = localText(DateTime::nowLocal().plus(1h));
    const std::vector<std::string> ids = account->insertCards(nlohmann::ordered_json::array({kept, cleared}));
    const CardRepository repository(account->client());
    const auto rig = makeRig();
    rig->signIn(account->userId(), repository);
    QCOMPARE(runTask(rig->scheduler->rescheduleAllAsync()), std::string());
    QCOMPARE(rig->service->scheduledIds().size(), std::size_t(2));

    // Another device clears one.
    QCOMPARE(runTask(repository.updateRemindAt(ids[1], std::nullopt)), std::string());
    QCOMPARE(runTask(rig->scheduler->rescheduleAllAsync()), std::string());
    // Only the kept card's notification id is left. notificationIdFor maps a card id to the int id
    // the service schedules under.
    QCOMPARE(rig->service->scheduledIds(), std::vector<int>{notificationIdFor(qid(ids[0]))});
}

void TstReminderNotificationsE2e::missedReminderIsShownOnceAtTheNextStart() {
    const auto account = TestAccount::create(m_backend, u"missed"_s);
    nlohmann::ordered_json missed = cardRow(0, "missed while closed");
    // The mark set below is one hour back. This reminder, 10 min back, falls after the mark and
    // counts as missed. The one 3 h back falls before it and is treated as already delivered.
    missed["remind_at"] = localText(DateTime::nowLocal().plus(-10min));
    nlohmann::ordered_json older = cardRow(1, "before the last run");
    older["remind_at"] = localText(DateTime::nowLocal().plus(-3h));
    account->insertCards(nlohmann::ordered_json::array({missed, older}));
    const CardRepository repository(account->client());

    auto rig = makeRig();
    // The last run ended an hour ago.
    rig->preferences->setString(ReminderScheduler::deliveredUntilKey(account->userId()),
                                QString::fromStdString(localText(DateTime::nowLocal().plus(-1h))));
    rig->signIn(account->userId(), repository);
    QCOMPARE(runTask(rig->scheduler->rescheduleAllAsync()), std::string());
    QVERIFY(waitFor([this] { return !m_server.notified.empty(); }, 5s));
    // The missed reminder is shown at once rather than scheduled, so nothing is left in
    // scheduledIds.
    QCOMPARE(rig->service->scheduledIds().size(), std::size_t(0));
    // A second reschedule in the same run must not show it again, so delivered-until has moved
    // past it.
    QCOMPARE(runTask(rig->scheduler->rescheduleAllAsync()), std::string());
    QTest::qWait(300);
    QCOMPARE(m_server.notified.size(), std::size_t(1));
    QCOMPARE(m_server.notified.front().summary, u"missed while closed"_s);

    // The next start, with the same preferences.
    const QString file = rig->preferencesFile;
    // The first rig is destroyed before the second one opens the same file, as between two runs of
    // the application.
    rig.reset();
    Rig next(file);
    next.signIn(account->userId(), repository);
    QCOMPARE(runTask(next.scheduler->rescheduleAllAsync()), std::string());
    QTest::qWait(300);
    // Still one notification: the mark stored by the first run keeps the missed reminder from
    // showing a second time.
    QCOMPARE(m_server.notified.size(), std::size_t(1));
}

void TstReminderNotificationsE2e::firstStartShowsNothingMissed() {
    const auto account = TestAccount::create(m_backend, u"first-start"_s);
    nlohmann::ordered_json past = cardRow(0, "long past");
    past["remind_at"] = localText(DateTime::nowLocal().plus(-10min));
    account->insertCards(nlohmann::ordered_json::array({past}));
    const CardRepository repository(account->client());
    const auto rig = makeRig();
    rig->signIn(account->userId(), repository);
    QCOMPARE(runTask(rig->scheduler->rescheduleAllAsync()), std::string());
    QTest::qWait(300);
    QVERIFY(m_server.notified.empty());
    // With no stored mark, the past reminder is not shown. A mark is written all the same, so the
    // next start has a point to count missed reminders from.
    QVERIFY(rig->preferences->contains(ReminderScheduler::deliveredUntilKey(account->userId())));
}

// Reminders may lie years ahead; a timer must neither fire early nor overflow.
void TstReminderNotificationsE2e::distantReminderWaitsWithoutOverflow() {
    const auto rig = makeRig();
    // 1825 days is about 1.58e11 ms. Even the 30-day one, 2 592 000 000 ms, is above the 2 147 483
    // 647 a signed 32-bit millisecond interval can hold.
    const DateTime far = DateTime::nowLocal().plus(std::chrono::hours(24 * 1825));
    QCoro::waitFor(rig->service->schedule(u"far"_s, u"far"_s, QString(), far));
    QCoro::waitFor(
        rig->service->schedule(u"month"_s, u"month"_s, QString(), DateTime::nowLocal().plus(24h * 30)));
    QTest::qWait(300);
    QVERIFY(m_server.notified.empty());
    QCOMPARE(rig->service->scheduledIds().size(), std::size_t(2));
}

// A platform that refuses is logged; the card keeps its stored reminder and the list its data.
void TstReminderNotificationsE2e::refusingPlatformKeepsTheList() {
    const auto fixture = CardListFixture::create(m_backend, u"refuse"_s, 1);
    auto platform = std::make_unique<FakeNotificationPlatform>();
    // Both scheduling and cancelling fail, to check the list's behaviour on each path.
    platform->failSchedule = true;
    platform->failCancel = true;
    Rig rig(m_dir.filePath(u"refusing.ini"_s), std::move(platform));
    rig.signIn(fixture->account->userId(), fixture->data->cardRepository());
    rig.attach(fixture->list());
    QCOMPARE(runTask(fixture->list().loadCardsAsync()), std::string());
    const QString card = qid(fixture->model().cards().front().id);
    // A fixed local time far ahead, so it cannot pass while the test runs.
    const DateTime time = DateTime::local(CivilTime{2031, 5, 6, 9, 0, 0, 0});
    // This must be set before the call. QTest fails the test if the expected message never comes,
    // so it also proves the failure was logged.
    QTest::ignoreMessage(QtDebugMsg, "NotificationService.schedule failed: schedule refused");
    QCOMPARE(runTask(fixture->list().setReminderAsync(card, time)), std::string());
    QCOMPARE(fixture->list().status(), CardListNotifier::Ready);
    // The stored reminder survives even though the platform refused it.
    QCOMPARE(fixture->model().cards().front().remindAt, std::optional<DateTime>(time));
    const auto upcoming = runToEnd(fixture->data->cardRepository().fetchUpcomingReminders());
    QCOMPARE(upcoming.value->size(), std::size_t(1));
    QTest::ignoreMessage(QtDebugMsg, "NotificationService.cancel failed: cancel refused");
    QCOMPARE(runTask(fixture->list().setReminderAsync(card, std::nullopt)), std::string());
    QCOMPARE(fixture->list().status(), CardListNotifier::Ready);
}

// Titles and links are the user's: a server that reads markup gets them escaped.
void TstReminderNotificationsE2e::textsAreNotMarkup() {
    const auto rig = makeRig();
    QTest::qWait(200); // the capabilities answer
    // The title and body hold the characters markup would read as tags or entities.
    QCoro::waitFor(rig->service->schedule(u"markup"_s, u"<b>title</b>"_s, u"https://a.test/?a=1&b=<2>"_s,
                                          DateTime::nowLocal().plus(100ms)));
    QVERIFY(waitFor([this] { return !m_server.notified.empty(); }, 5s));
    QCOMPARE(m_server.notified.front().summary, u"<b>title</b>"_s);
    // The summary stays literal, but the body is escaped, because the server advertises
    // body-markup: & becomes &amp;, < becomes &lt;, > becomes &gt;.
    QCOMPARE(m_server.notified.front().body, u"https://a.test/?a=1&amp;b=&lt;2&gt;"_s);
}

// No GUI is needed. The core event loop is enough for the D-Bus traffic and the timers.
QTEST_GUILESS_MAIN(TstReminderNotificationsE2e)
#include "tst_reminder_notifications_e2e.moc"
