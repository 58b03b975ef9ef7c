#pragma once

#include "models/date_time.h"
#include "models/enum_names.h"

#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

// The card attribute a condition tests; stored by value name.
enum class RuleField { url, domain, title, description };
// The comparison of a condition; stored by value name (camelCase, as the backend keeps it).
enum class RuleOperator { contains, equals, startsWith, endsWith };

inline constexpr EnumNames<RuleField, 4> kRuleFieldNames{"RuleField",
                                                         {"url", "domain", "title", "description"}};
inline constexpr EnumNames<RuleOperator, 4> kRuleOperatorNames{
    "RuleOperator", {"contains", "equals", "startsWith", "endsWith"}};
inline constexpr std::array<RuleField, 4> kAllRuleFields{RuleField::url, RuleField::domain, RuleField::title,
                                                         RuleField::description};
inline constexpr std::array<RuleOperator, 4> kAllRuleOperators{
    RuleOperator::contains, RuleOperator::equals, RuleOperator::startsWith, RuleOperator::endsWith};

constexpr std::string_view toName(RuleField value) {
    return kRuleFieldNames.nameOf(value);
}
constexpr std::string_view toName(RuleOperator value) {
    return kRuleOperatorNames.nameOf(value);
}
inline std::string toText(RuleField value) {
    return kRuleFieldNames.textOf(value);
}
inline std::string toText(RuleOperator value) {
    return kRuleOperatorNames.textOf(value);
}
constexpr std::optional<RuleField> ruleFieldByName(std::string_view name) {
    return kRuleFieldNames.byName(name);
}
constexpr std::optional<RuleOperator> ruleOperatorByName(std::string_view name) {
    return kRuleOperatorNames.byName(name);
}

// One condition of a rule: `field` tested with `op` against `value`.
struct RuleCondition {
    RuleField field = RuleField::url;
    RuleOperator op = RuleOperator::contains;
    std::string value{};

    bool operator==(const RuleCondition &) const = default;
};

struct RuleConditionChanges {
    std::optional<RuleField> field{};
    std::optional<RuleOperator> op{};
    std::optional<std::string> value{};
};

// A named, ordered, switchable rule that adds its tags to a card when all (or any) of its
// conditions hold; one row of table `auto_tag_rules`.
struct AutoTagRule {
    std::string id{};
    std::string userId{};
    std::string name{};
    bool enabled = true;
    bool matchAll = true; // false: any condition suffices
    int sortOrder = 0;
    std::vector<RuleCondition> conditions{};
    std::vector<std::string> tags{};
    DateTime createdAt{};
    DateTime updatedAt{};

    bool operator==(const AutoTagRule &) const = default;
};

// Unknown names (matched exactly, case-sensitive) read as url and contains; a missing value as
// the empty text. Throws FormatError for a non-object or a value that is not a text.
RuleCondition ruleConditionFromJson(const nlohmann::ordered_json &json);
// field, operator, value.
nlohmann::ordered_json ruleConditionToJson(const RuleCondition &condition);
RuleCondition copyRuleConditionWith(const RuleCondition &condition, const RuleConditionChanges &changes);

// Throws FormatError for a bad row, including any bad element of `conditions`.
AutoTagRule autoTagRuleFromJson(const nlohmann::ordered_json &row);
// The insert and update map: user_id, name, enabled, match_all, sort_order, conditions, tags.
nlohmann::ordered_json autoTagRuleToJson(const AutoTagRule &rule);

} // namespace tavrin
