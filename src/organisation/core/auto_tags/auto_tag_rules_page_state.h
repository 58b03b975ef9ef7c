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
#include <functional>
#include <optional>

namespace tavrin {

class AutoTagRuleListNotifier;
class DataProviders;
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

// Carries the apply-to-all dialog's answer to the action waiting for it. It belongs to the waiting
// action, not to the page: an answer given as the page goes still arrives (a queued signal of a
// destroyed sender never does).
class ApplyAnswerChannel : public QObject {
    Q_OBJECT

signals:
    void answered(bool confirmed);
};

class AutoTagRulesPageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY statusChanged)
    Q_PROPERTY(AutoTagRulesModel *rules READ rules CONSTANT)
    // The apply-to-all dialog is open (the action waits for its answer).
    Q_PROPERTY(bool confirmingApply READ confirmingApply NOTIFY confirmingApplyChanged)

public:
    enum Status { Loading, Ready, Empty, Error };
    Q_ENUM(Status)

    // What the page reads and writes through; any part may be missing (the page says "Ошибка.").
    struct Parts {
        QPointer<AutoTagRuleListNotifier> notifier;
        QPointer<SnackBarController> snackBars;
        // The repositories and the card list the apply-to-all action goes through.
        QPointer<DataProviders> data;
        // The signed-in user's id (empty when nobody is).
        std::function<QString()> userId;
    };

    explicit AutoTagRulesPageState(QObject *parent = nullptr);
    AutoTagRulesPageState(Parts parts, QObject *parent);
    ~AutoTagRulesPageState() override;

    Status status() const noexcept { return m_status; }
    QString errorText() const { return m_errorText; }
    AutoTagRulesModel *rules() { return &m_rules; }
    bool confirmingApply() const noexcept { return m_confirmingApply; }

    // The rule with this id as an opaque value for the editor; empty for an unknown id.
    Q_INVOKABLE QVariant ruleFor(const QString &id) const;
    // The delete dialog's text.
    Q_INVOKABLE QString deleteQuestion(const QString &id) const;

    // With the editor's result (RuleEditorState::builtRule): a rule without id is new.
    Q_INVOKABLE void saveRule(const QVariant &rule);
    Q_INVOKABLE void toggleRule(const QString &id);
    // After the user confirmed.
    Q_INVOKABLE void deleteRule(const QString &id);
    // "Применить ко всем закладкам": asks through applyConfirmationRequested and goes on only after
    // answerApply(true); progress, result and failure are told in snack bars.
    Q_INVOKABLE void applyAllRules();
    Q_INVOKABLE void answerApply(bool confirmed);

    void classBegin() override {}
    void componentComplete() override;

    // Completes when the write started last has ended (for tests).
    QCoro::Task<> saveRuleAsync(AutoTagRule rule);
    QCoro::Task<> toggleRuleAsync(QString id);
    QCoro::Task<> deleteRuleAsync(QString id);
    // Completes with the message shown last (empty when the user declined).
    QCoro::Task<QString> applyAllRulesAsync();

signals:
    void statusChanged();
    // The rule list changed back after a failed write (the switch of a tile follows it).
    void rulesRestored();
    void confirmingApplyChanged();
    void applyConfirmationRequested();

private:
    void follow();
    // Runs a write and shows its failure; the list stays as the notifier holds it.
    QCoro::Task<> runWrite(QCoro::Task<> write, QString fallback);

    QPointer<AutoTagRuleListNotifier> m_notifier;
    QPointer<SnackBarController> m_snackBars;
    QPointer<DataProviders> m_data;
    std::function<QString()> m_userId;
    bool m_confirmingApply = false;
    // The dialog's answer, kept for the case it came before the action began to wait for it.
    std::optional<bool> m_applyAnswer;
    QPointer<ApplyAnswerChannel> m_applyChannel;
    bool m_leaving = false;
    Status m_status = Loading;
    QString m_errorText;
    AutoTagRulesModel m_rules;
};

} // namespace tavrin
