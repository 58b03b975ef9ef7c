#pragma once

// Applying the enabled auto-tag rules to every card of the signed-in user: all live cards are
// read page by page (no row cap), cards of other users (in collections shared with this user)
// are left alone, and the tags go out in one procedure call per matching rule.

#include "data/auto_tags/auto_tag_matching.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

namespace tavrin {

class AutoTagRuleRepository;
class CardListNotifier;
class CardRepository;

// Throws the failure of the read or of an append; appends made before it stay.
QCoro::Task<RulesAppliedCount> applyRulesToUserCards(const CardRepository &cards,
                                                     const AutoTagRuleRepository &rules,
                                                     std::vector<AutoTagRule> ruleList, QString ownerId);

// What the rules screen lends "Применить ко всем закладкам".
struct ApplyAllRulesView {
    // The apply-to-all dialog: true only for a confirmed "Применить" while the screen is shown.
    std::function<QCoro::Task<bool>()> confirm;
    // Shows a snack bar for `durationMs` in place of the one shown; `progress` adds the small
    // progress indicator.
    std::function<void(const QString &text, int durationMs, bool progress)> show;
};

// Where applyAllRules reads and writes.
struct ApplyAllRulesData {
    const CardRepository *cards = nullptr;
    const AutoTagRuleRepository *rules = nullptr;
    QString ownerId;
    // Reloaded (awaited) after the tags went out, so that every list shows them.
    QPointer<CardListNotifier> list;
};

inline constexpr int kApplyRulesMessageMs = 4000;
inline constexpr int kApplyRulesProgressMs = 60000;

// "Применить ко всем закладкам": with no enabled rule "Нет активных правил" and nothing else;
// otherwise the confirmation, the progress, every enabled rule applied to the user's cards, the
// card list reloaded and the result (rulesAppliedMessage), or describeError of the failure with
// "Ошибка." (tags appended before it stay). `rules` is the rule list as held (empty while it
// loads or failed). The message shown last is returned; empty when the user declined.
QCoro::Task<QString> applyAllRules(std::vector<AutoTagRule> rules, ApplyAllRulesData data,
                                   ApplyAllRulesView view);

} // namespace tavrin
