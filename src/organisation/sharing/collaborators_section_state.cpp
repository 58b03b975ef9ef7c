/*
 * Drives the share dialog's members section. Setting a collection id points a ProviderWatch at
 * that collection's collaborators provider, and listChanged then makes the view re-read status,
 * errorText and the rows, which come straight from the provider's current value. Inviting first
 * asks the repository to add the e-mail as a member; if that throws, it creates an invite link and
 * asks the backend to mail it, and if mailing throws too, hands the link to the platform share
 * target. The async steps each hold a QPointer to the section and report their results in the
 * snack bar.
 */
#include "organisation/sharing/collaborators_section_state.h"

#include "common/describe_error.h"
#include "common/qml/snack_bar_controller.h"
#include "data/collections/collection_list_notifier.h"
#include "data/sharing/sharing_providers.h"
#include "data/sharing/sharing_rules.h"
#include "organisation/sharing/share_dialog_state.h"
#include "platform/state/provider_scope.h"

#include <QVariantMap>

namespace tavrin {

QString avatarLetterOf(const QString &email) {
    // For example "ann@site" gives "A".
    return email.isEmpty() ? QStringLiteral("?") : email.left(1).toUpper();
}

QString inviteShareSubject(const QString &collectionName) {
    return QStringLiteral("Приглашение в «%1»").arg(collectionName);
}

namespace {

CollaboratorsSectionState::Sources scopeSources() {
    CollaboratorsSectionState::Sources sources;
    // With no current scope the three pointers stay null; the site base and the share targets are
    // filled either way.
    if (ProviderScope *scope = ProviderScope::current()) {
        sources.sharing = scope->get<SharingProviders>();
        sources.collections = scope->get<CollectionListNotifier>();
        sources.snackBars = scope->get<SnackBarController>();
    }
    sources.siteBase = scopeSiteBase();
    sources.targets = ShareTargets::desktop();
    return sources;
}

} // namespace

CollaboratorsSectionState::CollaboratorsSectionState(QObject *parent)
    : CollaboratorsSectionState(scopeSources(), parent) {}

CollaboratorsSectionState::CollaboratorsSectionState(Sources sources, QObject *parent)
    : QObject(parent)
    , m_sources(std::move(sources)) {}

CollaboratorsSectionState::~CollaboratorsSectionState() = default;

void CollaboratorsSectionState::setCollectionId(const QString &id) {
    // The same id again keeps the current watch and emits nothing.
    if (id == m_collectionId) {
        return;
    }
    m_collectionId = id;
    emit collectionChanged();
    follow();
}

// Watches the collaborators of the collection for as long as the section shows them.
void CollaboratorsSectionState::follow() {
    // The previous collection's watch is dropped first, so an empty id or a missing sharing source
    // leaves no provider and status reports Error.
    m_provider.reset();
    if (m_sources.sharing && !m_collectionId.isEmpty()) {
        m_provider.watch(m_sources.sharing->collaborators(m_collectionId), this,
                         &CollaboratorsSectionState::listChanged);
    }
    // Emitted even when nothing is watched, so the view re-reads the Error state.
    emit listChanged();
}

void CollaboratorsSectionState::setEmail(const QString &value) {
    if (value != m_email) {
        m_email = value;
        emit emailChanged();
    }
}

void CollaboratorsSectionState::setRoleIndex(int index) {
    // Anything but 1 becomes 0: -1, 2 or 7 all give role 0.
    const int bounded = index == 1 ? 1 : 0;
    if (bounded != m_roleIndex) {
        m_roleIndex = bounded;
        emit roleChanged();
    }
}

QStringList CollaboratorsSectionState::roleChoices() const {
    return roleChoiceLabels();
}

CollaboratorsSectionState::Status CollaboratorsSectionState::status() const {
    if (!m_provider) {
        return Error;
    }
    const AsyncValue<std::vector<Collaborator>> &value = m_provider->peek();
    if (value.hasError()) {
        return Error;
    }
    // A refetch keeps the members on screen.
    return value.hasValue() ? Ready : Loading;
}

QString CollaboratorsSectionState::errorText() const {
    if (!m_provider) {
        return QStringLiteral("Не удалось загрузить.");
    }
    const AsyncValue<std::vector<Collaborator>> &value = m_provider->peek();
    return value.hasError() ? describeError(value.exception(), QStringLiteral("Не удалось загрузить."))
                            : QString();
}

QVariantList CollaboratorsSectionState::collaborators() const {
    QVariantList rows;
    // An error gives no rows even if an earlier list is still held.
    if (!m_provider || !m_provider->peek().hasValue() || m_provider->peek().hasError()) {
        return rows;
    }
    for (const Collaborator &collaborator : m_provider->peek().value()) {
        const QString email = QString::fromStdString(collaborator.email);
        rows.append(QVariantMap{{QStringLiteral("userId"), QString::fromStdString(collaborator.userId)},
                                {QStringLiteral("email"), email},
                                {QStringLiteral("roleLabel"), roleLabel(collaborator.role)},
                                {QStringLiteral("avatarLetter"), avatarLetterOf(email)}});
    }
    return rows;
}

void CollaboratorsSectionState::show(const QString &text) const {
    if (m_sources.snackBars) {
        m_sources.snackBars->show(text);
    }
}

void CollaboratorsSectionState::setBusy(bool value) {
    if (value != m_busy) {
        m_busy = value;
        emit busyChanged();
    }
}

QString CollaboratorsSectionState::invitedCollectionName() const {
    const std::optional<Collection> collection =
        m_sources.collections ? m_sources.collections->find(m_collectionId.toStdString()) : std::nullopt;
    // A collection not found in the collection list, or no list at all, falls back to the generic
    // name.
    return collection ? QString::fromStdString(collection->name) : QStringLiteral("коллекция");
}

void CollaboratorsSectionState::invite() {
    inviteAsync();
}

QCoro::Task<> CollaboratorsSectionState::inviteAsync() {
    // Blanks are trimmed away, so "   " counts as empty and nothing happens.
    const QString email = m_email.trimmed();
    // busy keeps a second tap from starting another invite while one is running.
    if (email.isEmpty() || m_busy || !m_sources.sharing) {
        co_return;
    }
    setBusy(true);
    QPointer<CollaboratorsSectionState> self(this);
    SharingProviders *sharing = m_sources.sharing;
    // The collection id and the repository are taken before the await, so the refresh below uses
    // the collection that was invited to, even if the id changes meanwhile.
    const QString collectionId = m_collectionId;
    bool invited = false;
    try {
        co_await sharing->repository().inviteCollaborator(collectionId.toStdString(), email.toStdString(),
                                                          roleAtChoice(m_roleIndex));
        invited = true;
    } catch (...) {
        // Whatever the cause (not registered, already a member), an invite link still reaches them.
    }
    // The section was destroyed during the await: nothing of it may be touched, busy included.
    if (!self) {
        co_return;
    }
    if (invited) {
        setEmail(QString());
        // Only a collaborators provider that is found is invalidated, so the new member appears on
        // the next fetch.
        if (CollaboratorsProvider *provider = sharing->findCollaborators(collectionId)) {
            provider->invalidate();
        }
        show(QStringLiteral("Приглашён: ") + email);
    } else {
        // busy stays set through the whole link fallback and clears only after it.
        co_await inviteByLink(email);
    }
    // Checked again because inviteByLink awaits as well.
    if (self) {
        setBusy(false);
    }
}

QCoro::Task<> CollaboratorsSectionState::inviteByLink(QString email) {
    QPointer<CollaboratorsSectionState> self(this);
    // The sources are copied so the repository and the share target stay reachable across the
    // awaits; sharing is non-null here since inviteAsync returns early without it.
    const Sources sources = m_sources;
    const std::string collectionId = m_collectionId.toStdString();
    const CollaboratorRole role = roleAtChoice(m_roleIndex);
    std::optional<std::string> token;
    std::exception_ptr failure;
    try {
        std::string created = co_await sources.sharing->repository().createInviteLink(collectionId, role, 7);
        // token is set only when no exception was caught, so below it holds a value whenever
        // failure is empty.
        token = std::move(created);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        show(describeError(failure, QStringLiteral("Не удалось пригласить.")));
        co_return;
    }
    const QString link = inviteLinkUrl(sources.siteBase, QString::fromStdString(*token));
    const QString name = invitedCollectionName();
    bool mailed = false;
    try {
        co_await sources.sharing->repository().sendInviteEmail(name.toStdString(), email.toStdString(),
                                                               link.toStdString());
        mailed = true;
    } catch (...) {
        // Handed over by hand below.
    }
    if (!self) {
        co_return;
    }
    if (mailed) {
        setEmail(QString());
        show(QStringLiteral("Приглашение отправлено на ") + email);
        co_return;
    }
    // A share target without a function hands nothing over, but the message asking to send the
    // link by hand still shows.
    if (sources.targets.share) {
        sources.targets.share(link, inviteShareSubject(name));
    }
    show(QStringLiteral("Email недоступен — отправьте ссылку вручную"));
}

void CollaboratorsSectionState::remove(const QString &userId) {
    removeAsync(userId);
}

QCoro::Task<> CollaboratorsSectionState::removeAsync(QString userId) {
    // No sharing source or an empty user id does nothing.
    if (!m_sources.sharing || userId.isEmpty()) {
        co_return;
    }
    QPointer<CollaboratorsSectionState> self(this);
    SharingProviders *sharing = m_sources.sharing;
    const QString collectionId = m_collectionId;
    std::exception_ptr failure;
    try {
        co_await sharing->repository().removeCollaborator(collectionId.toStdString(), userId.toStdString());
    } catch (...) {
        failure = std::current_exception();
    }
    // Only a successful removal refreshes the list; after a failure the members stay as shown.
    if (!failure) {
        if (CollaboratorsProvider *provider = sharing->findCollaborators(collectionId)) {
            provider->invalidate();
        }
    }
    // The error is shown only while the section still exists.
    if (self && failure) {
        show(describeError(failure, QStringLiteral("Не удалось.")));
    }
}

} // namespace tavrin
