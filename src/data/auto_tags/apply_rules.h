#pragma once

// Applying the enabled auto-tag rules to every card of the signed-in user: all live cards are
// read page by page (no row cap), cards of other users (in collections shared with this user)
// are left alone, and the tags go out in one procedure call per matching rule.

#include "data/auto_tags/auto_tag_matching.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <vector>

namespace tavrin {

class AutoTagRuleRepository;
class CardRepository;

// Throws the failure of the read or of an append; appends made before it stay.
QCoro::Task<RulesAppliedCount> applyRulesToUserCards(const CardRepository &cards,
                                                     const AutoTagRuleRepository &rules,
                                                     std::vector<AutoTagRule> ruleList, QString ownerId);

} // namespace tavrin
