#include "data/auto_tags/auto_tag_rule_repository.h"

#include "platform/backend/backend_client.h"

#include <stdexcept>

namespace tavrin {

namespace {
using Json = nlohmann::ordered_json;
} // namespace

AutoTagRuleRepository::AutoTagRuleRepository(BackendClient &backend)
    : m_backend(backend) {}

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
    rules.reserve(rows.size());
    for (const Json &row : rows) {
        rules.push_back(autoTagRuleFromJson(row));
    }
    co_return rules;
}

} // namespace tavrin
