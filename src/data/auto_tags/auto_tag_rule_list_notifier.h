#pragma once

// The signed-in user's auto-tag rules (autoTagRuleListProvider) and the enabled ones among them
// (enabledAutoTagRulesProvider). The list is read once per provider life; writes go to the
// backend first and then patch the list with the row it returned. Write failures reach the caller
// and leave the list as it was.

#include "data/auto_tags/auto_tag_rule_repository.h"
#include "data/late_answers.h"
#include "platform/state/async_value.h"
#include "platform/state/provider.h"

#include <QCoro/QCoroTask>
#include <vector>

namespace tavrin {

class AutoTagRuleListNotifier : public ProviderBase {
    Q_OBJECT

public:
    using Value = AsyncValue<std::vector<AutoTagRule>>;

    explicit AutoTagRuleListNotifier(const AutoTagRuleRepository &repository, QObject *parent = nullptr);

    // The state; the first read queues the load as a microtask.
    const Value &value();
    const Value &peek() const noexcept { return m_value; }

    QCoro::Task<> loadAutoTagRulesAsync();
    // Completes once the list holds data or an error (starting the load when nothing did).
    QCoro::Task<> settledAsync();

    QCoro::Task<> saveNewRule(AutoTagRule rule);
    QCoro::Task<> saveEditedRule(AutoTagRule rule);
    QCoro::Task<> deleteRule(std::string id);
    // Fails with "rule not found" for an id that is not in the list; no data: nothing happens.
    QCoro::Task<> toggleRuleEnabled(std::string id);

    // Back to loading; reads again when watched, else on the next read.
    void invalidate() override;

protected:
    void dispose() override {}

private:
    void start();
    void setValue(Value value);

    const AutoTagRuleRepository &m_repository;
    Value m_value = Value::loading();
    bool m_started = false;
    // Loads and writes drop answers that no longer belong (a later load, another user).
    LateAnswerGuard m_answers;
};

// The enabled rules in list order; empty while the list loads or failed.
std::vector<AutoTagRule> enabledAutoTagRules(const AsyncValue<std::vector<AutoTagRule>> &rules);

// enabledAutoTagRulesProvider: follows the rule list.
class EnabledAutoTagRulesProvider : public ProviderBase {
    Q_OBJECT

public:
    explicit EnabledAutoTagRulesProvider(AutoTagRuleListNotifier &rules, QObject *parent = nullptr);

    // Reading watches the rule list, so the first read starts its load.
    std::vector<AutoTagRule> value() const { return enabledAutoTagRules(m_rules.value()); }
    AutoTagRuleListNotifier &rules() const noexcept { return m_rules; }

    void invalidate() override { emit changed(); }

protected:
    void dispose() override {}

private:
    AutoTagRuleListNotifier &m_rules;
};

} // namespace tavrin
