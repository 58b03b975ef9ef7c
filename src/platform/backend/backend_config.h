#pragma once

// Where the backend is and the public key every request carries. The values compiled in from the
// build configuration can be replaced at start-up by an env file (the local run and the tests
// point TAVRIN_BACKEND_ENV at the file their backend wrote).

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

namespace tavrin {

struct BackendConfig {
    QUrl baseUrl;        // e.g. https://<ref>.example.co, no trailing slash needed
    QString anonKey;     // public, but still kept out of logs
    QUrl publicSiteBase; // base of the public web pages (password reset); may be empty

    // The values the build was configured with.
    static BackendConfig fromBuild();

    // Takes the known keys (TAVRIN_BACKEND_URL, TAVRIN_ANON_KEY, TAVRIN_PUBLIC_SITE_BASE) from
    // KEY=VALUE lines; blank lines, '#' comments and other keys are skipped, and a value wrapped
    // in matching quotes loses them.
    void applyEnvText(const QByteArray &text);

    // Why this configuration cannot be used, or none.
    std::optional<QString> problem() const;

    // The URL of a service path ("/rest/v1/cards") under the base, query not included.
    QUrl serviceUrl(const QString &path) const;

    // The name under which the client keeps its session: "sb-<first host label>-auth-token".
    QString defaultStorageKey() const;
};

} // namespace tavrin
