// A tapped notification brings the window to the user: a minimised window is restored and shown.

#include "app/window_front.h"

#include <QQuickWindow>
#include <QTest>

class TstWindowFront : public QObject {
    Q_OBJECT

private slots:
    void minimisedWindowComesBack_data();
    void minimisedWindowComesBack();
};

// Each row gives a window state before the call and the state expected after it. A minimised
// window returns to no state, and a normal one stays normal.
void TstWindowFront::minimisedWindowComesBack_data() {
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::addRow("minimised") << int(Qt::WindowMinimized) << int(Qt::WindowNoState);
    QTest::addRow("hidden behind others") << int(Qt::WindowNoState) << int(Qt::WindowNoState);
}

void TstWindowFront::minimisedWindowComesBack() {
    QFETCH(int, before);
    QFETCH(int, after);
    QQuickWindow window;
    window.resize(300, 200);
    window.setWindowStates(Qt::WindowStates(before));
    window.show();
    // Called without a window argument; the test expects it to act on the one window shown here.
    tavrin::bringMainWindowToFront();
    // The state is read right after the call, so the restore has to happen synchronously.
    QCOMPARE(int(window.windowStates()), after);
    QVERIFY(window.isVisible());
}

QTEST_MAIN(TstWindowFront)
#include "tst_window_front.moc"
