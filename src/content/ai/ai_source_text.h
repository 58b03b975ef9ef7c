#pragma once

// The text the AI features work on for one card. A link card's archived article text comes
// first, then the same card read again from the backend, then a fresh fetch of its page; failing
// all of those, and for notes and file cards at once, its title and description. None when even
// those are blank.

#include "models/card.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <optional>
#include <string>

namespace tavrin {

struct AiSourceTextReaders {
    // The whole card by id (none when it is gone); a failure propagates.
    std::function<QCoro::Task<std::optional<Card>>(std::string id)> fetchCard;
    // The article text of a fresh fetch of the page (empty when there is none); never fails.
    std::function<QCoro::Task<QString>(QString url)> fetchPageText;
};

// The non-blank of title and description joined by ". "; none when both are blank.
std::optional<QString> titleAndDescriptionText(const Card &card);

// Returns the text as found, untrimmed.
QCoro::Task<std::optional<QString>> loadSourceText(Card card, AiSourceTextReaders readers);

} // namespace tavrin
