#pragma once

// The figures of the statistics screen over the live cards the user can see: how many there are,
// links and notes, favourites, cards added in the last 30 days, and the most frequent domains and
// tags (a card's domain is the host of its address when none is stored).

#include "models/date_time.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <nlohmann/json.hpp>
#include <vector>

namespace tavrin {

class BackendClient;

struct StatisticsEntry {
    QString name;
    int count = 0;

    bool operator==(const StatisticsEntry &) const = default;
};

struct CardStatistics {
    int total = 0;
    int links = 0;
    int notes = 0;
    int favorites = 0;
    int last30Days = 0;
    // At most kStatisticsTopCount each, most frequent first.
    std::vector<StatisticsEntry> topDomains;
    std::vector<StatisticsEntry> topTags;

    bool operator==(const CardStatistics &) const = default;
};

inline constexpr int kStatisticsTopCount = 7;

// The backend's answer of card_statistics as figures; `links` is the total less the notes.
// Throws FormatError for an answer of another shape: a count that is not a whole number from 0 to
// the total, a top list longer than kStatisticsTopCount or with an entry that is not a name and a
// count.
CardStatistics statisticsFromJson(const nlohmann::ordered_json &answer);

// The figures over every live card the signed-in user can see, counted by the backend (one small
// answer, whatever the number of cards). A card counts in "last 30 days" when created strictly
// after `now` minus 30 × 24 hours.
QCoro::Task<CardStatistics> loadCardStatistics(BackendClient &backend, DateTime now);

} // namespace tavrin
