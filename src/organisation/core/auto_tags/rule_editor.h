#pragma once

// The rules of the auto-tag rule editor: what a rule reads like in the list, how the tags text is
// split, when a rule may be saved, and the rule the editor's input makes.

#include "models/auto_tag_rule.h"

#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace tavrin {

// The editor's input, started from the rule being edited or from nothing.
struct RuleEditorValues {
    QString name;
    QString tagsText;
    bool matchAll = true;
    bool enabled = true;
    std::vector<RuleCondition> conditions;
    // The rule being edited; none for a new one.
    std::optional<AutoTagRule> edited;
};

// The condition a new row starts with: domain, contains, empty.
RuleCondition newRuleCondition();

// A new rule: empty texts, all conditions, enabled, one new condition. An edited rule: its name,
// its tags joined with ", ", its flags and conditions (one new condition when it has none).
RuleEditorValues ruleEditorValuesFor(const std::optional<AutoTagRule> &rule);

// The labels of the list's summary and of the editor's drop-downs.
QString ruleFieldLabel(RuleField field);
QString ruleOperatorSummaryLabel(RuleOperator op);
QString ruleOperatorMenuLabel(RuleOperator op);

// "Нет условий", or each condition as `<field> <operator> "<value>"`, joined with " И " when all
// must hold and " ИЛИ " when any suffices.
QString ruleSummary(const AutoTagRule &rule);

// Split at commas, trimmed, lower-cased, empty parts dropped, repeats dropped (first kept).
std::vector<std::string> parseRuleTags(const QString &tagsText);

// A name, at least one condition with a value and at least one tag (all ignoring blanks).
bool canSaveRule(const RuleEditorValues &values);

// The rule to store: the edited rule's id, owner, order and creation time, or "", the signed-in
// user, 0 and now for a new one; the trimmed name; the conditions whose value is not blank, with
// their values as typed; the parsed tags; updated now.
AutoTagRule buildRuleFromEditor(const RuleEditorValues &values, const QString &signedInUserId,
                                const DateTime &now);

} // namespace tavrin
