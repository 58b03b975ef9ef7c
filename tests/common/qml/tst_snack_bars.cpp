// Snack-bar rules: plain ones time out, ones with an action wait for the user or for code; the
// bottom bar they keep clear of is the one shown now.

#include "common/qml/snack_bar_controller.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

using tavrin::SnackBarController;
using Reason = SnackBarController::CloseReason;

Q_DECLARE_METATYPE(Reason)

class TstSnackBars : public QObject {
    Q_OBJECT

private slots:
    void plainOneTimesOut();
    void oneWithActionStaysUntilUsed();
    void oneWithActionCanBeDismissedOrClosed();
    void newOneReplacesAndStaleCloseIsIgnored();
    void bottomBarIsTheOneShownNow();
};

void TstSnackBars::plainOneTimesOut() {
    SnackBarController bars(nullptr);
    QSignalSpy closed(&bars, &SnackBarController::closed);
    const int id = bars.show(QStringLiteral("Сохранено"), 50);
    QVERIFY(bars.visible());
    QCOMPARE(bars.text(), QStringLiteral("Сохранено"));
    QVERIFY(closed.wait(1000));
    QCOMPARE(closed.at(0).at(0).toInt(), id);
    QCOMPARE(closed.at(0).at(1).value<Reason>(), Reason::Timeout);
    QVERIFY(!bars.visible());
}

void TstSnackBars::oneWithActionStaysUntilUsed() {
    SnackBarController bars(nullptr);
    int undone = 0;
    bars.show(
        QStringLiteral("Перемещено в корзину"), QStringLiteral("Отменить"), [&undone] { ++undone; }, 20);
    QTest::qWait(100);
    QVERIFY(bars.visible()); // its duration passed, the action still waits
    bars.triggerAction();
    QCOMPARE(undone, 1);
    QVERIFY(!bars.visible());
    bars.triggerAction(); // nothing shown: nothing runs
    QCOMPARE(undone, 1);
}

void TstSnackBars::oneWithActionCanBeDismissedOrClosed() {
    SnackBarController bars(nullptr);
    int ran = 0;
    QSignalSpy closed(&bars, &SnackBarController::closed);
    bars.show(QStringLiteral("a"), QStringLiteral("Обновить"), [&ran] { ++ran; });
    bars.dismiss();
    QCOMPARE(closed.last().at(1).value<Reason>(), Reason::Dismissed);
    const int id = bars.show(QStringLiteral("b"), QStringLiteral("Отменить"), [&ran] { ++ran; });
    bars.close(id);
    QCOMPARE(closed.last().at(1).value<Reason>(), Reason::Closed);
    QCOMPARE(ran, 0);
    QVERIFY(!bars.visible());
}

void TstSnackBars::newOneReplacesAndStaleCloseIsIgnored() {
    SnackBarController bars(nullptr);
    QSignalSpy closed(&bars, &SnackBarController::closed);
    const int first = bars.show(QStringLiteral("first"), QStringLiteral("Отменить"), [] {});
    const int second = bars.show(QStringLiteral("second"));
    QCOMPARE(closed.count(), 1);
    QCOMPARE(closed.last().at(0).toInt(), first);
    QCOMPARE(closed.last().at(1).value<Reason>(), Reason::Replaced);
    bars.close(first); // the undo timer of the first one fires late: the second stays
    QVERIFY(bars.visible());
    QCOMPARE(bars.currentId(), second);
    QCOMPARE(bars.actionText(), QString());
}

void TstSnackBars::bottomBarIsTheOneShownNow() {
    SnackBarController bars(nullptr);
    QSignalSpy changed(&bars, &SnackBarController::bottomBarChanged);
    QObject first;
    auto second = std::make_unique<QObject>();
    bars.setBottomBarShown(&first, true);
    QCOMPARE(bars.bottomBar(), &first);
    bars.setBottomBarShown(&first, true);
    QCOMPARE(changed.size(), 1);
    // The page now shown brings its own bar; the one left behind hiding late clears nothing.
    bars.setBottomBarShown(second.get(), true);
    bars.setBottomBarShown(&first, false);
    QCOMPARE(bars.bottomBar(), second.get());
    // A bar that goes away without saying so is not held on to.
    second.reset();
    QCOMPARE(bars.bottomBar(), nullptr);
    QCOMPARE(changed.size(), 3);
    bars.setBottomBarShown(&first, true);
    bars.setBottomBarShown(&first, false);
    QCOMPARE(bars.bottomBar(), nullptr);
    bars.setBottomBarShown(nullptr, true);
    QCOMPARE(bars.bottomBar(), nullptr);

    // The navigation bar stays shown under a page's selection bar: when the selection bar goes,
    // the snack bar keeps clear of the navigation bar again.
    QObject navigation;
    QObject selection;
    bars.setBottomBarShown(&navigation, true);
    bars.setBottomBarShown(&selection, true);
    QCOMPARE(bars.bottomBar(), &selection);
    bars.setBottomBarShown(&selection, false);
    QCOMPARE(bars.bottomBar(), &navigation);
    bars.setBottomBarShown(&selection, true);
    bars.setBottomBarShown(&navigation, true); // shown again: on top
    QCOMPARE(bars.bottomBar(), &navigation);
    bars.setBottomBarShown(&navigation, false);
    QCOMPARE(bars.bottomBar(), &selection);
}

QTEST_MAIN(TstSnackBars)
#include "tst_snack_bars.moc"
