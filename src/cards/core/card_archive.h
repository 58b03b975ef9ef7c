#pragma once

// The archive of a new link card: right after the card was stored, its page is fetched again in
// the background and the article's text and HTML are stored on the card, when the web-archive
// switch is on. Nothing waits for it and nothing reports its failure: the card then simply has
// no archive.

#include "models/card.h"
#include "services/page_fetcher.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <functional>

namespace tavrin {

class ArchiveOnSaveProvider;
class CardListNotifier;
class CardRepository;

// Whether a stored card's page is archived: the switch is on and the card's URL names a scheme.
bool shouldArchiveAfterSave(const Card &card, bool archiveOnSave);

// Fetches the card's page and stores its article on the card and in the loaded list; returns
// whether an archive was stored. Never throws.
QCoro::Task<bool> archiveNewCardPage(Card card, PageFetcherOptions fetcherOptions,
                                     const CardRepository &repository, QPointer<CardListNotifier> list);

// Starts archiveNewCardPage without waiting when shouldArchiveAfterSave holds.
void archiveAfterSave(const Card &card, bool archiveOnSave, PageFetcherOptions fetcherOptions,
                      const CardRepository &repository, QPointer<CardListNotifier> list);

// Makes the archive the card list's after-add step. `archived`, when given, hears of every
// archive that was stored (benchmarks and tests wait for it).
void installArchiveAfterSave(CardListNotifier &list, const CardRepository &repository,
                             ArchiveOnSaveProvider &archiveOnSave, PageFetcherOptions fetcherOptions = {},
                             std::function<void(const Card &)> archived = {});

} // namespace tavrin
