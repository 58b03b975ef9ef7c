#pragma once

// The state of the auto-tag rule editor sheet, alive while the sheet is open. Its condition rows
// carry keys that never change while the sheet is open, so that a row's view always edits its own
// condition, also after another row was removed.

#include "organisation/core/auto_tags/rule_editor.h"

#include <QAbstractListModel>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace tavrin {

class RuleConditionsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the rule editor")

public:
    enum Role { KeyRole = Qt::UserRole + 1, FieldRole, OperatorRole, ValueRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void reset(const std::vector<RuleCondition> &conditions);
    int append(const RuleCondition &condition);
    bool remove(int key);
    // Replaces the condition of the row with this key; false for an unknown key.
    bool replace(int key, const RuleCondition &condition);
    const RuleCondition *find(int key) const;
    std::vector<RuleCondition> conditions() const;
    int keyAt(int row) const { return m_rows.at(static_cast<std::size_t>(row)).key; }

private:
    struct Row {
        int key = 0;
        RuleCondition condition;
    };
    int rowOf(int key) const;

    std::vector<Row> m_rows;
    int m_nextKey = 1;
};

class RuleEditorState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString heading READ heading NOTIFY changed)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString tagsText READ tagsText WRITE setTagsText NOTIFY changed)
    Q_PROPERTY(bool matchAll READ matchAll WRITE setMatchAll NOTIFY changed)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    Q_PROPERTY(bool canRemoveConditions READ canRemoveConditions NOTIFY changed)
    Q_PROPERTY(RuleConditionsModel *conditions READ conditions CONSTANT)
    // The labels of the drop-downs, in the order of their values: [{value, label}].
    Q_PROPERTY(QVariantList fieldChoices READ fieldChoices CONSTANT)
    Q_PROPERTY(QVariantList operatorChoices READ operatorChoices CONSTANT)

public:
    explicit RuleEditorState(QObject *parent = nullptr);

    // Starts the editor from the rule (none: a new rule).
    void start(const std::optional<AutoTagRule> &rule);
    // From QML: the rule as the page state handed it out (see AutoTagRulesPageState::ruleFor),
    // or an empty value for a new rule.
    Q_INVOKABLE void startWith(const QVariant &rule);

    QString heading() const;
    QString name() const { return m_values.name; }
    void setName(const QString &name);
    QString tagsText() const { return m_values.tagsText; }
    void setTagsText(const QString &text);
    bool matchAll() const { return m_values.matchAll; }
    void setMatchAll(bool matchAll);
    bool enabled() const { return m_values.enabled; }
    void setEnabled(bool enabled);
    bool canSave() const { return canSaveRule(values()); }
    bool canRemoveConditions() const { return m_conditions.rowCount() > 1; }
    RuleConditionsModel *conditions() { return &m_conditions; }
    QVariantList fieldChoices() const;
    QVariantList operatorChoices() const;

    Q_INVOKABLE void addCondition();
    // While more than one condition is left.
    Q_INVOKABLE void removeCondition(int key);
    // By the value names ("domain", "startsWith"); an unknown name changes nothing.
    Q_INVOKABLE void setConditionField(int key, const QString &field);
    Q_INVOKABLE void setConditionOperator(int key, const QString &op);
    // The text as typed.
    Q_INVOKABLE void setConditionValue(int key, const QString &value);

    // The editor's input as it stands.
    RuleEditorValues values() const;
    // The rule to store (for the page's save), as an opaque value QML hands back.
    Q_INVOKABLE QVariant builtRule() const;

    // The signed-in user's id, for a new rule's owner (from the provider scope by default).
    void setSignedInUserId(QString id) { m_userId = std::move(id); }

signals:
    void changed();

private:
    void update(RuleConditionChanges changes, int key);

    RuleEditorValues m_values;
    RuleConditionsModel m_conditions;
    QString m_userId;
};

} // namespace tavrin

Q_DECLARE_METATYPE(tavrin::AutoTagRule)
