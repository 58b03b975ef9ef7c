#pragma once

// The figures of the statistics screen, computed on the client from the live cards the user can
// see: how many there are, links and notes, favourites, cards added in the last 30 days, and the
// most frequent domains and tags.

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

// The columns the figures need; `id` lets the read go by key past the backend's row cap.
inline constexpr auto kStatisticsColumns = "id,url,domain,tags,type,is_favorite,created_at";

// The host of a URL in lower case, "www." kept, as the backend derives a card's domain; empty for
// a text without scheme and host.
QString hostOfUrl(const QString &url);

// Over rows of kStatisticsColumns. A card counts in "last 30 days" when created strictly after
// `now` minus 30 × 24 hours. A row's domain is its stored domain, or the host of its URL when
// that is empty; a tag repeated on one card counts each time. Throws FormatError for a row that
// is not an object or whose created_at is missing or does not parse; values of other wrong types
// count as absent.
CardStatistics computeStatistics(const nlohmann::ordered_json &rows, const DateTime &now);

// Every live card the signed-in user can see, in chunks by id (no row cap), then the figures.
QCoro::Task<CardStatistics> loadCardStatistics(BackendClient &backend, DateTime now);

} // namespace tavrin
