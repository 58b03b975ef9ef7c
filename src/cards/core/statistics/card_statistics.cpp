#include "cards/core/statistics/card_statistics.h"

#include "data/all_rows.h"
#include "models/format_error.h"
#include "platform/backend/backend_client.h"

#include <QHash>
#include <QUrl>
#include <algorithm>
#include <chrono>

namespace tavrin {

namespace {

using Json = nlohmann::ordered_json;

QString textOf(const Json &row, const char *key) {
    const auto it = row.find(key);
    return it != row.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Counts in the order names first appear, so that equal counts keep that order.
class Tally {
public:
    void add(const QString &name) {
        auto it = m_index.find(name);
        if (it == m_index.end()) {
            it = m_index.insert(name, static_cast<int>(m_entries.size()));
            m_entries.push_back({name, 0});
        }
        ++m_entries[static_cast<std::size_t>(it.value())].count;
    }

    std::vector<StatisticsEntry> top(int count) && {
        std::stable_sort(
            m_entries.begin(), m_entries.end(),
            [](const StatisticsEntry &a, const StatisticsEntry &b) { return a.count > b.count; });
        m_entries.resize(std::min<std::size_t>(m_entries.size(), static_cast<std::size_t>(count)));
        return std::move(m_entries);
    }

private:
    QHash<QString, int> m_index;
    std::vector<StatisticsEntry> m_entries;
};

} // namespace

QString hostOfUrl(const QString &url) {
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme().isEmpty()) {
        return {};
    }
    const QString ace = parsed.host(QUrl::EncodeUnicode);
    if (ace.isEmpty()) {
        return {};
    }
    return QUrl::fromAce(ace.toLatin1(), QUrl::IgnoreIDNWhitelist).toLower();
}

CardStatistics computeStatistics(const Json &rows, const DateTime &now) {
    if (!rows.is_array()) {
        throw FormatError("the cards for the statistics are not a list");
    }
    const DateTime since = now.plus(-std::chrono::hours(30 * 24));
    CardStatistics figures;
    Tally domains;
    Tally tags;
    for (const Json &row : rows) {
        if (!row.is_object()) {
            throw FormatError("a card of the statistics is not an object");
        }
        const auto created = row.find("created_at");
        if (created == row.end() || !created->is_string()) {
            throw FormatError("a card of the statistics has no creation time");
        }
        if (parseDateTime(created->get<std::string>()).isAfter(since)) {
            ++figures.last30Days;
        }
        ++figures.total;
        if (textOf(row, "type") == QLatin1String("note")) {
            ++figures.notes;
        }
        const auto favorite = row.find("is_favorite");
        if (favorite != row.end() && favorite->is_boolean() && favorite->get<bool>()) {
            ++figures.favorites;
        }
        QString domain = textOf(row, "domain");
        if (domain.isEmpty()) {
            domain = hostOfUrl(textOf(row, "url"));
        }
        if (!domain.isEmpty()) {
            domains.add(domain);
        }
        const auto cardTags = row.find("tags");
        if (cardTags != row.end() && cardTags->is_array()) {
            for (const Json &tag : *cardTags) {
                if (tag.is_string()) {
                    tags.add(QString::fromStdString(tag.get<std::string>()));
                }
            }
        }
    }
    figures.links = figures.total - figures.notes;
    figures.topDomains = std::move(domains).top(kStatisticsTopCount);
    figures.topTags = std::move(tags).top(kStatisticsTopCount);
    return figures;
}

QCoro::Task<CardStatistics> loadCardStatistics(BackendClient &backend, DateTime now) {
    RestBuilder request = backend.from(QStringLiteral("bookmarks"));
    request.select(QString::fromLatin1(kStatisticsColumns))
        .is(QStringLiteral("deleted_at"), rest::IsValue::Null)
        .order(QStringLiteral("id"));
    const Json rows = co_await readAllRows(std::move(request));
    co_return computeStatistics(rows, now);
}

} // namespace tavrin
