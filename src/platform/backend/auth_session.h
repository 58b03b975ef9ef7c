#pragma once

// The signed-in session and its user as the auth service hands them out, the split of a session
// into the part kept in the credential store (the tokens) and the bookkeeping kept in the
// preference file, and the timing rules of token refresh.

#include <QByteArray>
#include <QString>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>

namespace tavrin {

struct AuthUser {
    QString id;
    QString email;                       // "" when the user has none
    nlohmann::ordered_json userMetadata; // an object, possibly empty
    nlohmann::ordered_json raw;          // the whole user object as the service sent it

    // user_metadata.display_name when it is a text, else "".
    QString displayName() const;

    // None unless the object carries a text id.
    static std::optional<AuthUser> fromJson(const nlohmann::ordered_json &json);

    friend bool operator==(const AuthUser &a, const AuthUser &b) { return a.raw == b.raw; }
};

struct Session {
    QString accessToken;
    QString tokenType = QStringLiteral("bearer");
    qint64 expiresIn = 0; // seconds, as granted
    qint64 expiresAt = 0; // Unix seconds
    QString refreshToken;
    AuthUser user;

    // A token response counts as a session only with access_token, refresh_token and
    // expires_in; expires_at is computed from `now` when the answer lacks it.
    static std::optional<Session> fromResponse(const nlohmann::ordered_json &json,
                                               std::chrono::system_clock::time_point now);

    // What the preference file may hold: no token, only expiry and user.
    nlohmann::ordered_json bookkeeping() const;
    // What goes into the credential store.
    QByteArray secret() const;
    // Joins the two halves again; none when either is damaged or a required part is missing.
    static std::optional<Session> fromStored(const nlohmann::ordered_json &bookkeeping,
                                             const QByteArray &secret);

    friend bool operator==(const Session &, const Session &) = default;
};

// The answer of sign-up and sign-in: a session, or only the user when the e-mail must be
// confirmed first.
struct AuthResponse {
    std::optional<Session> session;
    std::optional<AuthUser> user;
};

// Refresh timing. A request refreshes first when less than the margin is left; the periodic
// check refreshes when the session would expire within the next few checks.
inline constexpr std::chrono::seconds refreshMargin{90};
inline constexpr std::chrono::seconds refreshTick{30};
inline constexpr int refreshTickThreshold = 3;

bool expiresWithinMargin(qint64 expiresAt, std::chrono::system_clock::time_point now);
bool refreshDueOnTick(qint64 expiresAt, std::chrono::system_clock::time_point now);

} // namespace tavrin
