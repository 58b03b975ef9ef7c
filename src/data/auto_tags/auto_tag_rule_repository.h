#pragma once

// Data access for table `auto_tag_rules` and the procedure that appends tags to cards. None of
// the calls retries or wraps the backend client's failure.

#include "models/auto_tag_rule.h"

#include <QCoro/QCoroTask>
#include <string>
#include <vector>

namespace tavrin {

class BackendClient;

class AutoTagRuleRepository {
public:
    explicit AutoTagRuleRepository(BackendClient &backend);

    // In sort order, then oldest first. The only read whose failure passes on unwrapped.
    QCoro::Task<std::vector<AutoTagRule>> fetchAutoTagRules() const;

    // Insert and update write the rule's map and return the stored row.
    QCoro::Task<AutoTagRule> insertRule(AutoTagRule rule) const;
    QCoro::Task<AutoTagRule> updateRule(AutoTagRule rule) const;
    QCoro::Task<> deleteRuleRow(std::string id) const;
    QCoro::Task<> setRuleEnabled(std::string id, bool enabled) const;
    // Adds the tags to each card, keeping the tags it has; nothing is sent when either list is
    // empty.
    QCoro::Task<> appendTagsToCards(std::vector<std::string> cardIds, std::vector<std::string> tags) const;

    BackendClient &backend() const noexcept { return m_backend; }

private:
    BackendClient &m_backend;
};

} // namespace tavrin
