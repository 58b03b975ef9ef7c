#pragma once

// The providers whose content belongs to one signed-in user. When the user changes they are all
// invalidated, in the order they were added, so that each refetches for the new user. Every
// feature adds its own when the scope makes them.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace tavrin {

class ProviderBase;

class UserScopedProviders {
public:
    // A provider; skipped once it is gone.
    void add(const QString &name, ProviderBase *provider);
    // Anything else that holds one user's state (a family to clear).
    void add(const QString &name, std::function<void()> invalidate);

    void invalidateAll() const;
    QStringList names() const;

private:
    struct Entry {
        QString name;
        std::function<void()> invalidate;
    };
    std::vector<Entry> m_entries;
};

} // namespace tavrin
