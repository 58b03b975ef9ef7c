/*
 * Holds one progress state and a weak link to the snack bars for subclasses.
 */
#include "common/qml/progress_run.h"

#include "common/qml/snack_bar_controller.h"

namespace tavrin {

ProgressRun::ProgressRun(SnackBarController *snackBars, QObject *parent)
    : QObject(parent)
    , m_snackBars(snackBars) {}

void ProgressRun::setProgress(bool running, int done, int total) {
    // A call with unchanged values is a no-op, and a single signal covers all three properties.
    if (running == m_running && done == m_done && total == m_total) {
        return;
    }
    m_running = running;
    m_done = done;
    m_total = total;
    emit progressChanged();
}

void ProgressRun::say(const QString &text) {
    // The QPointer reads null once the controller is gone, and the text is then dropped.
    if (m_snackBars) {
        m_snackBars->show(text);
    }
}

} // namespace tavrin
