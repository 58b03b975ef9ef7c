#pragma once

// The state of the auto-tag rules page ("/settings/auto-tags"): the rule list as a model, and the
// page's writes. A write runs without the page waiting; the list changes once the backend agreed.
// A failed save, switch or delete leaves the list as it was and says so in a snack bar (the
// switch goes back with the list).

#include "models/auto_tag_rule.h"

#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace tavrin {

class AutoTagRuleListNotifier;
class SnackBarController;

class AutoTagRulesModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the auto-tag rules page")

public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, EnabledRole, SummaryRole, TagsRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Patches the rows to the list: changed rows signal a change, and the rest of the model is
    // rebuilt only when rules came, went or moved.
    void setRules(const std::vector<AutoTagRule> &rules);
    const AutoTagRule *ruleById(const QString &id) const;

private:
    std::vector<AutoTagRule> m_rules;
};

class AutoTagRulesPageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY statusChanged)
    Q_PROPERTY(AutoTagRulesModel *rules READ rules CONSTANT)

public:
    enum Status { Loading, Ready, Empty, Error };
    Q_ENUM(Status)

    explicit AutoTagRulesPageState(QObject *parent = nullptr);
    AutoTagRulesPageState(AutoTagRuleListNotifier *notifier, SnackBarController *snackBars, QObject *parent);

    Status status() const noexcept { return m_status; }
    QString errorText() const { return m_errorText; }
    AutoTagRulesModel *rules() { return &m_rules; }

    // The rule with this id as an opaque value for the editor; empty for an unknown id.
    Q_INVOKABLE QVariant ruleFor(const QString &id) const;
    // The delete dialog's text.
    Q_INVOKABLE QString deleteQuestion(const QString &id) const;

    // With the editor's result (RuleEditorState::builtRule): a rule without id is new.
    Q_INVOKABLE void saveRule(const QVariant &rule);
    Q_INVOKABLE void toggleRule(const QString &id);
    // After the user confirmed.
    Q_INVOKABLE void deleteRule(const QString &id);
    // "Применить ко всем закладкам".
    Q_INVOKABLE void applyAllRules();

    void classBegin() override {}
    void componentComplete() override;

    // Completes when the write started last has ended (for tests).
    QCoro::Task<> saveRuleAsync(AutoTagRule rule);
    QCoro::Task<> toggleRuleAsync(QString id);
    QCoro::Task<> deleteRuleAsync(QString id);

signals:
    void statusChanged();
    // The rule list changed back after a failed write (the switch of a tile follows it).
    void rulesRestored();

private:
    void follow();
    // Runs a write and shows its failure; the list stays as the notifier holds it.
    QCoro::Task<> runWrite(QCoro::Task<> write, QString fallback);

    QPointer<AutoTagRuleListNotifier> m_notifier;
    QPointer<SnackBarController> m_snackBars;
    Status m_status = Loading;
    QString m_errorText;
    AutoTagRulesModel m_rules;
};

} // namespace tavrin
