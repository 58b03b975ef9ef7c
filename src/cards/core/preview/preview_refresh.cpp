/*
 * Decides which cards need their preview filled and fills them from a fresh fetch of their page,
 * in batches. needsPreviewRefresh picks the candidates. previewFieldsFor turns a fetched page into
 * only the fields the card lacks. refreshPreviewsInBatches starts one refreshOne coroutine per
 * card of a batch and awaits them all before the next batch. Those coroutines share one BatchState
 * through a shared_ptr, which counts done and changed cards for the progress hook and for the
 * answer.
 */
#include "cards/core/preview/preview_refresh.h"

#include <QUrl>
#include <algorithm>
#include <memory>

namespace tavrin {

namespace {

// Whitespace-only values count as absent: "  " gives nullopt, " x " gives "x".
std::optional<std::string> filled(const QString &value) {
    const QString trimmed = value.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<std::string>(trimmed.toStdString());
}

// A field counts as missing whether it is unset or set to an empty string.
bool missing(const std::optional<std::string> &value) {
    return !value || value->empty();
}

bool isWebPage(const std::string &url) {
    const QUrl parsed(QString::fromStdString(url).trimmed(), QUrl::StrictMode);
    return parsed.isValid() && (parsed.scheme() == u"http" || parsed.scheme() == u"https") &&
           !parsed.host().isEmpty();
}

struct BatchState {
    int done = 0;
    int changed = 0;
    int total = 0;
};

// Any exception from the fetch or the write is swallowed, so a failing card still counts as done
// but not changed.
QCoro::Task<> refreshOne(std::shared_ptr<BatchState> state, PreviewRefreshHooks hooks, Card card) {
    try {
        const PageMetadata page = co_await hooks.fetch(QString::fromStdString(card.url));
        const PreviewFields fields = previewFieldsFor(card, page);
        if (!fields.empty()) {
            co_await hooks.write(card.id, fields);
            ++state->changed;
        }
    } catch (...) {
        // Not changed; the run goes on.
    }
    ++state->done;
    if (hooks.progress) {
        hooks.progress(state->done, state->total);
    }
}

} // namespace

bool hasWebAddress(const Card &card) {
    return !card.url.empty() && isWebPage(card.url);
}

bool needsPreviewRefresh(const Card &card) {
    if (!hasWebAddress(card)) {
        return false;
    }
    return hasPlaceholderTitle(card) || missing(card.coverImageUrl) || missing(card.faviconUrl);
}

PreviewFields previewFieldsFor(const Card &card, const PageMetadata &page) {
    PreviewFields fields;
    if (hasPlaceholderTitle(card)) {
        fields.title = filled(page.title);
    }
    if (missing(card.coverImageUrl)) {
        fields.coverImageUrl = filled(page.image);
    }
    if (missing(card.faviconUrl)) {
        fields.faviconUrl = filled(page.favicon);
    }
    if (missing(card.excerpt)) {
        fields.excerpt = filled(page.description);
    }
    return fields;
}

// Unlike previewFieldsFor, nothing is trimmed and existing values are overwritten; an empty page
// image keeps the card's own cover.
CardPreviewUpdate cardPreviewUpdate(const Card &card, const PageMetadata &page) {
    return {page.image.isEmpty() ? card.coverImageUrl : std::optional(page.image.toStdString()),
            page.favicon.isEmpty() ? card.faviconUrl : std::optional(page.favicon.toStdString())};
}

QCoro::Task<int> refreshPreviewsInBatches(std::vector<Card> cards, PreviewRefreshHooks hooks, int perBatch) {
    std::vector<Card> candidates;
    std::copy_if(cards.begin(), cards.end(), std::back_inserter(candidates), needsPreviewRefresh);
    cards.clear();
    auto state = std::make_shared<BatchState>();
    state->total = static_cast<int>(candidates.size());
    // A perBatch of zero or below still gives batches of one card.
    const std::size_t batch = static_cast<std::size_t>(std::max(1, perBatch));
    for (std::size_t from = 0; from < candidates.size(); from += batch) {
        if (hooks.cancelled && hooks.cancelled()) {
            break;
        }
        std::vector<QCoro::Task<>> running;
        const std::size_t end = std::min(candidates.size(), from + batch);
        for (std::size_t i = from; i < end; ++i) {
            // Every task of the batch is created before any is awaited; each index is visited
            // once, so moving the card out is fine.
            running.push_back(refreshOne(state, hooks, std::move(candidates[i])));
        }
        for (QCoro::Task<> &task : running) {
            co_await std::move(task);
        }
    }
    // With ten candidates and perBatch 4, the batches are cards 0–3, 4–7 and 8–9.
    const int changed = state->changed;
    co_return changed;
}

} // namespace tavrin
