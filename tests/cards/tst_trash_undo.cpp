// The undo snack bar after moving a card to the trash.

#include "cards/core/trash_undo.h"
#include "common/qml/snack_bar_controller.h"

#include <QSignalSpy>
#include <QTest>

using namespace tavrin;

class TstTrashUndo : public QObject {
    Q_OBJECT

private slots:
    void showsUndo();
    void closesItselfDespiteTheAction();
    void leavesALaterSnackBarAlone();
};

// The returned id is the one the controller shows. Triggering the action runs the callback once
// and hides the bar.
void TstTrashUndo::showsUndo() {
    SnackBarController snackBars(nullptr);
    int undone = 0;
    const int id = showTrashUndoSnackBar(snackBars, [&undone] { ++undone; });
    QCOMPARE(snackBars.currentId(), id);
    QCOMPARE(snackBars.text(), QStringLiteral("Карточка перемещена в корзину"));
    QCOMPARE(snackBars.actionText(), QStringLiteral("Отменить"));
    snackBars.triggerAction();
    QCOMPARE(undone, 1);
    QVERIFY(!snackBars.visible());
}

// With a 50 ms lifetime the bar closes by itself with reason Closed, and the callback never runs.
void TstTrashUndo::closesItselfDespiteTheAction() {
    SnackBarController snackBars(nullptr);
    QSignalSpy closed(&snackBars, &SnackBarController::closed);
    int undone = 0;
    const int id = showTrashUndoSnackBar(
        snackBars, [&undone] { ++undone; }, 50);
    QVERIFY(closed.wait(2000));
    QCOMPARE(closed.first().at(0).toInt(), id);
    QCOMPARE(closed.first().at(1).value<SnackBarController::CloseReason>(),
             SnackBarController::CloseReason::Closed);
    QCOMPARE(undone, 0);
    QVERIFY(!snackBars.visible());
}

void TstTrashUndo::leavesALaterSnackBarAlone() {
    SnackBarController snackBars(nullptr);
    // The undo bar gets 50 ms before another bar replaces it.
    showTrashUndoSnackBar(
        snackBars, [] {}, 50);
    const int later = snackBars.show(
        QStringLiteral("Другое"), QStringLiteral("Да"), [] {}, 50);
    // Four times the old bar's lifetime, so its timer has surely fired.
    QTest::qWait(200);
    // An action snack bar stays until used or closed: the old timer must not close the new one.
    QCOMPARE(snackBars.currentId(), later);
}

QTEST_GUILESS_MAIN(TstTrashUndo)
#include "tst_trash_undo.moc"
