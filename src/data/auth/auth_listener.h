#pragma once

// The root's reaction to a change of the signed-in user: the one place where the state of the
// previous user is dropped. A sign-in (no user before, one now; also the first event after a
// stored session was restored) starts the rescheduling of reminders; any change of the user id
// invalidates every user-scoped provider. A token refresh of the same user changes nothing.

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace tavrin {

class AuthStateProvider;
class UserScopedProviders;

struct UserChange {
    bool rescheduleReminders = false;
    bool invalidateProviders = false;

    friend bool operator==(const UserChange &, const UserChange &) = default;
};

// What a change from `previous` to `next` user id asks for.
UserChange userChangeBetween(const std::optional<QString> &previous, const std::optional<QString> &next);

class AuthListener : public QObject {
    Q_OBJECT

public:
    // Starts from the provider's current value, which is not itself reacted to.
    AuthListener(AuthStateProvider &authState, const UserScopedProviders &providers,
                 std::function<void()> rescheduleReminders, QObject *parent = nullptr);

signals:
    // After each reaction (for whoever wants to follow them).
    void reacted(tavrin::UserChange change);

private:
    void onAuthStateChanged();

    AuthStateProvider &m_authState;
    const UserScopedProviders &m_providers;
    std::function<void()> m_rescheduleReminders;
    std::optional<QString> m_previousUser;
};

} // namespace tavrin
