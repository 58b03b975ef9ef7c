#pragma once

// The auto-tag rules as pure functions: whether a rule holds for a card, the tags a new card gets
// from the enabled rules, and the grouping of a bulk application into one write per rule.

#include "models/auto_tag_rule.h"
#include "models/card.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavrin {

// The host of a URL text, lower-cased, without a leading "www."; "" when the text does not parse
// or has no scheme (and so no host). International hosts come out in their Unicode form, so that
// a Cyrillic domain compares as text.
QString domainOfUrl(const QString &url);

// Whether `rule` holds for a card with these attributes. A disabled rule, or one without
// conditions, never holds. The condition values are trimmed and lower-cased; the card's texts are
// lower-cased only. The domain is the given one when it is not empty, else the URL's host.
bool matchesCard(const AutoTagRule &rule, const QString &url, const QString &title,
                 const std::optional<QString> &description = std::nullopt,
                 const std::optional<QString> &domain = std::nullopt);
bool matchesCard(const AutoTagRule &rule, const Card &card);

// The card's tags followed by the tags of every rule that holds for it, in rule order, each tag
// once (exact comparison) at its first place.
std::vector<std::string> autoTagsForCard(const std::vector<std::string> &existingTags,
                                         const std::vector<AutoTagRule> &rules, const QString &url,
                                         const QString &title,
                                         const std::optional<QString> &description = std::nullopt,
                                         const std::optional<QString> &domain = std::nullopt);

// One write of a bulk application: the cards a rule holds for, in card order, and its tags.
struct RuleApplication {
    std::vector<std::string> cardIds;
    std::vector<std::string> tags;
};

// What a bulk application did: the enabled rules that matched at least one card, and the
// distinct cards that received tags.
struct RulesAppliedCount {
    int rulesApplied = 0;
    int cardsTouched = 0;

    bool operator==(const RulesAppliedCount &) const = default;
};

// The applications of the enabled `rules` to `cards`, in rule order: one per rule that holds for
// some card, also when it has no tags to add (it then counts as applied and writes nothing).
std::vector<RuleApplication> planRuleApplications(const std::vector<AutoTagRule> &rules,
                                                  const std::vector<Card> &cards);

// Appends tags to cards on the backend (appendTagsToCards).
using AppendTags =
    std::function<QCoro::Task<>(std::vector<std::string> cardIds, std::vector<std::string> tags)>;

// Applies the enabled rules to the cards: one append per matching rule with tags, one after the
// other, in rule order, never one per card. Throws the first failed append; earlier appends stay.
QCoro::Task<RulesAppliedCount> applyRulesToCards(std::vector<AutoTagRule> rules, std::vector<Card> cards,
                                                 AppendTags append);

// How many of the rules are enabled.
int enabledCount(const std::vector<AutoTagRule> &rules);

// The snack bar text after applying all rules.
QString rulesAppliedMessage(const RulesAppliedCount &count);

} // namespace tavrin
