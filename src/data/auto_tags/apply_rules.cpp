#include "data/auto_tags/apply_rules.h"

#include "data/auto_tags/auto_tag_rule_repository.h"
#include "data/cards/card_repository.h"

#include <stdexcept>

namespace tavrin {

QCoro::Task<RulesAppliedCount> applyRulesToUserCards(const CardRepository &cards,
                                                     const AutoTagRuleRepository &rules,
                                                     std::vector<AutoTagRule> ruleList, QString ownerId) {
    if (ownerId.isEmpty()) {
        throw std::runtime_error("Not signed in");
    }
    if (enabledCount(ruleList) == 0) {
        co_return RulesAppliedCount{};
    }
    // Every live card, newest first, read in chunks past the backend's row cap.
    std::vector<Card> all = co_await cards.fetchCards(CardFilter{});
    const std::string owner = ownerId.toStdString();
    std::erase_if(all, [&owner](const Card &card) { return card.userId != owner; });
    const AutoTagRuleRepository *repository = &rules;
    AppendTags append = [repository](std::vector<std::string> ids, std::vector<std::string> tags) {
        return repository->appendTagsToCards(std::move(ids), std::move(tags));
    };
    const RulesAppliedCount count = co_await applyRulesToCards(std::move(ruleList), std::move(all), append);
    co_return count;
}

} // namespace tavrin
