/*
 * Backs the QML rule editor sheet. RuleEditorState keeps the name, tags and flags in m_values but
 * hands the condition rows to RuleConditionsModel, which gives each row a key from a counter that
 * only grows. QML edits a row by that key through the setCondition methods, which pass through
 * update() to the model's replace. Each accepted change emits changed(), which is the notify
 * signal for the state's changing properties, canSave included. values() joins the two halves
 * again for saving, and builtRule hands the built rule to QML as an opaque QVariant.
 */
#include "organisation/core/auto_tags/rule_editor_state.h"

#include "data/auth/auth_state_provider.h"
#include "platform/state/provider_scope.h"

#include <QVariantMap>

namespace tavrin {

int RuleConditionsModel::rowCount(const QModelIndex &parent) const {
    // This is a flat list, so a valid parent has no child rows.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant RuleConditionsModel::data(const QModelIndex &index, int role) const {
    // checkIndex rejects indexes of other models, rows out of range and non-top-level indexes
    // before m_rows is read.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const Row &row = m_rows[static_cast<std::size_t>(index.row())];
    switch (role) {
    case KeyRole:
        return row.key;
    case FieldRole:
        // Field and operator are exposed as their toName strings, the same strings fieldChoices
        // and operatorChoices offer as values.
        return QString::fromLatin1(toName(row.condition.field));
    case OperatorRole:
        return QString::fromLatin1(toName(row.condition.op));
    case ValueRole:
        return QString::fromStdString(row.condition.value);
    default:
        return {};
    }
}

QHash<int, QByteArray> RuleConditionsModel::roleNames() const {
    return {
        {KeyRole, "conditionKey"}, {FieldRole, "field"}, {OperatorRole, "conditionOperator"}, {ValueRole, "value"}};
}

void RuleConditionsModel::reset(const std::vector<RuleCondition> &conditions) {
    // m_nextKey is not reset. Example: rows keyed 1 and 2, then a reset with one condition, give
    // that row key 3, so a key held from before the reset never matches a new row.
    beginResetModel();
    m_rows.clear();
    for (const RuleCondition &condition : conditions) {
        m_rows.push_back({m_nextKey++, condition});
    }
    endResetModel();
}

int RuleConditionsModel::append(const RuleCondition &condition) {
    const int row = rowCount();
    // The new row always goes at the end, and its key, not its row number, is what callers keep.
    beginInsertRows({}, row, row);
    m_rows.push_back({m_nextKey++, condition});
    endInsertRows();
    return m_rows.back().key;
}

int RuleConditionsModel::rowOf(int key) const {
    // This is a linear search by key; -1 means the key is unknown, and every caller treats that as
    // failure.
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].key == key) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool RuleConditionsModel::remove(int key) {
    const int row = rowOf(key);
    if (row < 0) {
        return false;
    }
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
    return true;
}

bool RuleConditionsModel::replace(int key, const RuleCondition &condition) {
    const int row = rowOf(key);
    if (row < 0) {
        return false;
    }
    Row &held = m_rows[static_cast<std::size_t>(row)];
    // An identical condition emits no dataChanged, but the method still returns true because the
    // key exists.
    if (held.condition == condition) {
        return true;
    }
    held.condition = condition;
    // Only the three condition roles are announced, because a row's key never changes.
    emit dataChanged(index(row), index(row), {FieldRole, OperatorRole, ValueRole});
    return true;
}

const RuleCondition *RuleConditionsModel::find(int key) const {
    const int row = rowOf(key);
    // The pointer points into m_rows, so it is valid only until the next reset, append or remove.
    // update copies from it before replace, which does not resize the vector.
    return row < 0 ? nullptr : &m_rows[static_cast<std::size_t>(row)].condition;
}

std::vector<RuleCondition> RuleConditionsModel::conditions() const {
    std::vector<RuleCondition> conditions;
    conditions.reserve(m_rows.size());
    for (const Row &row : m_rows) {
        conditions.push_back(row.condition);
    }
    return conditions;
}

RuleEditorState::RuleEditorState(QObject *parent)
    : QObject(parent) {
    // Without a scope or a CurrentUserProvider, m_userId stays empty until setSignedInUserId is
    // called.
    if (ProviderScope *scope = ProviderScope::current()) {
        if (const CurrentUserProvider *user = scope->get<CurrentUserProvider>()) {
            m_userId = user->userId();
        }
    }
    // The state starts as a new rule, so the model has one row before QML calls startWith.
    start(std::nullopt);
}

void RuleEditorState::start(const std::optional<AutoTagRule> &rule) {
    m_values = ruleEditorValuesFor(rule);
    m_conditions.reset(m_values.conditions);
    // After this line the model is the only holder of the conditions; values() rebuilds the list
    // from it, so no stale copy can be saved.
    m_values.conditions.clear(); // the model holds them from here on
    emit changed();
}

void RuleEditorState::startWith(const QVariant &rule) {
    // A QVariant that cannot convert to AutoTagRule, such as an empty one, starts a new rule.
    start(rule.canConvert<AutoTagRule>() ? std::optional<AutoTagRule>(rule.value<AutoTagRule>())
                                         : std::nullopt);
}

QString RuleEditorState::heading() const {
    return m_values.edited ? QStringLiteral("Редактировать") : QStringLiteral("Новое правило");
}

void RuleEditorState::setName(const QString &name) {
    if (name != m_values.name) {
        m_values.name = name;
        emit changed();
    }
}

void RuleEditorState::setTagsText(const QString &text) {
    if (text != m_values.tagsText) {
        m_values.tagsText = text;
        emit changed();
    }
}

void RuleEditorState::setMatchAll(bool matchAll) {
    if (matchAll != m_values.matchAll) {
        m_values.matchAll = matchAll;
        emit changed();
    }
}

void RuleEditorState::setEnabled(bool enabled) {
    if (enabled != m_values.enabled) {
        m_values.enabled = enabled;
        emit changed();
    }
}

QVariantList RuleEditorState::fieldChoices() const {
    QVariantList choices;
    // Entries follow the order of kAllRuleFields, each pairing the toName value with the label
    // from ruleFieldLabel.
    for (RuleField field : kAllRuleFields) {
        choices.append(QVariantMap{{QStringLiteral("value"), QString::fromLatin1(toName(field))},
                                   {QStringLiteral("label"), ruleFieldLabel(field)}});
    }
    return choices;
}

QVariantList RuleEditorState::operatorChoices() const {
    QVariantList choices;
    for (RuleOperator op : kAllRuleOperators) {
        choices.append(QVariantMap{{QStringLiteral("value"), QString::fromLatin1(toName(op))},
                                   {QStringLiteral("label"), ruleOperatorMenuLabel(op)}});
    }
    return choices;
}

void RuleEditorState::addCondition() {
    m_conditions.append(newRuleCondition());
    emit changed();
}

void RuleEditorState::removeCondition(int key) {
    // The canRemoveConditions check comes first, so the last remaining row is never removed; an
    // unknown key also leaves everything unchanged.
    if (canRemoveConditions() && m_conditions.remove(key)) {
        emit changed();
    }
}

void RuleEditorState::update(RuleConditionChanges changes, int key) {
    const RuleCondition *condition = m_conditions.find(key);
    // An unknown key makes find return null and nothing happens. Otherwise the row is replaced
    // with a copy of its current condition with the changes applied.
    if (condition && m_conditions.replace(key, copyRuleConditionWith(*condition, changes))) {
        emit changed();
    }
}

void RuleEditorState::setConditionField(int key, const QString &field) {
    // A name that ruleFieldByName does not recognise gives no value, so the row is left as it was.
    if (const auto value = ruleFieldByName(field.toStdString())) {
        // The designated initializer sets only field, leaving the other members of the changes at
        // their defaults.
        update(RuleConditionChanges{.field = value}, key);
    }
}

void RuleEditorState::setConditionOperator(int key, const QString &op) {
    if (const auto value = ruleOperatorByName(op.toStdString())) {
        update(RuleConditionChanges{.op = value}, key);
    }
}

void RuleEditorState::setConditionValue(int key, const QString &value) {
    update(RuleConditionChanges{.value = value.toStdString()}, key);
}

RuleEditorValues RuleEditorState::values() const {
    RuleEditorValues values = m_values;
    // The conditions come from the model, because m_values.conditions was cleared in start.
    values.conditions = m_conditions.conditions();
    return values;
}

QVariant RuleEditorState::builtRule() const {
    // Each call builds a fresh rule stamped with the current UTC time; m_userId is used only when
    // the rule is new.
    return QVariant::fromValue(buildRuleFromEditor(values(), m_userId, DateTime::nowUtc()));
}

} // namespace tavrin
