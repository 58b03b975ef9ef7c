#pragma once

// The link check of the broken-links page as one run for the whole application: the page starts
// it and shows its progress, and a page left and opened again during a run shows that run rather
// than starting a second one. It also keeps the check mode the list is shown in, for as long as
// the application runs.

#include "common/qml/progress_run.h"
#include "organisation/core/link_check/link_checker.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tavrin {

class CardRepository;
class SnackBarController;

class LinkCheckRun : public ProgressRun {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("kept by the application")
    // A run has found cards to check since the application started.
    Q_PROPERTY(bool hasRun READ hasRun NOTIFY progressChanged)
    Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY modeChanged)

public:
    LinkCheckRun(const CardRepository &repository, SnackBarController *snackBars,
                 LinkCheckSettings settings = {}, QObject *parent = nullptr);

    bool hasRun() const noexcept { return m_hasRun; }
    QString mode() const { return m_mode; }
    // "standard", "strict" or "basic"; anything else is ignored.
    void setMode(const QString &mode);

    // Starts a run unless one is going on.
    Q_INVOKABLE void start();
    // The same, awaitable; ends when the run has ended (at once when one was going on already).
    QCoro::Task<> startAsync();

    // Where the pages read the broken cards and the duplicate groups.
    const CardRepository &repository() const noexcept { return m_repository; }

    // The final message of a run.
    static QString summary(const LinkCheckOutcome &outcome);

signals:
    void modeChanged();
    // A run ended (well or not); the statuses it stored are in the backend.
    void finished();

private:
    const CardRepository &m_repository;
    LinkCheckSettings m_settings;
    bool m_hasRun = false;
    QString m_mode = QStringLiteral("standard");
};

} // namespace tavrin
