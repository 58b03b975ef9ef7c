#pragma once

// A long run over many cards that a dialog or page follows (running, done of total) and that
// reports its end in a snack bar. The run itself is the subclass's.

#include "common/qml/snack_bar_controller.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace tavrin {

class ProgressRun : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool running READ running NOTIFY progressChanged)
    Q_PROPERTY(int done READ done NOTIFY progressChanged)
    Q_PROPERTY(int total READ total NOTIFY progressChanged)

public:
    bool running() const noexcept { return m_running; }
    int done() const noexcept { return m_done; }
    int total() const noexcept { return m_total; }

signals:
    void progressChanged();

protected:
    explicit ProgressRun(SnackBarController *snackBars, QObject *parent = nullptr);

    void setProgress(bool running, int done, int total);
    // Shows text in the snack bar, when the application still has one.
    void say(const QString &text);
    SnackBarController *snackBars() const { return m_snackBars; }

private:
    QPointer<SnackBarController> m_snackBars;
    bool m_running = false;
    int m_done = 0;
    int m_total = 0;
};

} // namespace tavrin
