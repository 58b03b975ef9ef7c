/*
 * Backs the auto-tag rules page. The page state follows the rule list notifier, copies its value
 * into an AutoTagRulesModel for the view, and maps the notifier's state to Loading, Ready, Empty
 * or Error. Save, toggle and delete hand the notifier's write to runWrite, which shows any failure
 * in a snack bar and emits rulesRestored. Apply-to-all emits applyConfirmationRequested and waits
 * on an ApplyAnswerChannel that answerApply feeds. m_confirmingApply and m_applyAnswer make sure
 * only one answer per question counts, even one given early. The parts come from the current
 * ProviderScope unless the caller passes them.
 */
#include "organisation/core/auto_tags/auto_tag_rules_page_state.h"

#include "common/describe_error.h"
#include "common/qml/snack_bar_controller.h"
#include "data/auth/auth_state_provider.h"
#include "data/auto_tags/apply_rules.h"
#include "data/auto_tags/auto_tag_rule_list_notifier.h"
#include "data/data_providers.h"
#include "organisation/core/auto_tags/rule_editor.h"
#include "organisation/core/auto_tags/rule_editor_state.h"
#include "platform/state/provider_scope.h"

#include <QCoro/QCoroSignal>
#include <QStringList>
#include <algorithm>
#include <memory>

namespace tavrin {

namespace {

// With no current scope, every part stays null and the page starts in Error. The user id is read
// at each call through a guarded pointer, so it becomes empty once the provider is gone.
AutoTagRulesPageState::Parts scopeParts() {
    AutoTagRulesPageState::Parts parts;
    if (ProviderScope *scope = ProviderScope::current()) {
        parts.notifier = scope->get<AutoTagRuleListNotifier>();
        parts.snackBars = scope->get<SnackBarController>();
        parts.data = scope->get<DataProviders>();
        const QPointer<CurrentUserProvider> user = scope->get<CurrentUserProvider>();
        parts.userId = [user] { return user ? user->userId() : QString(); };
    }
    return parts;
}

QStringList tagList(const AutoTagRule &rule) {
    QStringList tags;
    for (const std::string &tag : rule.tags) {
        tags << QString::fromStdString(tag);
    }
    return tags;
}

} // namespace

int AutoTagRulesModel::rowCount(const QModelIndex &parent) const {
    // A flat list: only the invalid root index has rows.
    return parent.isValid() ? 0 : static_cast<int>(m_rules.size());
}

QVariant AutoTagRulesModel::data(const QModelIndex &index, int role) const {
    // Rejects an invalid index, or one from another model, before it is used to index m_rules.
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
    // Rows match when the ids line up in the same order. For example, [a,b] then [a,b'] keeps both
    // rows and signals only row 1, while [a,b] then [b,a] or [a] resets the whole model.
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
        // Compares whole rules, so an unchanged row sends no dataChanged.
        if (!(rules[i] == m_rules[i])) {
            m_rules[i] = rules[i];
            const QModelIndex changed = index(static_cast<int>(i));
            emit dataChanged(changed, changed);
        }
    }
}

// Linear search by id. The pointer points into m_rules, so use it at once: a resetting setRules
// replaces the vector.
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
    : AutoTagRulesPageState(scopeParts(), parent) {}

AutoTagRulesPageState::AutoTagRulesPageState(Parts parts, QObject *parent)
    : QObject(parent)
    , m_notifier(std::move(parts.notifier))
    , m_snackBars(std::move(parts.snackBars))
    , m_data(std::move(parts.data))
    , m_userId(std::move(parts.userId)) {
    // Without a notifier there is nothing to follow: the status stays Error and every action
    // returns at once.
    if (m_notifier) {
        connect(m_notifier, &ProviderBase::changed, this, &AutoTagRulesPageState::follow);
    } else {
        m_status = Error;
        m_errorText = QStringLiteral("Ошибка.");
    }
}

AutoTagRulesPageState::~AutoTagRulesPageState() {
    // Leaving the page with the apply-to-all dialog open counts as "Отмена".
    m_leaving = true;
    answerApply(false);
}

void AutoTagRulesPageState::componentComplete() {
    follow(); // reading the list starts its load when nothing did
}

void AutoTagRulesPageState::follow() {
    if (!m_notifier) {
        return;
    }
    // An error wins over any held value. A value that is loading or missing leaves the status at
    // Loading and the model's old rows in place.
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
    // Emits only on a real change. errorText is part of the test because two different errors
    // share the status Error.
    if (status != m_status || errorText != m_errorText) {
        m_status = status;
        m_errorText = errorText;
        emit statusChanged();
    }
}

QVariant AutoTagRulesPageState::ruleFor(const QString &id) const {
    const AutoTagRule *rule = m_rules.ruleById(id);
    // An unknown id gives an invalid QVariant.
    return rule ? QVariant::fromValue(*rule) : QVariant();
}

QString AutoTagRulesPageState::deleteQuestion(const QString &id) const {
    const AutoTagRule *rule = m_rules.ruleById(id);
    // An unknown id still yields the sentence, with empty quotes.
    const QString name = rule ? QString::fromStdString(rule->name) : QString();
    return QLatin1Char('"') + name + QStringLiteral("\" будет удалено без возможности восстановления.");
}

void AutoTagRulesPageState::saveRule(const QVariant &rule) {
    // A value that does not hold an AutoTagRule is ignored, with no message.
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
    // A press while the question is open is dropped. Once the question is answered, a new press
    // starts another action.
    if (!m_confirmingApply) {
        applyAllRulesAsync();
    }
}

void AutoTagRulesPageState::answerApply(bool confirmed) {
    // Once per question: a second answer (a late dialog callback) changes nothing.
    if (m_confirmingApply && !m_applyAnswer) {
        m_applyAnswer = confirmed;
        // With no channel yet, the answer waits in m_applyAnswer, and the confirm step reads it
        // right after emitting the request.
        if (m_applyChannel) {
            emit m_applyChannel->answered(confirmed);
        }
    }
}

QCoro::Task<QString> AutoTagRulesPageState::applyAllRulesAsync() {
    // The QPointer copies let the coroutine see, after each suspension, whether the page or the
    // snack bars are gone.
    const QPointer<AutoTagRulesPageState> self(this);
    const QPointer<SnackBarController> snackBars = m_snackBars;
    if (!m_notifier || !m_data) {
        const QString failure = QStringLiteral("Ошибка.");
        if (snackBars) {
            snackBars->show(failure);
        }
        co_return failure;
    }
    const auto &held = m_notifier->value();
    // Only a settled, error-free list is applied; otherwise an empty rule list is passed on.
    std::vector<AutoTagRule> rules =
        !held.isLoading() && !held.hasError() && held.hasValue() ? held.value() : std::vector<AutoTagRule>{};

    ApplyAllRulesData data;
    data.cards = &m_data->cardRepository();
    data.rules = &m_data->autoTagRuleRepository();
    // A missing user-id function gives an empty owner id.
    data.ownerId = m_userId ? m_userId() : QString();
    data.list = &m_data->cardList();

    ApplyAllRulesView view;
    view.confirm = [self]() -> QCoro::Task<bool> {
        if (!self || self->m_leaving) {
            co_return false;
        }
        // The confirm step's frame owns the channel, and the unique_ptr frees it when the step
        // returns; the page keeps only a QPointer to it.
        const auto channel = std::make_unique<ApplyAnswerChannel>();
        self->m_applyChannel = channel.get();
        self->m_confirmingApply = true;
        // Cleared before the request is emitted, so an answer given during the emit counts as the
        // answer to this question.
        self->m_applyAnswer.reset();
        emit self->confirmingApplyChanged();
        emit self->applyConfirmationRequested();
        // A view that cannot show the dialog answers at once, before anything waits.
        bool confirmed = false;
        // self is checked again because a handler of the signals just emitted may have destroyed
        // the page.
        if (self && self->m_applyAnswer) {
            confirmed = *self->m_applyAnswer;
        } else if (self) {
            confirmed = co_await qCoro(channel.get(), &ApplyAnswerChannel::answered);
        }
        // The page went while asking: that was a no.
        if (!self || self->m_leaving) {
            co_return false;
        }
        // The dialog state is cleared here rather than in answerApply, so a second answer stays
        // ignored until this point.
        self->m_applyChannel = nullptr;
        self->m_confirmingApply = false;
        emit self->confirmingApplyChanged();
        co_return confirmed;
    };
    // The snack bars belong to the window: the progress and the result are told after the page
    // was left as well.
    view.show = [snackBars](const QString &text, int durationMs, bool progress) {
        if (!snackBars) {
            return;
        }
        if (progress) {
            snackBars->showProgress(text, durationMs);
        } else {
            snackBars->show(text, durationMs);
        }
    };
    // rules, data and view are moved into applyAllRules; the text it returns is passed out as the
    // message shown last.
    const QString shown = co_await tavrin::applyAllRules(std::move(rules), std::move(data), std::move(view));
    co_return shown;
}

QCoro::Task<> AutoTagRulesPageState::runWrite(QCoro::Task<> write, QString fallback) {
    const QPointer<AutoTagRulesPageState> self(this);
    const QPointer<SnackBarController> snackBars = m_snackBars;
    QString failure;
    try {
        // Any exception from the write becomes text through describeError, with the action's own
        // fallback message.
        co_await std::move(write);
    } catch (...) {
        failure = describeError(std::current_exception(), fallback);
    }
    // A successful write says nothing: the list changes through the notifier, and follow picks
    // that up.
    if (failure.isEmpty()) {
        co_return;
    }
    // The snack bar outlives the page: a failure after leaving it is still said.
    if (snackBars) {
        snackBars->show(failure);
    }
    // rulesRestored is emitted only while the page lives, so tiles can put their switches back to
    // the unchanged list.
    if (self) {
        emit self->rulesRestored();
    }
}

QCoro::Task<> AutoTagRulesPageState::saveRuleAsync(AutoTagRule rule) {
    if (!m_notifier) {
        co_return;
    }
    // An empty id marks a rule the editor built from scratch; a filled id edits that rule.
    const bool isNew = rule.id.empty();
    // The notifier's task is created here and awaited inside runWrite, so its failure is caught
    // there.
    QCoro::Task<> write =
        isNew ? m_notifier->saveNewRule(std::move(rule)) : m_notifier->saveEditedRule(std::move(rule));
    co_await runWrite(std::move(write), QStringLiteral("Не удалось сохранить."));
}

QCoro::Task<> AutoTagRulesPageState::toggleRuleAsync(QString id) {
    // A missing notifier makes the toggle do nothing, with no message.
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
    // The id is converted to std::string for the notifier; the QString parameter lives in the
    // coroutine frame until the write ends.
    QCoro::Task<> write = m_notifier->deleteRule(id.toStdString());
    co_await runWrite(std::move(write), QStringLiteral("Не удалось удалить правило."));
}

} // namespace tavrin
