/*
 * Backs the share dialog's public-link controls. Every property except busy is computed afresh
 * from the collection list notifier on each read, and the notifier's changed signal is forwarded
 * as this object's changed, so QML re-reads them whenever the list moves. The constructor acquires
 * the notifier and the destructor releases it, so the pair spans the object's whole life. Toggling
 * runs as a coroutine that holds the busy flag across the request and reports a failure through
 * the snack bar; copy and share hand the current link to the share targets.
 */
#include "organisation/sharing/share_dialog_state.h"

#include "common/describe_error.h"
#include "common/qml/snack_bar_controller.h"
#include "data/collections/collection_list_notifier.h"
#include "data/sharing/sharing_rules.h"
#include "platform/backend/backend_client.h"
#include "platform/state/provider_scope.h"

namespace tavrin {

// Each step may come up empty: with no current scope or no backend client in it, the result is an
// empty URL.
QUrl scopeSiteBase() {
    ProviderScope *scope = ProviderScope::current();
    BackendClient *backend = scope ? scope->get<BackendClient>() : nullptr;
    return backend ? backend->config().publicSiteBase : QUrl();
}

namespace {

// Without a current scope, collections and snack bars stay null, so found() is false and messages
// are silently dropped; the site base and the desktop targets are filled in either way.
ShareDialogState::Sources scopeSources() {
    ShareDialogState::Sources sources;
    if (ProviderScope *scope = ProviderScope::current()) {
        sources.collections = scope->get<CollectionListNotifier>();
        sources.snackBars = scope->get<SnackBarController>();
    }
    sources.siteBase = scopeSiteBase();
    sources.targets = ShareTargets::desktop();
    return sources;
}

} // namespace

ShareDialogState::ShareDialogState(QObject *parent)
    : ShareDialogState(scopeSources(), parent) {}

ShareDialogState::ShareDialogState(Sources sources, QObject *parent)
    : QObject(parent)
    , m_sources(std::move(sources)) {
    // Acquire here is paired with release in the destructor under the same null check, so a null
    // notifier skips both.
    if (m_sources.collections) {
        connect(m_sources.collections, &ProviderBase::changed, this, &ShareDialogState::changed);
        m_sources.collections->acquire();
        m_sources.collections->value();
    }
}

ShareDialogState::~ShareDialogState() {
    if (m_sources.collections) {
        m_sources.collections->release();
    }
}

void ShareDialogState::setCollectionId(const QString &id) {
    // Only a real change emits, because every property shares the changed signal and each emit
    // makes QML re-read all of them.
    if (id != m_collectionId) {
        m_collectionId = id;
        emit changed();
    }
}

bool ShareDialogState::found() const {
    return m_sources.collections && m_sources.collections->find(m_collectionId.toStdString()).has_value();
}

// False both without a notifier and when the id is not in the loaded list.
bool ShareDialogState::linkOn() const {
    if (!m_sources.collections) {
        return false;
    }
    const std::optional<Collection> collection = m_sources.collections->find(m_collectionId.toStdString());
    return collection && publicLinkOn(*collection);
}

QString ShareDialogState::publicLink() const {
    if (!linkOn()) {
        return {};
    }
    // Reaching this line means linkOn() just found the collection in the notifier, so the lookup
    // repeats it on the same thread.
    const std::optional<Collection> collection = m_sources.collections->find(m_collectionId.toStdString());
    return publicLinkUrl(m_sources.siteBase, QString::fromStdString(*collection->publicSlug));
}

void ShareDialogState::show(const QString &text) const {
    if (m_sources.snackBars) {
        m_sources.snackBars->show(text);
    }
}

void ShareDialogState::togglePublicLink() {
    // The returned task is dropped: the coroutine runs synchronously up to its first suspension,
    // and the rest continues when the request completes.
    togglePublicLinkAsync();
}

QCoro::Task<> ShareDialogState::togglePublicLinkAsync() {
    // The busy check turns a second toggle into a no-op while one is still running, so two
    // requests cannot race.
    if (m_busy || !m_sources.collections || !found()) {
        co_return;
    }
    // The direction is fixed before suspending: a link that is on gives switchOn false and
    // therefore a makeCollectionPrivate request.
    const bool switchOn = !linkOn();
    m_busy = true;
    emit busyChanged();
    // The dialog may be destroyed while the request is pending; the id is copied so a collectionId
    // changed meanwhile cannot redirect it.
    QPointer<ShareDialogState> self(this);
    QPointer<CollectionListNotifier> collections = m_sources.collections;
    const std::string id = m_collectionId.toStdString();
    std::exception_ptr failure;
    try {
        if (switchOn) {
            co_await collections->makeCollectionPublic(id);
        } else {
            co_await collections->makeCollectionPrivate(id);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // If the dialog is gone, no member may be touched, so neither the error message nor the busy
    // reset happens.
    if (!self) {
        co_return;
    }
    if (failure) {
        show(describeError(failure, QStringLiteral("Не удалось.")));
    }
    m_busy = false;
    emit busyChanged();
}

void ShareDialogState::copyPublicLink() {
    copyLinkAndTell(m_sources.targets, m_sources.snackBars, publicLink());
}

void ShareDialogState::sharePublicLink() {
    shareLinkAndTell(m_sources.targets, m_sources.snackBars, publicLink());
}

} // namespace tavrin
