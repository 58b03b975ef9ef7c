// The notification service over a recording platform: the start-up hand-over of a tapped
// notification, the guards around the platform, and what schedule does with past and future
// times. The D-Bus side is tested against a notification server of the test's own
// (tests/organisation/reminders).

#include "fake_notification_platform.h"
#include "platform/preferences.h"
#include "services/notification_service/notification_id.h"
#include "services/notification_service/notification_service.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>

// Registers std::optional<QString> as a meta type so that QTest data columns and QFETCH can carry
// it.
Q_DECLARE_METATYPE(std::optional<QString>)

using namespace tavrin;
using namespace tavrin::test;
using namespace Qt::StringLiterals;

namespace {

// Every Setup uses this fixed clock, and schedule times in the tests are offsets from it, so past
// and future are judged against this instant and not the wall clock.
const DateTime kNow = DateTime::utc(CivilTime{2030, 6, 1, 12, 0, 0, 0});

// Builds one service per test over a fresh temporary preferences file and a fake platform. init is
// kept separate so a test can arrange the fake and the preferences before the service starts.
struct Setup {
    QTemporaryDir dir;
    // It has to be declared after dir so the directory exists when the file path is taken. Reverse
    // destruction order then removes the preferences before the directory, and the service before
    // the preferences it refers to.
    std::unique_ptr<Preferences> preferences = std::make_unique<Preferences>(dir.filePath(u"p.ini"_s));
    // This pointer does not own the fake, because ownership moves into the service, so it stays
    // valid only while service lives.
    FakeNotificationPlatform *platform = nullptr;
    std::unique_ptr<NotificationService> service;
    QStringList taps;

    Setup() {
        auto owned = std::make_unique<FakeNotificationPlatform>();
        platform = owned.get();
        NotificationService::Options options;
        options.now = [] { return kNow; };
        service = std::make_unique<NotificationService>(*preferences, std::move(owned), options);
        // Collects every dispatched payload in order. The lambda captures this, so the Setup has
        // to stay where it was built.
        service->setTapHandler([this](const QString &payload) { taps << payload; });
    }
    // Blocks until the init coroutine has finished.
    void init() { QCoro::waitFor(service->init()); }
};

} // namespace

class TstNotificationService : public QObject {
    Q_OBJECT

private slots:
    void notificationIds_data();
    void notificationIds();
    void startUpTap_data();
    void startUpTap();
    void initRunsOnce();
    void failedInitLeavesTheServiceOff();
    void nothingHappensBeforeInit();
    void scheduleReplacesByCard();
    void pastTimeOnlyWithdraws();
    void localWallTimeBecomesItsInstant();
    void platformFailuresStayInside();
    void foregroundTapsReachTheHandler();
    void backgroundTapIsKeptForTheNextStart();
};

void TstNotificationService::notificationIds_data() {
    QTest::addColumn<QString>("cardId");
    QTest::addColumn<int>("expected");
    // Computed by a separate transcription of the one-at-a-time hash over UTF-16 code units.
    QTest::addRow("empty id") << QString() << 1;
    QTest::addRow("one letter") << u"a"_s << 170824770;
    QTest::addRow("three letters") << u"abc"_s << 756227931;
    QTest::addRow("uuid") << u"0b9f2c1e-5d7a-4c3e-9f1a-2b3c4d5e6f70"_s << 441766032;
    QTest::addRow("cyrillic") << u"Привет"_s << 994674836;
    QTest::addRow("surrogate pair") << u"😀"_s << 472421242;
}

void TstNotificationService::notificationIds() {
    QFETCH(QString, cardId);
    QFETCH(int, expected);
    QCOMPARE(notificationIdFor(cardId), expected);
    // Besides the exact values, each id must be positive and below 2^30, which is 1073741824.
    QVERIFY(expected > 0 && expected < (1 << 30));
}

void TstNotificationService::startUpTap_data() {
    QTest::addColumn<std::optional<QString>>("launch");
    QTest::addColumn<std::optional<QString>>("stash");
    QTest::addColumn<QStringList>("dispatched");
    // launch is the tap the fake platform reports for the start, stash is a payload saved earlier
    // under the pending-tap key, and dispatched is what the tap handler has to receive.
    QTest::addRow("nothing") << std::optional<QString>() << std::optional<QString>() << QStringList{};
    QTest::addRow("launch only") << std::optional<QString>(u"card-1"_s) << std::optional<QString>()
                                 << QStringList{u"card-1"_s};
    QTest::addRow("stash only") << std::optional<QString>() << std::optional<QString>(u"card-2"_s)
                                << QStringList{u"card-2"_s};
    QTest::addRow("launch wins over stash")
        << std::optional<QString>(u"card-1"_s) << std::optional<QString>(u"card-2"_s)
        << QStringList{u"card-1"_s};
    // An empty payload, whether from the launch or from the stash, is present but dispatches
    // nothing.
    QTest::addRow("empty launch payload")
        << std::optional<QString>(QString()) << std::optional<QString>() << QStringList{};
    QTest::addRow("empty stash") << std::optional<QString>() << std::optional<QString>(QString())
                                 << QStringList{};
}

void TstNotificationService::startUpTap() {
    QFETCH(std::optional<QString>, launch);
    QFETCH(std::optional<QString>, stash);
    QFETCH(QStringList, dispatched);
    Setup setup;
    setup.platform->launch = launch;
    // The key is written only for rows that have a stash, so rows without one start with no key at
    // all.
    if (stash) {
        setup.preferences->setString(QString::fromLatin1(kPendingBackgroundTapKey), *stash);
    }
    setup.init();
    // A microtask: nothing before the event loop runs again.
    QVERIFY(setup.taps.isEmpty());
    // One pass of the event loop delivers the deferred tap.
    QCoreApplication::processEvents();
    QCOMPARE(setup.taps, dispatched);
    // In every row the stored key is gone after init, even when the launch payload won over it.
    QVERIFY(!setup.preferences->contains(QString::fromLatin1(kPendingBackgroundTapKey)));
}

void TstNotificationService::initRunsOnce() {
    Setup setup;
    setup.platform->launch = u"card-1"_s;
    setup.init();
    // A second init must neither initialize the platform again nor dispatch the launch tap twice.
    setup.init();
    QCoreApplication::processEvents();
    QCOMPARE(setup.platform->initializations, 1);
    QCOMPARE(setup.taps, QStringList{u"card-1"_s});
    // The settings handed to the platform carry the application name.
    QCOMPARE(setup.platform->lastSettings.applicationName, u"Tavrin"_s);
}

void TstNotificationService::failedInitLeavesTheServiceOff() {
    Setup setup;
    setup.platform->failInitialize = true;
    setup.preferences->setString(QString::fromLatin1(kPendingBackgroundTapKey), u"card-2"_s);
    // ignoreMessage fails the test if this exact debug line is never emitted, so the failure has
    // to be logged rather than thrown.
    QTest::ignoreMessage(QtDebugMsg, "NotificationService.init failed: no notification service");
    setup.init();
    QCoreApplication::processEvents();
    QVERIFY(!setup.service->isReady());
    // After a failed init the stored card-2 is not dispatched, and a later schedule makes no
    // platform call.
    QVERIFY(setup.taps.isEmpty());
    QCoro::waitFor(setup.service->schedule(u"card"_s, u"t"_s, u"b"_s, kNow.plus(std::chrono::hours(1))));
    QVERIFY(setup.platform->calls.isEmpty());
}

void TstNotificationService::nothingHappensBeforeInit() {
    Setup setup;
    QCoro::waitFor(setup.service->schedule(u"card"_s, u"t"_s, u"b"_s, kNow.plus(std::chrono::hours(1))));
    QCoro::waitFor(setup.service->cancel(u"card"_s));
    // Calls that are awaited and calls that are not all stay away from the platform before init.
    setup.service->cancelAll();
    setup.service->showNow(u"card"_s, u"t"_s, u"b"_s);
    QVERIFY(setup.platform->calls.isEmpty());
}

void TstNotificationService::scheduleReplacesByCard() {
    Setup setup;
    setup.init();
    const DateTime first = kNow.plus(std::chrono::hours(1));
    const DateTime second = kNow.plus(std::chrono::hours(2));
    // Both calls use the same card and therefore the same notification id, so the second call
    // replaces the first.
    QCoro::waitFor(setup.service->schedule(u"card"_s, u"title"_s, u"https://a.example/"_s, first));
    QCoro::waitFor(setup.service->schedule(u"card"_s, u"title 2"_s, u"https://a.example/"_s, second));
    // Exactly one entry is left, keyed by notificationIdFor("card"). It holds the second call's
    // title and time, and its payload is the card id.
    QCOMPARE(setup.platform->scheduled.size(), std::size_t(1));
    const auto &entry = setup.platform->scheduled.at(notificationIdFor(u"card"_s));
    QCOMPARE(entry.title, u"title 2"_s);
    QCOMPARE(entry.body, u"https://a.example/"_s);
    QCOMPARE(entry.payload, u"card"_s);
    QCOMPARE(entry.utc, second.toQDateTime());
    // Replacing is one platform call each time: nothing in between for another run to interleave with.
    QCOMPARE(setup.platform->calls, (QStringList{u"schedule %1"_s.arg(notificationIdFor(u"card"_s)),
                                                 u"schedule %1"_s.arg(notificationIdFor(u"card"_s))}));
}

void TstNotificationService::pastTimeOnlyWithdraws() {
    Setup setup;
    setup.init();
    QCoro::waitFor(setup.service->schedule(u"card"_s, u"t"_s, u"b"_s, kNow.plus(std::chrono::hours(1))));
    // One minute before kNow: the entry one hour ahead is withdrawn, nothing new is scheduled, and
    // the last platform call is a cancel.
    QCoro::waitFor(setup.service->schedule(u"card"_s, u"t"_s, u"b"_s, kNow.plus(-std::chrono::minutes(1))));
    QVERIFY(setup.platform->scheduled.empty());
    QCOMPARE(setup.platform->calls.last(), u"cancel %1"_s.arg(notificationIdFor(u"card"_s)));
}

void TstNotificationService::localWallTimeBecomesItsInstant() {
    Setup setup;
    setup.init();
    // Converting kNow to local time and adding three hours names an instant. The platform must
    // receive it in UTC with the same milliseconds since the epoch.
    const DateTime local = kNow.toLocal().plus(std::chrono::hours(3));
    QCoro::waitFor(setup.service->schedule(u"card"_s, u"t"_s, u"b"_s, local));
    const QDateTime utc = setup.platform->scheduled.at(notificationIdFor(u"card"_s)).utc;
    QCOMPARE(utc.timeSpec(), Qt::UTC);
    QCOMPARE(utc.toMSecsSinceEpoch(), local.millisecondsSinceEpoch());
}

// A platform that refuses must not turn the card list into its error view: everything is logged.
void TstNotificationService::platformFailuresStayInside() {
    Setup setup;
    setup.init();
    // Both failures are switched on after init, so init itself succeeds.
    setup.platform->failSchedule = true;
    setup.platform->failCancel = true;
    QTest::ignoreMessage(QtDebugMsg, "NotificationService.schedule failed: schedule refused");
    QCoro::waitFor(setup.service->schedule(u"card"_s, u"t"_s, u"b"_s, kNow.plus(std::chrono::hours(1))));
    QTest::ignoreMessage(QtDebugMsg, "NotificationService.cancel failed: cancel refused");
    // A time in the past goes through cancel, so its failure logs the cancel message and not the
    // schedule one.
    QCoro::waitFor(setup.service->schedule(u"card"_s, u"t"_s, u"b"_s, kNow.plus(-std::chrono::hours(1))));
    QTest::ignoreMessage(QtDebugMsg, "NotificationService.cancel failed: cancel refused");
    QCoro::waitFor(setup.service->cancel(u"card"_s));
}

void TstNotificationService::foregroundTapsReachTheHandler() {
    Setup setup;
    setup.init();
    setup.platform->tap(u"card-9"_s);
    // A tap with an empty payload is dropped.
    setup.platform->tap(QString());
    QCOMPARE(setup.taps, QStringList{u"card-9"_s});
}

void TstNotificationService::backgroundTapIsKeptForTheNextStart() {
    Setup setup;
    // An empty payload leaves the preferences untouched.
    notificationBackgroundTapHandler(*setup.preferences, QString());
    QVERIFY(!setup.preferences->contains(QString::fromLatin1(kPendingBackgroundTapKey)));
    // Before any init, the payload only lands in preferences, and the init that follows dispatches
    // it.
    notificationBackgroundTapHandler(*setup.preferences, u"card-3"_s);
    setup.init();
    QCoreApplication::processEvents();
    QCOMPARE(setup.taps, QStringList{u"card-3"_s});
    // The next start finds nothing.
    const Preferences reread(setup.preferences->filePath());
    QVERIFY(!reread.contains(QString::fromLatin1(kPendingBackgroundTapKey)));
}

QTEST_GUILESS_MAIN(TstNotificationService)
#include "tst_notification_service.moc"
