/*
 * Reads and writes rows of the auto_tag_rules table through the backend client's request builder,
 * and calls the procedure that appends tags to cards. Each method builds a fresh request from the
 * shared client and awaits one answer. Update, delete and the enabled switch go through
 * writeNamedRow with the rule's id. The tag append hands the procedure's answer to splitByAnswer
 * and throwIfRefused.
 */
#include "data/auto_tags/auto_tag_rule_repository.h"

#include "data/refused_write.h"
#include "platform/backend/backend_client.h"

#include <stdexcept>

namespace tavrin {

namespace {
using Json = nlohmann::ordered_json;
} // namespace

AutoTagRuleRepository::AutoTagRuleRepository(BackendClient &backend)
    : m_backend(backend) {}

// Rules are ordered by sort_order with nulls last, and rules tied there by created_at. A non-list
// answer is thrown rather than read as an empty list, so a malformed answer can't pass for a user
// with no rules.
QCoro::Task<std::vector<AutoTagRule>> AutoTagRuleRepository::fetchAutoTagRules() const {
    RestBuilder request = m_backend.from(QStringLiteral("auto_tag_rules"));
    request.select(QStringLiteral("*"))
        .order(QStringLiteral("sort_order"), rest::Direction::Ascending, rest::Nulls::Last)
        .order(QStringLiteral("created_at"), rest::Direction::Ascending, rest::Nulls::Last);
    const Json rows = co_await request.execute();
    if (!rows.is_array()) {
        throw std::runtime_error("the auto-tag rules read did not answer with a list");
    }
    std::vector<AutoTagRule> rules;
    // Rules keep the backend's order, and the vector is sized once to the answer's length.
    rules.reserve(rows.size());
    for (const Json &row : rows) {
        rules.push_back(autoTagRuleFromJson(row));
    }
    co_return rules;
}

namespace {

AutoTagRule storedRule(const Json &row) {
    return autoTagRuleFromJson(row);
}

// Copies each text into a JSON array in input order; appendTagsToCards returns before it would
// ever send an empty one.
Json textArray(const std::vector<std::string> &texts) {
    Json array = Json::array();
    for (const std::string &text : texts) {
        array.push_back(text);
    }
    return array;
}

} // namespace

// The insert asks for the whole row back and single() expects one row. The returned rule therefore
// carries the backend's stored values, not the ones that were sent.
QCoro::Task<AutoTagRule> AutoTagRuleRepository::insertRule(AutoTagRule rule) const {
    RestBuilder request = m_backend.from(QStringLiteral("auto_tag_rules"));
    request.insert(autoTagRuleToJson(rule)).select(QStringLiteral("*"));
    const Json row = co_await request.single();
    co_return storedRule(row);
}

QCoro::Task<AutoTagRule> AutoTagRuleRepository::updateRule(AutoTagRule rule) const {
    RestBuilder request = m_backend.from(QStringLiteral("auto_tag_rules"));
    // The row is chosen by the rule's own id, and writeNamedRow is given that id and the *
    // columns, so the stored row comes back.
    request.update(autoTagRuleToJson(rule)).eq(QStringLiteral("id"), QString::fromStdString(rule.id));
    const Json row = co_await writeNamedRow(std::move(request), rule.id, {}, QStringLiteral("*"));
    co_return storedRule(row);
}

QCoro::Task<> AutoTagRuleRepository::deleteRuleRow(std::string id) const {
    RestBuilder request = m_backend.from(QStringLiteral("auto_tag_rules"));
    request.remove().eq(QStringLiteral("id"), QString::fromStdString(id));
    co_await writeNamedRow(std::move(request), std::move(id), {});
}

QCoro::Task<> AutoTagRuleRepository::setRuleEnabled(std::string id, bool enabled) const {
    RestBuilder request = m_backend.from(QStringLiteral("auto_tag_rules"));
    // Only the enabled column is sent, so every other field of the row stays as stored.
    request.update(Json{{"enabled", enabled}}).eq(QStringLiteral("id"), QString::fromStdString(id));
    co_await writeNamedRow(std::move(request), std::move(id), {});
}

QCoro::Task<> AutoTagRuleRepository::appendTagsToCards(std::vector<std::string> cardIds,
                                                       std::vector<std::string> tags) const {
    if (cardIds.empty() || tags.empty()) {
        co_return;
    }
    Json args = Json::object();
    args["bookmark_ids"] = textArray(cardIds);
    args["new_tags"] = textArray(tags);
    const RestBuilder request = m_backend.rpc(QStringLiteral("append_tags_to_bookmarks"), std::move(args));
    const Json answer = co_await request.execute();
    // splitByAnswer sets the card ids that were asked for against the procedure's answer, and
    // throwIfRefused decides from that split whether to raise a failure.
    throwIfRefused(splitByAnswer(cardIds, answer), {});
}

} // namespace tavrin
