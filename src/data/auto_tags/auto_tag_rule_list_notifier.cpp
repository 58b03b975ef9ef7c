#include "data/auto_tags/auto_tag_rule_list_notifier.h"

#include "data/async_read.h"
#include "platform/microtask.h"

#include <QCoro/QCoroSignal>
#include <QPointer>
#include <algorithm>
#include <stdexcept>

namespace tavrin {

AutoTagRuleListNotifier::AutoTagRuleListNotifier(const AutoTagRuleRepository &repository, QObject *parent)
    : ProviderBase(Lifetime::KeepAlive, parent)
    , m_repository(repository) {}

const AutoTagRuleListNotifier::Value &AutoTagRuleListNotifier::value() {
    if (!m_started) {
        start();
    }
    return m_value;
}

void AutoTagRuleListNotifier::start() {
    m_started = true;
    const quint64 generation = m_generation;
    postMicrotask(this, [this, generation] {
        if (generation == m_generation) {
            loadAutoTagRulesAsync();
        }
    });
}

void AutoTagRuleListNotifier::setValue(Value value) {
    m_value = std::move(value);
    emit changed();
}

QCoro::Task<> AutoTagRuleListNotifier::loadAutoTagRulesAsync() {
    m_started = true;
    const quint64 generation = ++m_generation;
    setValue(Value::loading());
    QPointer<AutoTagRuleListNotifier> self(this);
    QCoro::Task<std::vector<AutoTagRule>> reading = m_repository.fetchAutoTagRules();
    Value read = co_await valueOfRead(std::move(reading));
    if (!self || generation != m_generation) {
        co_return;
    }
    setValue(std::move(read));
    emit settled();
}

QCoro::Task<> AutoTagRuleListNotifier::settledAsync() {
    QPointer<AutoTagRuleListNotifier> self(this);
    while (self && value().isLoading()) {
        co_await qCoro(static_cast<ProviderBase *>(this), &ProviderBase::settled);
    }
}

QCoro::Task<> AutoTagRuleListNotifier::saveNewRule(AutoTagRule rule) {
    QPointer<AutoTagRuleListNotifier> self(this);
    const AutoTagRule stored = co_await m_repository.insertRule(std::move(rule));
    if (!self || m_value.isLoading() || m_value.hasError()) {
        co_return;
    }
    std::vector<AutoTagRule> rules = m_value.value();
    rules.push_back(stored);
    setValue(Value::data(std::move(rules)));
}

QCoro::Task<> AutoTagRuleListNotifier::saveEditedRule(AutoTagRule rule) {
    QPointer<AutoTagRuleListNotifier> self(this);
    const AutoTagRule stored = co_await m_repository.updateRule(std::move(rule));
    if (!self || m_value.isLoading() || m_value.hasError()) {
        co_return;
    }
    std::vector<AutoTagRule> rules = m_value.value();
    for (AutoTagRule &held : rules) {
        if (held.id == stored.id) {
            held = stored;
        }
    }
    setValue(Value::data(std::move(rules)));
}

QCoro::Task<> AutoTagRuleListNotifier::deleteRule(std::string id) {
    QPointer<AutoTagRuleListNotifier> self(this);
    co_await m_repository.deleteRuleRow(id);
    if (!self || m_value.isLoading() || m_value.hasError()) {
        co_return;
    }
    std::vector<AutoTagRule> rules = m_value.value();
    std::erase_if(rules, [&id](const AutoTagRule &held) { return held.id == id; });
    setValue(Value::data(std::move(rules)));
}

QCoro::Task<> AutoTagRuleListNotifier::toggleRuleEnabled(std::string id) {
    if (m_value.isLoading() || m_value.hasError()) {
        co_return;
    }
    const std::vector<AutoTagRule> &held = m_value.value();
    const auto found =
        std::find_if(held.begin(), held.end(), [&id](const AutoTagRule &r) { return r.id == id; });
    if (found == held.end()) {
        throw std::logic_error("rule not found");
    }
    const bool enabled = !found->enabled;
    QPointer<AutoTagRuleListNotifier> self(this);
    co_await m_repository.setRuleEnabled(id, enabled);
    if (!self || m_value.isLoading() || m_value.hasError()) {
        co_return;
    }
    std::vector<AutoTagRule> rules = m_value.value();
    for (AutoTagRule &rule : rules) {
        if (rule.id == id) {
            rule.enabled = enabled;
        }
    }
    setValue(Value::data(std::move(rules)));
}

void AutoTagRuleListNotifier::invalidate() {
    ++m_generation;
    m_started = false;
    setValue(Value::loading());
    emit settled();
    if (watchers() > 0) {
        start();
    }
}

std::vector<AutoTagRule> enabledAutoTagRules(const AsyncValue<std::vector<AutoTagRule>> &rules) {
    std::vector<AutoTagRule> enabled;
    if (rules.isLoading() || rules.hasError() || !rules.hasValue()) {
        return enabled;
    }
    for (const AutoTagRule &rule : rules.value()) {
        if (rule.enabled) {
            enabled.push_back(rule);
        }
    }
    return enabled;
}

EnabledAutoTagRulesProvider::EnabledAutoTagRulesProvider(AutoTagRuleListNotifier &rules, QObject *parent)
    : ProviderBase(Lifetime::KeepAlive, parent)
    , m_rules(rules) {
    connect(&m_rules, &ProviderBase::changed, this, &ProviderBase::changed);
}

} // namespace tavrin
