/*
 * Backs the share dialog's invite-link section. The user picks a role index and a lifetime index,
 * then create() asks the sharing repository for a token and builds the link from it under the site
 * base. copyLink and shareLink pass that link on through the share targets. The settings, the busy
 * flag and the link are all reported through the single changed signal. Sources come from the
 * current provider scope unless they are passed in directly.
 */
#include "organisation/sharing/invite_link_section_state.h"

#include "common/describe_error.h"
#include "common/qml/snack_bar_controller.h"
#include "data/sharing/sharing_providers.h"
#include "data/sharing/sharing_rules.h"
#include "organisation/sharing/share_dialog_state.h"
#include "platform/state/provider_scope.h"

namespace tavrin {

const std::vector<int> &inviteLifetimeDays() {
    // There are four lifetimes, so valid indexes run from 0 to 3; index 1, the default, gives 7
    // days.
    static const std::vector<int> days{1, 7, 30, 90};
    return days;
}

QString inviteLifetimeLabel(int days) {
    // Only 1 takes the singular form; 7 gives "7 дней".
    return days == 1 ? QStringLiteral("1 день") : QStringLiteral("%1 дней").arg(days);
}

namespace {

// With no scope, or with a provider missing from it, the matching pointers stay null; the site
// base and desktop targets are filled in either way.
InviteLinkSectionState::Sources scopeSources() {
    InviteLinkSectionState::Sources sources;
    if (ProviderScope *scope = ProviderScope::current()) {
        if (SharingProviders *sharing = scope->get<SharingProviders>()) {
            sources.repository = &sharing->repository();
        }
        sources.snackBars = scope->get<SnackBarController>();
    }
    sources.siteBase = scopeSiteBase();
    sources.targets = ShareTargets::desktop();
    return sources;
}

} // namespace

InviteLinkSectionState::InviteLinkSectionState(QObject *parent)
    : InviteLinkSectionState(scopeSources(), parent) {}

InviteLinkSectionState::InviteLinkSectionState(Sources sources, QObject *parent)
    : QObject(parent)
    , m_sources(std::move(sources)) {}

void InviteLinkSectionState::setCollectionId(const QString &id) {
    if (id != m_collectionId) {
        m_collectionId = id;
        emit changed();
    }
}

void InviteLinkSectionState::setRoleIndex(int index) {
    // Any value other than 1 falls back to 0, so both 5 and -1 select the first role.
    const int bounded = index == 1 ? 1 : 0;
    if (bounded != m_roleIndex) {
        m_roleIndex = bounded;
        emit changed();
    }
}

QStringList InviteLinkSectionState::roleChoices() const {
    return roleChoiceLabels();
}

void InviteLinkSectionState::setLifetimeIndex(int index) {
    // An out-of-range index is ignored and the current choice stays, which keeps the at() in
    // lifetimeDays within bounds.
    if (index >= 0 && index < static_cast<int>(inviteLifetimeDays().size()) && index != m_lifetimeIndex) {
        m_lifetimeIndex = index;
        emit changed();
    }
}

QStringList InviteLinkSectionState::lifetimeChoices() const {
    QStringList labels;
    for (const int days : inviteLifetimeDays()) {
        labels << inviteLifetimeLabel(days);
    }
    return labels;
}

int InviteLinkSectionState::lifetimeDays() const {
    return inviteLifetimeDays().at(static_cast<std::size_t>(m_lifetimeIndex));
}

QString InviteLinkSectionState::createLabel() const {
    return m_link.isEmpty() ? QStringLiteral("Создать ссылку") : QStringLiteral("Создать новую");
}

void InviteLinkSectionState::show(const QString &text) const {
    if (m_sources.snackBars) {
        m_sources.snackBars->show(text);
    }
}

void InviteLinkSectionState::create() {
    createAsync();
}

QCoro::Task<> InviteLinkSectionState::createAsync() {
    // A second press is refused while a request runs, and nothing happens without a repository or
    // a collection id.
    if (m_busy || !m_sources.repository || m_collectionId.isEmpty()) {
        co_return;
    }
    m_busy = true;
    emit changed();
    // The Sources copy and the QPointer let the code after the await check whether the object
    // still exists before it touches members.
    QPointer<InviteLinkSectionState> self(this);
    const Sources sources = m_sources;
    const CollaboratorRole role = roleAtChoice(m_roleIndex);
    std::optional<std::string> token;
    std::exception_ptr failure;
    try {
        std::string created =
            co_await sources.repository->createInviteLink(m_collectionId.toStdString(), role, lifetimeDays());
        token = std::move(created);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    // On failure the earlier link stays shown; in both cases busy is cleared and changed is
    // emitted once.
    if (token) {
        m_link = inviteLinkUrl(sources.siteBase, QString::fromStdString(*token));
    } else {
        show(describeError(failure, QStringLiteral("Не удалось создать ссылку.")));
    }
    m_busy = false;
    emit changed();
}

void InviteLinkSectionState::copyLink() {
    // Before the first create the link is still empty, and the helper receives it as it is.
    copyLinkAndTell(m_sources.targets, m_sources.snackBars, m_link);
}

void InviteLinkSectionState::shareLink() {
    shareLinkAndTell(m_sources.targets, m_sources.snackBars, m_link);
}

} // namespace tavrin
