/*
 * Converts between a stored auto-tag rule and the editor's input, and renders the Russian labels
 * shown in the rule list and the drop-downs. ruleEditorValuesFor fills the input. canSaveRule
 * decides whether that input may be saved, and buildRuleFromEditor turns it back into a rule. Both
 * of those go through parseRuleTags and hasValue, so a rule that passes canSaveRule is built with
 * a non-empty name, at least one condition and at least one tag.
 */
#include "organisation/core/auto_tags/rule_editor.h"

#include <QSet>
#include <QStringList>
#include <algorithm>

namespace tavrin {

RuleCondition newRuleCondition() {
    return RuleCondition{RuleField::domain, RuleOperator::contains, {}};
}

RuleEditorValues ruleEditorValuesFor(const std::optional<AutoTagRule> &rule) {
    RuleEditorValues values;
    if (rule) {
        values.name = QString::fromStdString(rule->name);
        QStringList tags;
        for (const std::string &tag : rule->tags) {
            tags << QString::fromStdString(tag);
        }
        values.tagsText = tags.join(QStringLiteral(", "));
        values.matchAll = rule->matchAll;
        values.enabled = rule->enabled;
        values.conditions = rule->conditions;
        values.edited = rule;
    }
    // This runs for both branches, so a stored rule that has no conditions also gets one blank row
    // and the editor never shows an empty condition list.
    if (values.conditions.empty()) {
        values.conditions.push_back(newRuleCondition());
    }
    return values;
}

QString ruleFieldLabel(RuleField field) {
    switch (field) {
    case RuleField::domain:
        return QStringLiteral("Домен");
    case RuleField::title:
        return QStringLiteral("Заголовок");
    case RuleField::description:
        return QStringLiteral("Описание");
    case RuleField::url:
        // url leaves the switch and reaches the shared return below, as does any value no case
        // matches, so the function always returns a label.
        break;
    }
    return QStringLiteral("URL");
}

QString ruleOperatorSummaryLabel(RuleOperator op) {
    switch (op) {
    case RuleOperator::equals:
        return QStringLiteral("=");
    case RuleOperator::startsWith:
        return QStringLiteral("начинается с");
    case RuleOperator::endsWith:
        return QStringLiteral("заканчивается на");
    case RuleOperator::contains:
        break;
    }
    return QStringLiteral("содержит");
}

QString ruleOperatorMenuLabel(RuleOperator op) {
    switch (op) {
    case RuleOperator::equals:
        return QStringLiteral("равно");
    case RuleOperator::startsWith:
        return QStringLiteral("начинается");
    case RuleOperator::endsWith:
        return QStringLiteral("заканчивается");
    case RuleOperator::contains:
        break;
    }
    return QStringLiteral("содержит");
}

QString ruleSummary(const AutoTagRule &rule) {
    if (rule.conditions.empty()) {
        return QStringLiteral("Нет условий");
    }
    QStringList parts;
    for (const RuleCondition &condition : rule.conditions) {
        parts << ruleFieldLabel(condition.field) + QLatin1Char(' ') + ruleOperatorSummaryLabel(condition.op) +
                     QStringLiteral(" \"") + QString::fromStdString(condition.value) + QLatin1Char('"');
    }
    // Example: matchAll with the conditions domain contains "a" and title equals "b" gives: Домен
    // содержит "a" И Заголовок = "b".
    return parts.join(rule.matchAll ? QStringLiteral(" И ") : QStringLiteral(" ИЛИ "));
}

std::vector<std::string> parseRuleTags(const QString &tagsText) {
    std::vector<std::string> tags;
    QSet<QString> seen;
    for (const QString &part : tagsText.split(QLatin1Char(','))) {
        // Trimming and lower-casing happen before the duplicate check. Example: "Work, , work"
        // yields the single tag "work", because the blank middle part is dropped and the third
        // part repeats the first.
        const QString tag = part.trimmed().toLower();
        if (tag.isEmpty() || seen.contains(tag)) {
            continue;
        }
        seen.insert(tag);
        tags.push_back(tag.toStdString());
    }
    return tags;
}

namespace {

bool hasValue(const RuleCondition &condition) {
    // A value made only of spaces counts as blank, although the value stays untrimmed wherever it
    // is kept.
    return !QString::fromStdString(condition.value).trimmed().isEmpty();
}

} // namespace

bool canSaveRule(const RuleEditorValues &values) {
    return !values.name.trimmed().isEmpty() &&
           std::any_of(values.conditions.begin(), values.conditions.end(), hasValue) &&
           !parseRuleTags(values.tagsText).empty();
}

AutoTagRule buildRuleFromEditor(const RuleEditorValues &values, const QString &signedInUserId,
                                const DateTime &now) {
    AutoTagRule rule;
    // An edited rule keeps its identity and creation time. A new rule leaves id and sortOrder as
    // AutoTagRule constructs them.
    if (values.edited) {
        rule.id = values.edited->id;
        rule.userId = values.edited->userId;
        rule.sortOrder = values.edited->sortOrder;
        rule.createdAt = values.edited->createdAt;
    } else {
        rule.userId = signedInUserId.toStdString();
        rule.createdAt = now;
    }
    rule.name = values.name.trimmed().toStdString();
    rule.enabled = values.enabled;
    rule.matchAll = values.matchAll;
    for (const RuleCondition &condition : values.conditions) {
        // Blank rows are dropped here; a kept condition keeps its value as typed, including
        // surrounding spaces.
        if (hasValue(condition)) {
            rule.conditions.push_back(condition);
        }
    }
    rule.tags = parseRuleTags(values.tagsText);
    rule.updatedAt = now;
    return rule;
}

} // namespace tavrin
