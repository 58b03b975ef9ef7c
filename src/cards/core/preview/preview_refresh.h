#pragma once

// Filling the previews cards lack (a title that is only the address, no cover, no favicon) from a
// fresh fetch of their page. Only fields that are empty are filled, and only cards whose address
// is a web page are fetched: a file card's address would give a made-up favicon.

#include "data/cards/card_repository.h"
#include "services/page_metadata.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <vector>

namespace tavrin {

// The card's address is an http or https address with a host: only such pages are fetched.
bool hasWebAddress(const Card &card);

// The card has a web address, and its title is a placeholder or
// its cover or favicon is missing.
bool needsPreviewRefresh(const Card &card);

// What of the page goes onto the card: the page's title only over a placeholder title; its cover,
// favicon and description (as the excerpt) only where the card has none. Trimmed; empty values
// are never used.
PreviewFields previewFieldsFor(const Card &card, const PageMetadata &page);

// The card page's "Обновить": the new cover and favicon replace the card's only when not empty.
struct CardPreviewUpdate {
    std::optional<std::string> coverImageUrl;
    std::optional<std::string> faviconUrl;
};
CardPreviewUpdate cardPreviewUpdate(const Card &card, const PageMetadata &page);

using PageFetch = std::function<QCoro::Task<PageMetadata>(QString url)>;
using PreviewWrite = std::function<QCoro::Task<>(std::string id, PreviewFields fields)>;

struct PreviewRefreshHooks {
    PageFetch fetch;
    PreviewWrite write;
    // Asked before each batch; true stops the run (the batch in flight finishes).
    std::function<bool()> cancelled;
    // (done, total) after each card.
    std::function<void(int, int)> progress;
};

// Refreshes the cards that need it, `perBatch` at a time, each batch finishing before the next;
// answers how many cards were changed. A card whose page or write fails counts as done and not
// changed.
QCoro::Task<int> refreshPreviewsInBatches(std::vector<Card> cards, PreviewRefreshHooks hooks,
                                          int perBatch = 4);

} // namespace tavrin
