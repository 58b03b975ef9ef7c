/*
 * Drives the invite page. Setting the token reads the invite's info once into a RecordRead, and
 * every display getter works from its status and record. accept() asks the repository to join the
 * user, then invalidates the shared-with-me and collection lists and emits accepted. Sign-in state
 * follows the current-user provider. While no record is held (loading, after a failure, or when
 * the invite was not found), the getters return empty strings.
 */
#include "organisation/sharing/invite_page_state.h"

#include "common/describe_error.h"
#include "common/qml/snack_bar_controller.h"
#include "data/auth/auth_state_provider.h"
#include "data/collections/collection_list_notifier.h"
#include "data/repository_error.h"
#include "data/sharing/sharing_providers.h"
#include "data/sharing/sharing_rules.h"
#include "organisation/core/collection_edit_form.h"
#include "platform/state/provider_scope.h"

#include <QUrl>

namespace tavrin {

QString inviteNoticeText(InviteStatus status) {
    // The valid case, and any value no case matches, fall through to the welcome sentence after
    // the switch.
    switch (status) {
    case InviteStatus::expired:
        return QStringLiteral("Срок действия истёк. Попросите владельца создать новую ссылку.");
    case InviteStatus::used:
        return QStringLiteral("Ссылка уже использована. Одноразовое приглашение нельзя принять повторно.");
    case InviteStatus::valid:
        break;
    }
    return QStringLiteral("Приглашение действительно. Нажмите «Принять», чтобы присоединиться.");
}

namespace {

InvitePageState::Sources scopeSources() {
    InvitePageState::Sources sources;
    if (ProviderScope *scope = ProviderScope::current()) {
        if (SharingProviders *sharing = scope->get<SharingProviders>()) {
            sources.repository = &sharing->repository();
        }
        sources.user = scope->get<CurrentUserProvider>();
        sources.sharedWithMe = scope->get<SharedWithMeProvider>();
        sources.collections = scope->get<CollectionListNotifier>();
        sources.snackBars = scope->get<SnackBarController>();
    }
    return sources;
}

} // namespace

InvitePageState::InvitePageState(QObject *parent)
    : InvitePageState(scopeSources(), parent) {}

InvitePageState::InvitePageState(Sources sources, QObject *parent)
    : QObject(parent)
    , m_sources(sources) {
    if (m_sources.user) {
        // User changes are forwarded so that the view re-reads signedIn and closeLocation.
        connect(m_sources.user, &ProviderBase::changed, this, &InvitePageState::signedInChanged);
    }
}

void InvitePageState::setToken(const QString &token) {
    // tokenChanged is emitted and the read started only when take accepts the token; the read is
    // not awaited.
    if (m_token.take(token)) {
        emit tokenChanged();
        loadAsync();
    }
}

QCoro::Task<> InvitePageState::loadAsync() {
    QPointer<InvitePageState> self(this);
    // Without a repository the page goes straight to Failed with its own message rather than
    // staying in Loading.
    if (!m_sources.repository) {
        m_read = RecordRead<InviteInfo>::failed(QStringLiteral("Приглашения недоступны."));
        emit stateChanged();
        co_return;
    }
    QCoro::Task<std::optional<InviteInfo>> reading =
        m_sources.repository->getInviteInfo(token().toStdString());
    RecordRead<InviteInfo> read = co_await readRecord(std::move(reading));
    // If the page was destroyed while the request ran, the result is dropped.
    if (!self) {
        co_return;
    }
    m_read = std::move(read);
    emit stateChanged();
}

QString InvitePageState::collectionName() const {
    return m_read.record ? QString::fromStdString(m_read.record->collectionName) : QString();
}

QString InvitePageState::collectionColor() const {
    return m_read.record ? displayColorText(QString::fromStdString(m_read.record->collectionColor))
                         : QString();
}

QString InvitePageState::roleLine() const {
    return m_read.record ? QStringLiteral("Вас приглашают как ") + roleLabel(m_read.record->role) : QString();
}

QString InvitePageState::inviteStatus() const {
    return m_read.record ? QString::fromLatin1(toName(m_read.record->status)) : QString();
}

QString InvitePageState::noticeText() const {
    return m_read.record ? inviteNoticeText(m_read.record->status) : QString();
}

QString InvitePageState::noticeIcon() const {
    if (!m_read.record) {
        return {};
    }
    // Expired and used invites get their own icons; a valid one reaches the check mark after the
    // switch.
    switch (m_read.record->status) {
    case InviteStatus::expired:
        return QStringLiteral("hourglass_empty");
    case InviteStatus::used:
        return QStringLiteral("lock");
    case InviteStatus::valid:
        break;
    }
    return QStringLiteral("check_circle");
}

bool InvitePageState::signedIn() const {
    return m_sources.user && m_sources.user->signedIn();
}

QString InvitePageState::signInLocation() const {
    // As encodeURIComponent does: everything but letters, digits and -_.!~*'() is escaped.
    const QByteArray next = QUrl::toPercentEncoding(QStringLiteral("/invite/") + token(), "!*'()");
    return QStringLiteral("/login?next=") + QString::fromLatin1(next);
}

QString InvitePageState::closeLocation() const {
    return signedIn() ? QStringLiteral("/home") : QStringLiteral("/login");
}

void InvitePageState::setAccepting(bool value) {
    if (value != m_accepting) {
        m_accepting = value;
        emit acceptingChanged();
    }
}

void InvitePageState::accept() {
    acceptAsync();
}

QCoro::Task<> InvitePageState::acceptAsync() {
    // A repeated press is ignored, and nothing happens without a repository or a token.
    if (m_accepting || !m_sources.repository || token().isEmpty()) {
        co_return;
    }
    setAccepting(true);
    QPointer<InvitePageState> self(this);
    const Sources sources = m_sources;
    // The providers go into QPointers before the await, because any of them, or the page itself,
    // may be gone when the coroutine resumes.
    QPointer<SharedWithMeProvider> sharedWithMe = m_sources.sharedWithMe;
    QPointer<CollectionListNotifier> collections = m_sources.collections;
    QPointer<SnackBarController> snackBars = m_sources.snackBars;
    std::optional<std::string> joined;
    std::exception_ptr failure;
    try {
        std::string id = co_await sources.repository->acceptInvite(token().toStdString());
        joined = std::move(id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The failure is shown even if the page has been destroyed; only clearing the accepting
        // flag needs the page.
        if (snackBars) {
            snackBars->show(describeError(failure, QStringLiteral("Не удалось принять.")));
        }
        if (self) {
            setAccepting(false);
        }
        co_return;
    }
    // Invalidating both lists makes them read again and pick up the newly joined collection,
    // whether or not the page still exists.
    if (sharedWithMe) {
        sharedWithMe->invalidate();
    }
    if (collections) {
        collections->invalidate();
    }
    // The flag stays set: the page is left.
    if (self) {
        emit accepted(QString::fromStdString(*joined));
    }
}

} // namespace tavrin
