/*
 * Runs the bulk application of auto-tag rules. applyRulesToUserCards reads all cards, keeps the
 * owner's, and passes them to applyRulesToCards with an append callback bound to the rule
 * repository. applyAllRules wraps this in the screen's flow: check for enabled rules, confirm,
 * show progress, reload the card list, and show the result or the error text through the view
 * callbacks.
 */
#include "data/auto_tags/apply_rules.h"

#include "common/describe_error.h"
#include "data/auto_tags/auto_tag_rule_repository.h"
#include "data/cards/card_list_notifier.h"
#include "data/cards/card_repository.h"

#include <stdexcept>

namespace tavrin {

QCoro::Task<RulesAppliedCount> applyRulesToUserCards(const CardRepository &cards,
                                                     const AutoTagRuleRepository &rules,
                                                     std::vector<AutoTagRule> ruleList, QString ownerId) {
    // An empty owner id throws before any read, so the filter below never compares against an
    // empty id.
    if (ownerId.isEmpty()) {
        throw std::runtime_error("Not signed in");
    }
    // With no enabled rule the count is {0, 0} and no cards are read.
    if (enabledCount(ruleList) == 0) {
        co_return RulesAppliedCount{};
    }
    // Every live card, newest first, read in chunks past the backend's row cap.
    std::vector<Card> all = co_await cards.fetchCards(CardFilter{});
    const std::string owner = ownerId.toStdString();
    // Cards of other users, which come in through shared collections, are dropped so that only the
    // signed-in user's cards get tags.
    std::erase_if(all, [&owner](const Card &card) { return card.userId != owner; });
    const AutoTagRuleRepository *repository = &rules;
    // The lambda holds a pointer to the repository, which must stay alive until every awaited
    // append has finished.
    AppendTags append = [repository](std::vector<std::string> ids, std::vector<std::string> tags) {
        return repository->appendTagsToCards(std::move(ids), std::move(tags));
    };
    const RulesAppliedCount count = co_await applyRulesToCards(std::move(ruleList), std::move(all), append);
    co_return count;
}

QCoro::Task<QString> applyAllRules(std::vector<AutoTagRule> rules, ApplyAllRulesData data,
                                   ApplyAllRulesView view) {
    if (enabledCount(rules) == 0) {
        const QString none = QStringLiteral("Нет активных правил");
        view.show(none, kApplyRulesMessageMs, false);
        co_return none;
    }
    const bool confirmed = co_await view.confirm();
    // Declining shows nothing and returns an empty string.
    if (!confirmed) {
        co_return QString();
    }
    view.show(QStringLiteral("Применяю правила…"), kApplyRulesProgressMs, true);
    QString message;
    std::exception_ptr failure;
    try {
        const RulesAppliedCount count =
            co_await applyRulesToUserCards(*data.cards, *data.rules, std::move(rules), data.ownerId);
        if (data.list) {
            co_await data.list->reloadCardsAsync();
            // The list keeps a failed reload to itself; here it is the action's failure.
            if (data.list && data.list->status() == CardListNotifier::Error && data.list->error()) {
                std::rethrow_exception(data.list->error());
            }
        }
        message = rulesAppliedMessage(count);
    } catch (...) {
        // The failure is kept as an exception_ptr so that a failed read, append or reload all end
        // in the same describeError snack bar after the try.
        failure = std::current_exception();
    }
    if (failure) {
        message = describeError(failure, QStringLiteral("Ошибка."));
    }
    view.show(message, kApplyRulesMessageMs, false);
    co_return message;
}

} // namespace tavrin
