/*
 * Turns the auth service's JSON into AuthUser and Session values, splits a session into a token
 * secret and preference bookkeeping and joins them back, and decides when a refresh is due.
 * fromResponse reads a fresh token answer. bookkeeping and secret are written separately, and
 * fromStored rejects the session when either half is damaged or lacks a required field. Both
 * timing checks use remaining(), measured from expires_at in whole Unix seconds to the given clock
 * reading.
 */
#include "platform/backend/auth_session.h"

namespace tavrin {

namespace {

using Json = nlohmann::ordered_json;

// Absent or non-string values yield none; an empty string still comes back as text, so callers
// that need content check isEmpty themselves.
std::optional<QString> textField(const Json &object, const char *key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) {
        return std::nullopt;
    }
    return QString::fromStdString(it->get<std::string>());
}

// Accepts any JSON number; a float is truncated toward zero, so 3599.9 becomes 3599. A number sent
// as text, such as "3600", yields none.
std::optional<qint64> integerField(const Json &object, const char *key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number()) {
        return std::nullopt;
    }
    if (it->is_number_float()) {
        return qint64(it->get<double>());
    }
    return it->get<qint64>();
}

qint64 unixSeconds(std::chrono::system_clock::time_point time) {
    return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
}

// Negative once past expiry: expiresAt 1000 with now at 950.5 s gives 49500 ms.
std::chrono::milliseconds remaining(qint64 expiresAt, std::chrono::system_clock::time_point now) {
    const auto expiry = std::chrono::system_clock::time_point(std::chrono::seconds(expiresAt));
    return std::chrono::duration_cast<std::chrono::milliseconds>(expiry - now);
}

} // namespace

QString AuthUser::displayName() const {
    return userMetadata.is_object() ? textField(userMetadata, "display_name").value_or(QString()) : QString();
}

std::optional<AuthUser> AuthUser::fromJson(const Json &json) {
    if (!json.is_object()) {
        return std::nullopt;
    }
    const std::optional<QString> id = textField(json, "id");
    // An empty id counts as missing, so a user needs a non-empty text id.
    if (!id || id->isEmpty()) {
        return std::nullopt;
    }
    AuthUser user;
    user.id = *id;
    user.email = textField(json, "email").value_or(QString());
    const auto metadata = json.find("user_metadata");
    // Metadata that is absent or not an object becomes an empty object, so displayName and callers
    // always see an object.
    user.userMetadata = metadata != json.end() && metadata->is_object() ? *metadata : Json::object();
    // raw is what operator== compares and what bookkeeping stores, so a change anywhere in the
    // user object counts as a different user.
    user.raw = json;
    return user;
}

std::optional<Session> Session::fromResponse(const Json &json, std::chrono::system_clock::time_point now) {
    if (!json.is_object()) {
        return std::nullopt;
    }
    const auto access = textField(json, "access_token");
    const auto refresh = textField(json, "refresh_token");
    const auto expiresIn = integerField(json, "expires_in");
    // These three are required; token_type and expires_at fall back to defaults below.
    if (!access || access->isEmpty() || !refresh || refresh->isEmpty() || !expiresIn) {
        return std::nullopt;
    }
    // A missing user key gives null JSON, which fromJson rejects, so a token answer without a
    // valid user is no session.
    const auto user = AuthUser::fromJson(json.value("user", Json()));
    if (!user) {
        return std::nullopt;
    }
    Session session;
    session.accessToken = *access;
    session.refreshToken = *refresh;
    session.tokenType = textField(json, "token_type").value_or(QStringLiteral("bearer"));
    session.expiresIn = *expiresIn;
    // Without expires_at the expiry is counted from the caller's clock: now at Unix 1000 with
    // expires_in 3600 gives 4600.
    session.expiresAt = integerField(json, "expires_at").value_or(unixSeconds(now) + *expiresIn);
    session.user = *user;
    return session;
}

Json Session::bookkeeping() const {
    // Tokens stay out of this object; the user is kept in its raw form so that fromStored can
    // rebuild it with fromJson.
    return Json{{"version", 1},
                {"token_type", tokenType.toStdString()},
                {"expires_in", expiresIn},
                {"expires_at", expiresAt},
                {"user", user.raw}};
}

QByteArray Session::secret() const {
    const Json json{{"access_token", accessToken.toStdString()},
                    {"refresh_token", refreshToken.toStdString()}};
    return QByteArray::fromStdString(json.dump());
}

std::optional<Session> Session::fromStored(const Json &bookkeeping, const QByteArray &secret) {
    // Parsed without exceptions: a damaged secret becomes a discarded value, which is not an
    // object and so yields none.
    const Json tokens = Json::parse(secret.begin(), secret.end(), nullptr, false);
    if (!bookkeeping.is_object() || !tokens.is_object()) {
        return std::nullopt;
    }
    const auto access = textField(tokens, "access_token");
    const auto refresh = textField(tokens, "refresh_token");
    const auto expiresAt = integerField(bookkeeping, "expires_at");
    const auto user = AuthUser::fromJson(bookkeeping.value("user", Json()));
    if (!access || access->isEmpty() || !refresh || refresh->isEmpty() || !expiresAt || !user) {
        return std::nullopt;
    }
    Session session;
    session.accessToken = *access;
    session.refreshToken = *refresh;
    session.tokenType = textField(bookkeeping, "token_type").value_or(QStringLiteral("bearer"));
    // expires_in may be missing here and becomes 0; timing uses only expiresAt.
    session.expiresIn = integerField(bookkeeping, "expires_in").value_or(0);
    session.expiresAt = *expiresAt;
    session.user = *user;
    return session;
}

bool expiresWithinMargin(qint64 expiresAt, std::chrono::system_clock::time_point now) {
    // With the 90 s margin, 89 s left gives true and exactly 90 s gives false.
    return remaining(expiresAt, now) < refreshMargin;
}

bool refreshDueOnTick(qint64 expiresAt, std::chrono::system_clock::time_point now) {
    // Whole ticks left, rounded down (negative once expired).
    const auto left = remaining(expiresAt, now).count();
    const auto tick = std::chrono::duration_cast<std::chrono::milliseconds>(refreshTick).count();
    // Division rounds toward minus infinity: 95000 ms left gives 3 ticks, due at threshold 3;
    // 120000 ms gives 4, not due; -1 ms gives -1, so an expired session is always due.
    const auto ticksLeft = left >= 0 ? left / tick : -((-left + tick - 1) / tick);
    return ticksLeft <= refreshTickThreshold;
}

} // namespace tavrin
