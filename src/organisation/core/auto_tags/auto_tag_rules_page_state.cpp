#include "organisation/core/auto_tags/auto_tag_rules_page_state.h"

#include "common/describe_error.h"
#include "common/qml/snack_bar_controller.h"
#include "data/auto_tags/auto_tag_rule_list_notifier.h"
#include "organisation/core/auto_tags/rule_editor.h"
#include "organisation/core/auto_tags/rule_editor_state.h"
#include "platform/state/provider_scope.h"

#include <QStringList>
#include <algorithm>

namespace tavrin {

namespace {

QStringList tagList(const AutoTagRule &rule) {
    QStringList tags;
    for (const std::string &tag : rule.tags) {
        tags << QString::fromStdString(tag);
    }
    return tags;
}

} // namespace

int AutoTagRulesModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rules.size());
}

QVariant AutoTagRulesModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const AutoTagRule &rule = m_rules[static_cast<std::size_t>(index.row())];
    switch (role) {
    case IdRole:
        return QString::fromStdString(rule.id);
    case NameRole:
        return QString::fromStdString(rule.name);
    case EnabledRole:
        return rule.enabled;
    case SummaryRole:
        return ruleSummary(rule);
    case TagsRole:
        return tagList(rule);
    default:
        return {};
    }
}

QHash<int, QByteArray> AutoTagRulesModel::roleNames() const {
    return {{IdRole, "ruleId"},
            {NameRole, "name"},
            {EnabledRole, "ruleEnabled"},
            {SummaryRole, "summary"},
            {TagsRole, "tags"}};
}

void AutoTagRulesModel::setRules(const std::vector<AutoTagRule> &rules) {
    const bool sameRows = rules.size() == m_rules.size() &&
                          std::equal(rules.begin(), rules.end(), m_rules.begin(),
                                     [](const AutoTagRule &a, const AutoTagRule &b) { return a.id == b.id; });
    if (!sameRows) {
        beginResetModel();
        m_rules = rules;
        endResetModel();
        return;
    }
    for (std::size_t i = 0; i < rules.size(); ++i) {
        if (!(rules[i] == m_rules[i])) {
            m_rules[i] = rules[i];
            const QModelIndex changed = index(static_cast<int>(i));
            emit dataChanged(changed, changed);
        }
    }
}

const AutoTagRule *AutoTagRulesModel::ruleById(const QString &id) const {
    const std::string key = id.toStdString();
    for (const AutoTagRule &rule : m_rules) {
        if (rule.id == key) {
            return &rule;
        }
    }
    return nullptr;
}

AutoTagRulesPageState::AutoTagRulesPageState(QObject *parent)
    : AutoTagRulesPageState(
          ProviderScope::current() ? ProviderScope::current()->get<AutoTagRuleListNotifier>() : nullptr,
          ProviderScope::current() ? ProviderScope::current()->get<SnackBarController>() : nullptr, parent) {}

AutoTagRulesPageState::AutoTagRulesPageState(AutoTagRuleListNotifier *notifier, SnackBarController *snackBars,
                                             QObject *parent)
    : QObject(parent)
    , m_notifier(notifier)
    , m_snackBars(snackBars) {
    if (m_notifier) {
        connect(m_notifier, &ProviderBase::changed, this, &AutoTagRulesPageState::follow);
    } else {
        m_status = Error;
        m_errorText = QStringLiteral("Ошибка.");
    }
}

void AutoTagRulesPageState::componentComplete() {
    follow(); // reading the list starts its load when nothing did
}

void AutoTagRulesPageState::follow() {
    if (!m_notifier) {
        return;
    }
    const auto &value = m_notifier->value();
    Status status = Loading;
    QString errorText;
    if (value.hasError()) {
        status = Error;
        errorText = describeError(value.exception(), QStringLiteral("Ошибка."));
    } else if (!value.isLoading() && value.hasValue()) {
        m_rules.setRules(value.value());
        status = value.value().empty() ? Empty : Ready;
    }
    if (status != m_status || errorText != m_errorText) {
        m_status = status;
        m_errorText = errorText;
        emit statusChanged();
    }
}

QVariant AutoTagRulesPageState::ruleFor(const QString &id) const {
    const AutoTagRule *rule = m_rules.ruleById(id);
    return rule ? QVariant::fromValue(*rule) : QVariant();
}

QString AutoTagRulesPageState::deleteQuestion(const QString &id) const {
    const AutoTagRule *rule = m_rules.ruleById(id);
    const QString name = rule ? QString::fromStdString(rule->name) : QString();
    return QLatin1Char('"') + name + QStringLiteral("\" будет удалено без возможности восстановления.");
}

void AutoTagRulesPageState::saveRule(const QVariant &rule) {
    if (rule.canConvert<AutoTagRule>()) {
        saveRuleAsync(rule.value<AutoTagRule>());
    }
}

void AutoTagRulesPageState::toggleRule(const QString &id) {
    toggleRuleAsync(id);
}

void AutoTagRulesPageState::deleteRule(const QString &id) {
    deleteRuleAsync(id);
}

void AutoTagRulesPageState::applyAllRules() {
    // Stands in until the rule list offers applyAllRules (its confirmation and progress belong to
    // it); connected there in one line.
    if (m_snackBars) {
        m_snackBars->show(QStringLiteral("Этот раздел ещё в разработке."));
    }
}

QCoro::Task<> AutoTagRulesPageState::runWrite(QCoro::Task<> write, QString fallback) {
    const QPointer<AutoTagRulesPageState> self(this);
    const QPointer<SnackBarController> snackBars = m_snackBars;
    QString failure;
    try {
        co_await std::move(write);
    } catch (...) {
        failure = describeError(std::current_exception(), fallback);
    }
    if (failure.isEmpty()) {
        co_return;
    }
    // The snack bar outlives the page: a failure after leaving it is still said.
    if (snackBars) {
        snackBars->show(failure);
    }
    if (self) {
        emit self->rulesRestored();
    }
}

QCoro::Task<> AutoTagRulesPageState::saveRuleAsync(AutoTagRule rule) {
    if (!m_notifier) {
        co_return;
    }
    const bool isNew = rule.id.empty();
    QCoro::Task<> write =
        isNew ? m_notifier->saveNewRule(std::move(rule)) : m_notifier->saveEditedRule(std::move(rule));
    co_await runWrite(std::move(write), QStringLiteral("Не удалось сохранить."));
}

QCoro::Task<> AutoTagRulesPageState::toggleRuleAsync(QString id) {
    if (!m_notifier) {
        co_return;
    }
    QCoro::Task<> write = m_notifier->toggleRuleEnabled(id.toStdString());
    co_await runWrite(std::move(write), QStringLiteral("Не удалось переключить правило."));
}

QCoro::Task<> AutoTagRulesPageState::deleteRuleAsync(QString id) {
    if (!m_notifier) {
        co_return;
    }
    QCoro::Task<> write = m_notifier->deleteRule(id.toStdString());
    co_await runWrite(std::move(write), QStringLiteral("Не удалось удалить правило."));
}

} // namespace tavrin
