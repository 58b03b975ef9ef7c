/*
 * Holds the user's auto-tag rules as an async value. The list loads lazily on the first read, and
 * each write is applied to the held list locally instead of reloading. Every load and write takes
 * a LateAnswerGuard ticket, and an answer is applied only while its ticket is still current, so
 * answers that arrive too late are dropped. Writes also skip the local update while the list is
 * loading or has failed. EnabledAutoTagRulesProvider forwards the notifier's changed signal.
 */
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
    // The first read starts the load; later reads return whatever is held.
    if (!m_started) {
        start();
    }
    return m_value;
}

void AutoTagRuleListNotifier::start() {
    m_started = true;
    const LateAnswerGuard::Ticket ticket = m_answers.snapshot();
    // The load is posted rather than started inside value(), so value() itself never emits
    // changed. The ticket lets a later invalidate drop a load that was posted but has not run yet.
    postMicrotask(this, [this, ticket] {
        if (ticket.current()) {
            loadAutoTagRulesAsync();
        }
    });
}

void AutoTagRuleListNotifier::setValue(Value value) {
    m_value = std::move(value);
    emit changed();
}

QCoro::Task<> AutoTagRuleListNotifier::loadAutoTagRulesAsync() {
    // Set here as well, so that a direct call counts as started and a later value() does not post
    // a second load.
    m_started = true;
    const LateAnswerGuard::Ticket ticket = m_answers.load();
    setValue(Value::loading());
    QCoro::Task<std::vector<AutoTagRule>> reading = m_repository.fetchAutoTagRules();
    Value read = co_await valueOfRead(std::move(reading));
    // A stale answer is dropped without setting the value and without emitting settled.
    if (!ticket.current()) {
        co_return;
    }
    setValue(std::move(read));
    emit settled();
}

QCoro::Task<> AutoTagRuleListNotifier::settledAsync() {
    QPointer<AutoTagRuleListNotifier> self(this);
    // The loop re-checks because settled can arrive while the list is still loading, as after
    // invalidate. The self check ends the wait if the notifier is destroyed.
    while (self && value().isLoading()) {
        co_await qCoro(static_cast<ProviderBase *>(this), &ProviderBase::settled);
    }
}

QCoro::Task<> AutoTagRuleListNotifier::saveNewRule(AutoTagRule rule) {
    const LateAnswerGuard::Ticket ticket = m_answers.write();
    const AutoTagRule stored = co_await m_repository.insertRule(std::move(rule));
    // When the answer is dropped here, the row has still been written on the backend; only the
    // local list stays as it was.
    if (!ticket.current() || m_value.isLoading() || m_value.hasError()) {
        co_return;
    }
    std::vector<AutoTagRule> rules = m_value.value();
    // A reload that ended meanwhile may hold the new row already.
    const auto held = std::find_if(rules.begin(), rules.end(),
                                   [&stored](const AutoTagRule &row) { return row.id == stored.id; });
    // Example: when the list holds rules r1 and r2 and the stored row is r3, the result is [r1,
    // r2, r3].
    if (held == rules.end()) {
        rules.push_back(stored);
    } else {
        *held = stored;
    }
    setValue(Value::data(std::move(rules)));
}

QCoro::Task<> AutoTagRuleListNotifier::saveEditedRule(AutoTagRule rule) {
    const LateAnswerGuard::Ticket ticket = m_answers.write();
    const AutoTagRule stored = co_await m_repository.updateRule(std::move(rule));
    if (!ticket.current() || m_value.isLoading() || m_value.hasError()) {
        co_return;
    }
    std::vector<AutoTagRule> rules = m_value.value();
    // Every held row with the stored id is replaced; a rule that is not held is not added.
    for (AutoTagRule &held : rules) {
        if (held.id == stored.id) {
            held = stored;
        }
    }
    setValue(Value::data(std::move(rules)));
}

QCoro::Task<> AutoTagRuleListNotifier::deleteRule(std::string id) {
    const LateAnswerGuard::Ticket ticket = m_answers.write();
    co_await m_repository.deleteRuleRow(id);
    if (!ticket.current() || m_value.isLoading() || m_value.hasError()) {
        co_return;
    }
    std::vector<AutoTagRule> rules = m_value.value();
    std::erase_if(rules, [&id](const AutoTagRule &held) { return held.id == id; });
    setValue(Value::data(std::move(rules)));
}

QCoro::Task<> AutoTagRuleListNotifier::toggleRuleEnabled(std::string id) {
    // The toggle needs the held row to know the current state, so it does nothing while the list
    // is loading or has failed, and throws when the id is not held.
    if (m_value.isLoading() || m_value.hasError()) {
        co_return;
    }
    const std::vector<AutoTagRule> &held = m_value.value();
    const auto found =
        std::find_if(held.begin(), held.end(), [&id](const AutoTagRule &r) { return r.id == id; });
    if (found == held.end()) {
        throw std::logic_error("rule not found");
    }
    // The new state is the opposite of the held row's: a rule held as enabled is written as
    // disabled.
    const bool enabled = !found->enabled;
    const LateAnswerGuard::Ticket ticket = m_answers.write();
    co_await m_repository.setRuleEnabled(id, enabled);
    if (!ticket.current() || m_value.isLoading() || m_value.hasError()) {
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
    // The outstanding tickets stop being current, so answers meant for the previous owner are
    // dropped.
    m_answers.ownerGone();
    m_started = false;
    setValue(Value::loading());
    // settled wakes those waiting in settledAsync; they find the list loading again and keep
    // waiting.
    emit settled();
    // The list reloads at once only when someone watches it; otherwise the next value() starts the
    // load.
    if (watchers() > 0) {
        start();
    }
}

std::vector<AutoTagRule> enabledAutoTagRules(const AsyncValue<std::vector<AutoTagRule>> &rules) {
    std::vector<AutoTagRule> enabled;
    // A list that is loading, has failed or holds no value yields no rules.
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
    // The signal is forwarded as it is, so every change of the full list notifies, even one that
    // leaves the enabled rules unchanged.
    connect(&m_rules, &ProviderBase::changed, this, &ProviderBase::changed);
}

} // namespace tavrin
