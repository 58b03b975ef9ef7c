#pragma once

// What the settings screen shows of the signed-in account and of the application itself.

#include <QString>
#include <QUrl>
#include <optional>

namespace tavrin {

struct AuthUser;

struct AccountHeader {
    // The user's "display_name", or "User" (also when nobody is signed in).
    QString name;
    // The name's first character upper-cased ("U" for an empty name).
    QString letter;
    // The user's e-mail, or "".
    QString email;

    bool operator==(const AccountHeader &) const = default;
};

AccountHeader accountHeaderOf(const std::optional<AuthUser> &user);

// The host name of the public web site, for the "Сайт" row; "" without one.
QString siteHostOf(const QUrl &siteBase);

// "<version>.<build>", or "…" while either is unknown.
QString versionLine(const QString &version, const QString &buildNumber);

// This build's version and build number.
QString appVersion();
QString appBuildNumber();

} // namespace tavrin
