/*
 * Turns the backend's card_statistics answer into CardStatistics, checking its shape and ranges,
 * and fetches it. total is read first and bounds the other counts. Any deviation throws
 * FormatError, which loadCardStatistics passes on to its caller. The fetch sends the start of the
 * 30-day window as the procedure's only parameter.
 */
#include "cards/core/statistics/card_statistics.h"

#include "models/format_error.h"
#include "platform/backend/backend_client.h"

#include <chrono>
#include <limits>

namespace tavrin {

namespace {

using Json = nlohmann::ordered_json;

int countOf(const Json &value, qint64 most, const char *what) {
    // Floats such as 3.0 are rejected too, since is_number_integer holds only for integer JSON
    // values.
    if (!value.is_number_integer()) {
        throw FormatError(std::string("the statistics' ") + what + " is not a whole number");
    }
    const auto count = value.get<qint64>();
    // Checking the range on the qint64 first keeps the cast to int exact.
    if (count < 0 || count > most) {
        throw FormatError(std::string("the statistics' ") + what + " is out of range");
    }
    return static_cast<int>(count);
}

int fieldCount(const Json &answer, const char *key, qint64 most) {
    const auto it = answer.find(key);
    if (it == answer.end()) {
        throw FormatError(std::string("the statistics lack ") + key);
    }
    return countOf(*it, most, key);
}

std::vector<StatisticsEntry> topList(const Json &answer, const char *key, int total) {
    const auto it = answer.find(key);
    // The list must be present, an array and no longer than kStatisticsTopCount (7) entries.
    if (it == answer.end() || !it->is_array() || it->size() > std::size_t(kStatisticsTopCount)) {
        throw FormatError(std::string("the statistics' ") + key + " is not a short list");
    }
    std::vector<StatisticsEntry> entries;
    for (const Json &pair : *it) {
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string()) {
            throw FormatError(std::string("an entry of the statistics' ") + key +
                              " is not a name and a count");
        }
        // A tag may stand twice on a card, so a tag's count is bounded only by the int range.
        const qint64 most = std::string_view(key) == "top_domains" ? total : std::numeric_limits<int>::max();
        entries.push_back({QString::fromStdString(pair[0].get<std::string>()), countOf(pair[1], most, key)});
    }
    return entries;
}

} // namespace

CardStatistics statisticsFromJson(const Json &answer) {
    if (!answer.is_object()) {
        throw FormatError("the statistics are not an object");
    }
    CardStatistics figures;
    figures.total = fieldCount(answer, "total", std::numeric_limits<int>::max());
    // total is parsed first because it bounds these; e.g. total 10 with notes 12 throws "out of
    // range".
    figures.notes = fieldCount(answer, "notes", figures.total);
    figures.favorites = fieldCount(answer, "favorites", figures.total);
    figures.last30Days = fieldCount(answer, "last_30_days", figures.total);
    // Never negative, since notes was checked not to exceed total.
    figures.links = figures.total - figures.notes;
    figures.topDomains = topList(answer, "top_domains", figures.total);
    figures.topTags = topList(answer, "top_tags", figures.total);
    return figures;
}

QCoro::Task<CardStatistics> loadCardStatistics(BackendClient &backend, DateTime now) {
    // 30 × 24 = 720 hours before `now`; the value is converted to UTC before formatting.
    const DateTime since = now.plus(-std::chrono::hours(30 * 24));
    const RestBuilder request =
        backend.rpc(QStringLiteral("card_statistics"), Json{{"p_since", formatDateTime(since.toUtc())}});
    // Errors from the request are not caught here and reach the caller.
    const Json answer = co_await request.execute();
    co_return statisticsFromJson(answer);
}

} // namespace tavrin
