#pragma once

// Where the update host is and what is installed. The host's base address comes from the build
// configuration and may be replaced at start-up from the env file that names the backend (the
// local run publishes its own update host; tests point at theirs).

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace tavrin {

struct UpdateConfig {
    QString baseUrl;          // "<base>/version.json" is the manifest; empty: no update host
    QString installedVersion; // "0.1.0"
    QString installedBuild;   // the build number's text

    static UpdateConfig fromBuild();

    // Takes TAVRIN_UPDATE_URL from KEY=VALUE lines; other keys are skipped.
    void applyEnvText(const QByteArray &text);
};

// Manifests and installers travel over https only, or over plain http to this machine.
bool isTrustedUpdateAddress(const QUrl &url);
// The installer comes from the update host itself: same scheme, host and port as the base.
bool isOnUpdateHost(const QUrl &url, const QUrl &base);

} // namespace tavrin
