#pragma once

// The refresh of missing previews over all of the user's own cards (the settings action, and
// after a bookmark import), one run at a time for the whole application, with its progress for
// the dialog; and the card page's "Обновить" of one card.

#include "cards/core/preview/preview_refresh.h"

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

class PreviewRefreshRun : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(PreviewRefresh)
    QML_SINGLETON
    Q_PROPERTY(bool running READ running NOTIFY progressChanged)
    Q_PROPERTY(int done READ done NOTIFY progressChanged)
    Q_PROPERTY(int total READ total NOTIFY progressChanged)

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

    bool running() const noexcept { return m_running; }
    int done() const noexcept { return m_done; }
    int total() const noexcept { return m_total; }

    // Starts a run unless one is going on.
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
    void progressChanged();
    // A run with cards to refresh began: the dialog shows.
    void runStarted();
    void runFinished();
    // "Обновить" of that card stored its new preview.
    void cardRefreshed(const QString &id);

private:
    void setProgress(bool running, int done, int total);
    void say(const QString &text);

    const CardRepository &m_repository;
    QPointer<CardListNotifier> m_cardList;
    QPointer<SectionCountsProvider> m_counts;
    QPointer<SnackBarController> m_snackBars;
    PageFetch m_fetch;
    bool m_running = false;
    bool m_cancelled = false;
    int m_done = 0;
    int m_total = 0;
};

} // namespace tavrin
