#include "content/settings/account_header.h"

#include "platform/backend/auth_session.h"
#include "services/update/update_config.h"

namespace tavrin {

AccountHeader accountHeaderOf(const std::optional<AuthUser> &user) {
    AccountHeader header;
    // A blank name would leave the header empty: it reads as no name at all.
    const QString name = user ? user->displayName() : QString();
    header.name = name.trimmed().isEmpty() ? QStringLiteral("User") : name;
    // A name may start with a character outside the basic plane; keep the pair whole.
    const QString shown = header.name.trimmed();
    const qsizetype length = shown.at(0).isHighSurrogate() && shown.size() > 1 ? 2 : 1;
    header.letter = shown.left(length).toUpper();
    header.email = user ? user->email : QString();
    return header;
}

QString siteHostOf(const QUrl &siteBase) {
    return siteBase.isValid() ? siteBase.host() : QString();
}

QString versionLine(const QString &version, const QString &buildNumber) {
    if (version.isEmpty() || buildNumber.isEmpty()) {
        return QStringLiteral("…");
    }
    return version + QLatin1Char('.') + buildNumber;
}

// The installed version and build, as the update check compares them.
QString appVersion() {
    return UpdateConfig::fromBuild().installedVersion;
}

QString appBuildNumber() {
    return UpdateConfig::fromBuild().installedBuild;
}

} // namespace tavrin
