#pragma once

// The refresh of missing previews over all of the user's own cards (the settings action, and
// after a bookmark import), one run at a time for the whole application, with its progress for
// the dialog; and the card page's "Обновить" of one card.

#include "cards/core/preview/preview_refresh.h"
#include "common/qml/progress_run.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QNetworkAccessManager;
class QQmlEngine;
class QJSEngine;

namespace tavrin {

class CardListNotifier;
class SectionCountsProvider;
class SnackBarController;

class PreviewRefreshRun : public ProgressRun {
    Q_OBJECT
    QML_NAMED_ELEMENT(PreviewRefresh)
    QML_SINGLETON

public:
    struct Parts {
        const CardRepository &repository;
        CardListNotifier *cardList = nullptr;
        SectionCountsProvider *counts = nullptr;
        SnackBarController *snackBars = nullptr;
        // How a page is read; empty: the page fetcher with its own client per page.
        PageFetch fetch;
    };

    explicit PreviewRefreshRun(Parts parts, QObject *parent = nullptr);
    // The application scope's instance, for QML.
    static PreviewRefreshRun *create(QQmlEngine *, QJSEngine *);

    // Starts a run unless one is going on (then shows that run's progress).
    Q_INVOKABLE void start();
    QCoro::Task<> startAsync();
    // "Отмена": the batch in flight finishes, no further one starts.
    Q_INVOKABLE void cancel() { m_cancelled = true; }

    // Whether "Обновить" is offered for a card with that address: web pages only.
    Q_INVOKABLE bool canRefresh(const QString &url) const;
    // The card page's "Обновить" for the card with that id.
    Q_INVOKABLE void refreshCard(const QString &id);
    QCoro::Task<> refreshCardAsync(QString id);

signals:
    // A run with cards to refresh began, or a start was asked during one: the dialog shows.
    void runStarted();
    void runFinished();
    // "Обновить" of that card stored its new preview.
    void cardRefreshed(const QString &id);

private:
    const CardRepository &m_repository;
    QPointer<CardListNotifier> m_cardList;
    QPointer<SectionCountsProvider> m_counts;
    PageFetch m_fetch;
    bool m_cancelled = false;
};

} // namespace tavrin
