/*
 * Drives the two preview refreshes for QML: a run over all of the user's own cards, and "Обновить"
 * on one card. startAsync loads the cards and counts the candidates. It then hands
 * refreshPreviewsInBatches hooks that write through the repository, read the cancel flag and push
 * progress into the ProgressRun base, and afterwards invalidates the counts and reloads the card
 * list. refreshCardAsync reads one card, fetches its page, replaces its cover and favicon, stores
 * it and caches the page text, reporting through the snack bars. Both coroutines guard themselves
 * with a QPointer and stop after an await if the object is gone.
 */
#include "cards/core/preview/preview_refresh_run.h"

#include "common/describe_error.h"
#include "common/qml/snack_bar_controller.h"
#include "data/cards/card_list_notifier.h"
#include "data/cards/card_providers.h"
#include "platform/state/provider_scope.h"
#include "services/page_fetcher.h"

#include <QJSEngine>
#include <algorithm>
#include <exception>

namespace tavrin {

namespace {

// A PageFetcher is built per call, so each page is read with its own client; used when Parts
// supplies no fetch.
QCoro::Task<PageMetadata> fetchWithOwnClient(QString url) {
    const PageFetcher fetcher;
    PageMetadata page = co_await fetcher.fetchPageMetadata(url);
    co_return page;
}

} // namespace

PreviewRefreshRun::PreviewRefreshRun(Parts parts, QObject *parent)
    : ProgressRun(parts.snackBars, parent)
    , m_repository(parts.repository)
    , m_cardList(parts.cardList)
    , m_counts(parts.counts)
    , m_fetch(parts.fetch ? std::move(parts.fetch) : PageFetch(fetchWithOwnClient)) {}

PreviewRefreshRun *PreviewRefreshRun::create(QQmlEngine *, QJSEngine *) {
    // The scope's instance is handed to QML with C++ ownership, so the JS engine never deletes it.
    auto *instance = ProviderScope::current() ? ProviderScope::current()->get<PreviewRefreshRun>() : nullptr;
    Q_ASSERT_X(instance, "PreviewRefresh",
               "the application scope provides the preview refresh before QML loads");
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

// The returned task is dropped: the run continues on its own.
void PreviewRefreshRun::start() {
    startAsync();
}

QCoro::Task<> PreviewRefreshRun::startAsync() {
    if (running()) {
        // The tile pressed again after "В фоне": the run going on shows its progress again
        // rather than nothing at all. Once cancelled it ends within one batch.
        if (total() > 0 && !m_cancelled) {
            emit runStarted();
        }
        co_return;
    }
    // Counted as running from here, so that a second start while the cards load does nothing.
    setProgress(true, 0, 0);
    // Checked after each await, since the object may be destroyed while the cards load or pages
    // are read.
    const QPointer<PreviewRefreshRun> self(this);
    std::vector<Card> cards;
    std::exception_ptr failure;
    try {
        // Only the user's own cards: the previews are written on them.
        std::vector<Card> fetched = co_await m_repository.fetchOwnCardsWithoutNotes();
        cards = std::move(fetched);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    // Counted with the same predicate refreshPreviewsInBatches filters by, so the total shown here
    // matches its total.
    const auto candidates = std::count_if(cards.begin(), cards.end(), needsPreviewRefresh);
    if (failure || candidates == 0) {
        setProgress(false, 0, 0);
        say(failure ? describeError(failure, QStringLiteral("Ошибка."))
                    : QStringLiteral("Все превью уже заполнены"));
        co_return;
    }
    m_cancelled = false;
    setProgress(true, 0, static_cast<int>(candidates));
    emit runStarted();
    const CardRepository *repository = &m_repository;
    PreviewRefreshHooks hooks;
    hooks.fetch = m_fetch;
    hooks.write = [repository](std::string id, PreviewFields fields) {
        return repository->updatePreviewFields(std::move(id), std::move(fields));
    };
    // Also true once the object is gone, so an orphaned run stops at the next batch boundary.
    hooks.cancelled = [self] { return !self || self->m_cancelled; };
    hooks.progress = [self](int done, int total) {
        if (self) {
            self->setProgress(true, done, total);
        }
    };
    const int changed = co_await refreshPreviewsInBatches(std::move(cards), std::move(hooks));
    if (!self) {
        co_return;
    }
    // After a cancel, done stays below total.
    setProgress(false, done(), total());
    emit runFinished();
    // The counts and the list are refreshed so the written previews appear without a manual
    // reload.
    if (m_counts) {
        m_counts->invalidate();
    }
    if (m_cardList) {
        co_await m_cardList->reloadCardsAsync();
    }
    // The list reload is awaited, so the object may be gone by now.
    if (self) {
        say(QStringLiteral("Обновлено превью: %1").arg(changed));
    }
}

// A throwaway card is built only to reuse the same web-address test the runs apply.
bool PreviewRefreshRun::canRefresh(const QString &url) const {
    Card card;
    card.url = url.toStdString();
    return hasWebAddress(card);
}

void PreviewRefreshRun::refreshCard(const QString &id) {
    refreshCardAsync(id);
}

QCoro::Task<> PreviewRefreshRun::refreshCardAsync(QString id) {
    const QPointer<PreviewRefreshRun> self(this);
    const QPointer<SnackBarController> bars = snackBars();
    if (bars) {
        bars->show(QStringLiteral("Обновляю..."));
    }
    // Becomes true only once updateCard and any cachePage call have returned; any throw leaves it
    // false and shows "Не удалось обновить".
    bool stored = false;
    try {
        const std::optional<Card> held = co_await m_repository.fetchCard(id.toStdString());
        // A missing card, a deleted card and a non-web address all take the same failure path as a
        // failed fetch.
        if (!held || held->deletedAt || !hasWebAddress(*held)) {
            throw std::runtime_error("no web page to read for the card");
        }
        Card card = *held;
        const PageMetadata page = co_await m_fetch(QString::fromStdString(card.url));
        // For example, with an empty page image and a page favicon "f", the card keeps its cover
        // and gets "f" as its favicon.
        const CardPreviewUpdate update = cardPreviewUpdate(card, page);
        card.coverImageUrl = update.coverImageUrl;
        card.faviconUrl = update.faviconUrl;
        card.updatedAt = DateTime::nowUtc();
        // The stored row comes back: "Обновлено" only once the backend took it.
        co_await m_repository.updateCard(card);
        // The page is cached only when it has text or HTML; empty HTML goes as nullopt.
        if (!page.fullText.isEmpty() || !page.fullHtml.isEmpty()) {
            const std::optional<std::string> html =
                page.fullHtml.isEmpty() ? std::nullopt : std::optional(page.fullHtml.toStdString());
            co_await m_repository.cachePage(card.id, page.fullText.toStdString(), html);
        }
        stored = true;
    } catch (...) {
        // Told below; nothing may escape a detached action.
    }
    if (!self) {
        co_return;
    }
    if (stored && m_cardList) {
        co_await m_cardList->reloadCardsAsync();
    }
    if (!self) {
        co_return;
    }
    if (stored) {
        emit cardRefreshed(id);
    }
    if (bars) {
        // The "Обновляю..." message is dismissed first so the outcome replaces it.
        bars->dismiss();
        bars->show(stored ? QStringLiteral("Обновлено") : QStringLiteral("Не удалось обновить"));
    }
}

} // namespace tavrin
