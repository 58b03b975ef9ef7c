#pragma once

// A fresh account on the local backend with its own signed-in client, and quick seeding of its
// cards: rows go in as bulk inserts, hundreds per request, so that tests and benchmarks can fill
// an account of thousands of cards in a few seconds.

#include "backend_test_support.h"
#include "platform/preferences.h"

#include <QTemporaryDir>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace tavrin::test {

class TestAccount {
public:
    // Signs up a new user; `baseUrl` replaces the backend's address (a relay in front of it).
    // Throws std::runtime_error when the backend refuses.
    static std::unique_ptr<TestAccount> create(const LocalBackend &backend, const QString &tag,
                                               std::optional<QUrl> baseUrl = std::nullopt);
    ~TestAccount();

    BackendClient &client() const noexcept { return *m_client; }
    const QString &userId() const noexcept { return m_userId; }
    const QString &email() const noexcept { return m_email; }

    // Inserts card rows (each gets this user's id unless it names one), in chunks; their ids in
    // the given order. Throws on failure.
    std::vector<std::string> insertCards(const nlohmann::ordered_json &rows, std::size_t chunk = 500);
    // A collection of this user; its id.
    std::string insertCollection(const std::string &name);

private:
    TestAccount() = default;

    QTemporaryDir m_dir;
    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<BackendClient> m_client;
    QString m_userId;
    QString m_email;
};

// A card row for seeding: `index` orders the creation times (a higher index is older, one
// second apart) so that every order by creation time is strict.
nlohmann::ordered_json cardRow(int index, const std::string &title);

// The creation time of cardRow(index, ...) as the backend stores it.
std::string seededCreatedAt(int index);

} // namespace tavrin::test
