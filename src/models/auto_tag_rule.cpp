/*
 * Converts auto-tag rules and their conditions between backend JSON rows and the structs. Reading
 * uses RowReader, with defaults for the optional keys. Each condition is read on its own, and a
 * failing one is rethrown with its position. Writing builds the insert and update map.
 */
#include "models/auto_tag_rule.h"

#include "models/format_error.h"
#include "models/row_reader.h"

namespace tavrin {

RuleCondition ruleConditionFromJson(const nlohmann::ordered_json &json) {
    const RowReader r("RuleCondition", json);
    RuleCondition condition;
    condition.field = r.enumOr("field", kRuleFieldNames, RuleField::url);
    condition.op = r.enumOr("operator", kRuleOperatorNames, RuleOperator::contains);
    condition.value = r.stringOr("value", "");
    return condition;
}

nlohmann::ordered_json ruleConditionToJson(const RuleCondition &condition) {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["field"] = toName(condition.field);
    json["operator"] = toName(condition.op);
    json["value"] = condition.value;
    return json;
}

RuleCondition copyRuleConditionWith(const RuleCondition &condition, const RuleConditionChanges &changes) {
    // Each field comes from changes when it is set, otherwise from the original condition.
    return {changes.field.value_or(condition.field), changes.op.value_or(condition.op),
            changes.value.value_or(condition.value)};
}

AutoTagRule autoTagRuleFromJson(const nlohmann::ordered_json &row) {
    const RowReader r("AutoTagRule", row);
    AutoTagRule rule;
    rule.id = r.requiredString("id");
    rule.userId = r.requiredString("user_id");
    rule.name = r.requiredString("name");
    rule.enabled = r.boolOr("enabled", true);
    rule.matchAll = r.boolOr("match_all", true);
    rule.sortOrder = r.intOr("sort_order", 0);
    // When find gives no value, the rule keeps an empty condition list.
    if (const nlohmann::ordered_json *conditions = r.find("conditions")) {
        if (!conditions->is_array()) {
            r.fail("conditions", "a list of conditions or null");
        }
        rule.conditions.reserve(conditions->size());
        for (const auto &element : *conditions) {
            try {
                rule.conditions.push_back(ruleConditionFromJson(element));
            } catch (const FormatError &error) {
                // conditions.size() before the failed push is the failing element's position: a
                // bad third element reports "element 2", followed by the inner message.
                throw FormatError("AutoTagRule: key 'conditions', element " +
                                  std::to_string(rule.conditions.size()) + ": " + error.what());
            }
        }
    }
    rule.tags = r.stringList("tags");
    rule.createdAt = r.requiredDateTime("created_at");
    rule.updatedAt = r.requiredDateTime("updated_at");
    return rule;
}

nlohmann::ordered_json autoTagRuleToJson(const AutoTagRule &rule) {
    // Always written as an array, empty when the rule has no conditions; id, created_at and
    // updated_at are not written.
    nlohmann::ordered_json conditions = nlohmann::ordered_json::array();
    for (const RuleCondition &condition : rule.conditions) {
        conditions.push_back(ruleConditionToJson(condition));
    }
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["user_id"] = rule.userId;
    json["name"] = rule.name;
    json["enabled"] = rule.enabled;
    json["match_all"] = rule.matchAll;
    json["sort_order"] = rule.sortOrder;
    json["conditions"] = std::move(conditions);
    json["tags"] = rule.tags;
    return json;
}

} // namespace tavrin
