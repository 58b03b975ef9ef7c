/*
 * Fetches a stored link card's page in the background and writes its text and HTML to the
 * repository and to the loaded card. The fetch is started either directly by archiveAfterSave or
 * from the card list's afterCardAdded hook that installArchiveAfterSave puts in place. Both paths
 * first check shouldArchiveAfterSave, and the coroutine catches every exception, reporting only a
 * bool.
 */
#include "cards/core/card_archive.h"

#include "cards/core/card_editor_form.h"
#include "content/settings/archive_on_save_provider.h"
#include "data/cards/card_list_notifier.h"
#include "data/cards/card_repository.h"

namespace tavrin {

bool shouldArchiveAfterSave(const Card &card, bool archiveOnSave) {
    // The switch is tested first, so when it is off the URL is never checked.
    return archiveOnSave && isAcceptableLink(QString::fromStdString(card.url));
}

// The card, options and QPointer are taken by value because the coroutine outlives the caller's
// frame; the repository reference must outlive the whole fetch.
QCoro::Task<bool> archiveNewCardPage(Card card, PageFetcherOptions fetcherOptions,
                                     const CardRepository &repository, QPointer<CardListNotifier> list) {
    try {
        const PageFetcher fetcher(std::move(fetcherOptions));
        const PageMetadata page = co_await fetcher.fetchPageMetadata(QString::fromStdString(card.url));
        // A page with neither text nor HTML counts as no archive, so nothing is stored.
        if (page.fullText.isEmpty() && page.fullHtml.isEmpty()) {
            co_return false;
        }
        // The repository belongs to the same scope as the list: once the list is gone, so is it.
        if (!list) {
            co_return false;
        }
        const std::string text = page.fullText.toStdString();
        const std::optional<std::string> html =
            page.fullHtml.isEmpty() ? std::nullopt : std::optional<std::string>(page.fullHtml.toStdString());
        co_await repository.cachePage(card.id, text, html);
        // Checked again because cachePage suspended and the list may have been destroyed in the
        // meantime; the repository write has already happened by then.
        if (list) {
            const DateTime now = DateTime::nowLocal();
            list->updateLoadedCard(card.id, [&text, &html, &now](const Card &held) {
                Card changed = held;
                changed.fullText = text;
                // When there is no HTML, the loaded card keeps its previous cachedHtml.
                if (html) {
                    changed.cachedHtml = html;
                }
                changed.cachedAt = now;
                return changed;
            });
        }
        co_return true;
    } catch (...) {
        // The card stays without an archive; nobody is told.
    }
    co_return false;
}

void archiveAfterSave(const Card &card, bool archiveOnSave, PageFetcherOptions fetcherOptions,
                      const CardRepository &repository, QPointer<CardListNotifier> list) {
    if (shouldArchiveAfterSave(card, archiveOnSave)) {
        archiveNewCardPage(card, std::move(fetcherOptions), repository, std::move(list));
    }
}

namespace {

QCoro::Task<> archiveAndReport(Card card, PageFetcherOptions fetcherOptions, const CardRepository &repository,
                               QPointer<CardListNotifier> list, std::function<void(const Card &)> archived) {
    const bool stored = co_await archiveNewCardPage(card, std::move(fetcherOptions), repository, list);
    if (stored && archived) {
        archived(card);
    }
}

} // namespace

void installArchiveAfterSave(CardListNotifier &list, const CardRepository &repository,
                             ArchiveOnSaveProvider &archiveOnSave, PageFetcherOptions fetcherOptions,
                             std::function<void(const Card &)> archived) {
    // Copies the current hooks and replaces only afterCardAdded, so the list's other hooks stay in
    // place.
    CardListNotifier::Hooks hooks = list.hooks();
    hooks.afterCardAdded = [listPointer = QPointer<CardListNotifier>(&list), &repository,
                            switchPointer = QPointer<ArchiveOnSaveProvider>(&archiveOnSave),
                            options = std::move(fetcherOptions),
                            archived = std::move(archived)](const Card &card) {
        // The switch is read on each add, so turning it off stops archives for later cards; if the
        // switch has been destroyed, archives stop as well.
        if (!switchPointer || !shouldArchiveAfterSave(card, switchPointer->value())) {
            return;
        }
        if (archived) {
            archiveAndReport(card, options, repository, listPointer, archived);
        } else {
            archiveNewCardPage(card, options, repository, listPointer);
        }
    };
    list.setHooks(std::move(hooks));
}

} // namespace tavrin
