#pragma once

// The snack bars of the window: one at a time, floating. One without an action disappears after
// its duration (4 s unless told otherwise); one with an action stays until the action is used or
// the user dismisses it, whatever its duration, unless code closes it. A new snack bar replaces
// the one shown.

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <vector>

class QQmlEngine;

namespace tavrin {

class SnackBarController : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(SnackBars)
    QML_SINGLETON
    Q_PROPERTY(bool visible READ visible NOTIFY currentChanged)
    Q_PROPERTY(QString text READ text NOTIFY currentChanged)
    Q_PROPERTY(QString actionText READ actionText NOTIFY currentChanged)
    Q_PROPERTY(int currentId READ currentId NOTIFY currentChanged)
    // The snack bar stands for work under way: it shows a small progress indicator.
    Q_PROPERTY(bool progress READ progress NOTIFY currentChanged)
    // A bar along the bottom of the window that is shown now (the selection bar): the snack bar
    // floats above it instead of covering its actions. Null when none is.
    Q_PROPERTY(QObject *bottomBar READ bottomBar NOTIFY bottomBarChanged)

public:
    static constexpr int defaultDurationMs = 4000;

    enum class CloseReason { Timeout, Dismissed, Action, Replaced, Closed };
    Q_ENUM(CloseReason)

    // No default: QML must take the scope's instance through create(), not make its own.
    explicit SnackBarController(QObject *parent);
    static SnackBarController *create(QQmlEngine *, QJSEngine *);

    bool visible() const noexcept { return m_current.id != 0; }
    QString text() const { return m_current.text; }
    QString actionText() const { return m_current.actionText; }
    int currentId() const noexcept { return m_current.id; }
    bool progress() const noexcept { return m_current.progress; }

    // Shows a snack bar and returns its id (for close()).
    Q_INVOKABLE int show(const QString &text, int durationMs = defaultDurationMs);
    int show(const QString &text, const QString &actionText, std::function<void()> onAction,
             int durationMs = defaultDurationMs);
    // Work under way: the text beside a progress indicator, until replaced, closed or timed out.
    int showProgress(const QString &text, int durationMs);
    Q_INVOKABLE int showWithAction(const QString &text, const QString &actionText, const QJSValue &onAction,
                                   int durationMs = defaultDurationMs);

    // Closes the snack bar with this id from code; an id no longer shown changes nothing.
    Q_INVOKABLE void close(int id);
    // The user swiped or clicked the snack bar away.
    Q_INVOKABLE void dismiss();
    // The user pressed the action: it runs once and the snack bar closes.
    Q_INVOKABLE void triggerAction();

    // The bar along the bottom the snack bar keeps clear of: the one shown last of those shown
    // now (a page's selection bar above the navigation bar, then the navigation bar again).
    QObject *bottomBar() const;
    // A bottom bar was shown or hidden (or is going away). Hiding a bar below the one on top
    // leaves the top one, so a page leaving late cannot clear the bar of the page now shown.
    Q_INVOKABLE void setBottomBarShown(QObject *bar, bool shown);

signals:
    void currentChanged();
    void closed(int id, tavrin::SnackBarController::CloseReason reason);
    void bottomBarChanged();

private:
    struct Entry {
        int id = 0;
        QString text;
        QString actionText;
        std::function<void()> onAction;
        bool progress = false;
    };

    int present(Entry entry, int durationMs);
    void finish(CloseReason reason);
    void forgetGoneBottomBars();

    Entry m_current;
    // Shown bottom bars, the last shown last; a bar destroyed unannounced reads as null.
    std::vector<QPointer<QObject>> m_bottomBars;
    int m_lastId = 0;
    QTimer m_timer;
};

} // namespace tavrin
