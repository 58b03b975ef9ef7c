/*
 * Keeps an ordered list of named invalidation callbacks. A provider is wrapped into a callback;
 * invalidateAll calls every entry in the order it was added.
 */
#include "data/auth/user_scoped_providers.h"

#include "platform/state/provider.h"

namespace tavrin {

void UserScopedProviders::add(const QString &name, ProviderBase *provider) {
    // The provider is held through a QPointer, so its callback does nothing once the provider has
    // been destroyed.
    QPointer<ProviderBase> guard(provider);
    add(name, [guard] {
        if (guard) {
            guard->invalidate();
        }
    });
}

void UserScopedProviders::add(const QString &name, std::function<void()> invalidate) {
    // Every call appends an entry, also under a name already used; names() then lists such a name
    // more than once.
    m_entries.push_back(Entry{name, std::move(invalidate)});
}

void UserScopedProviders::invalidateAll() const {
    for (const Entry &entry : m_entries) {
        entry.invalidate();
    }
}

QStringList UserScopedProviders::names() const {
    QStringList result;
    for (const Entry &entry : m_entries) {
        result.append(entry.name);
    }
    return result;
}

} // namespace tavrin
