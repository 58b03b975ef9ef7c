/*
 * Creates isolated test users on the local backend and seeds their data. create gives each account
 * its own temporary folder for preferences and a client with an in-memory secret store,
 * initializes the client and signs up a unique email, throwing std::runtime_error at the first
 * failure. insertCards and insertCollection then write rows as that user through the same client.
 * cardRow and seededCreatedAt give rows whose creation times count back one second per index from
 * a fixed instant.
 */
#include "test_account.h"

#include "models/date_time.h"
#include "support/run_to_end.h"

#include <stdexcept>

namespace tavrin::test {

using Json = nlohmann::ordered_json;

namespace {
// 2024-01-01T00:00:00Z: every seeded card is created before the tests run.
constexpr std::int64_t kSeedEpochMs = 1'704'067'200'000;
} // namespace

std::unique_ptr<TestAccount> TestAccount::create(const LocalBackend &backend, const QString &tag,
                                                 std::optional<QUrl> baseUrl) {
    // The constructor is private, so std::make_unique cannot reach it and plain new is used
    // instead.
    std::unique_ptr<TestAccount> account(new TestAccount);
    // The preferences file lives in this account's temporary folder, so accounts in one run never
    // share settings.
    account->m_preferences =
        std::make_unique<Preferences>(account->m_dir.filePath(QStringLiteral("prefs.ini")));
    BackendClient::Options options = clientOptions(backend);
    // The override points the client at another address, such as a relay, while everything else
    // from clientOptions stays the same.
    if (baseUrl) {
        options.config.baseUrl = *baseUrl;
    }
    account->m_client = std::make_unique<BackendClient>(options, *account->m_preferences,
                                                        std::make_unique<MemorySecretStore>());
    // initialize reports failure as a message; an empty string means success.
    const std::string initialized = runTask(account->m_client->initialize());
    if (!initialized.empty()) {
        throw std::runtime_error("initialize: " + initialized);
    }
    account->m_email = uniqueEmail(tag);
    const auto signedUp =
        runToEnd(account->m_client->auth().signUp(account->m_email, QStringLiteral("secret-pass-1")));
    // A sign-up counts only if it yields a session, since the user id is read from that session.
    if (!signedUp.value || !signedUp.value->session) {
        throw std::runtime_error("sign-up: " + signedUp.error);
    }
    account->m_userId = signedUp.value->session->user.id;
    return account;
}

TestAccount::~TestAccount() = default;

std::vector<std::string> TestAccount::insertCards(const Json &rows, std::size_t chunk) {
    std::vector<std::string> ids;
    ids.reserve(rows.size());
    // Rows go in chunks of `chunk`. For example, 1200 rows with chunk 500 make three requests, of
    // 500, 500 and 200 rows.
    for (std::size_t start = 0; start < rows.size(); start += chunk) {
        Json batch = Json::array();
        for (std::size_t i = start; i < std::min(rows.size(), start + chunk); ++i) {
            // Each row is copied, so the caller's JSON is left unchanged when user_id is added.
            Json row = rows[i];
            if (!row.contains("user_id")) {
                row["user_id"] = m_userId.toStdString();
            }
            batch.push_back(std::move(row));
        }
        const auto inserted = runToEnd(m_client->from(QStringLiteral("bookmarks"))
                                           .insert(batch, true)
                                           .select(QStringLiteral("id"))
                                           .execute());
        // The response must be an array with exactly one entry per row sent; anything else throws
        // with the client's error text.
        if (!inserted.value || !inserted.value->is_array() || inserted.value->size() != batch.size()) {
            throw std::runtime_error("bulk insert: " + inserted.error);
        }
        for (const Json &row : *inserted.value) {
            ids.push_back(row.at("id").get<std::string>());
        }
    }
    return ids;
}

std::string TestAccount::insertCollection(const std::string &name) {
    const Json row{{"user_id", m_userId.toStdString()}, {"name", name}};
    // single() asks for one row back, whose id is returned.
    const auto inserted = runToEnd(
        m_client->from(QStringLiteral("collections")).insert(row).select(QStringLiteral("id")).single());
    if (!inserted.value) {
        throw std::runtime_error("insert collection: " + inserted.error);
    }
    return inserted.value->at("id").get<std::string>();
}

std::string seededCreatedAt(int index) {
    // Each index moves the time one second earlier: index 0 is the seed instant, and index 3 is
    // 3000 ms before it.
    return formatDateTime(
        DateTime::fromMillisecondsSinceEpoch(kSeedEpochMs - std::int64_t(index) * 1000, true));
}

Json cardRow(int index, const std::string &title) {
    // The URL carries the index, so every seeded card has a different address.
    return Json{{"title", title},
                {"url", "https://example.test/" + std::to_string(index)},
                {"created_at", seededCreatedAt(index)}};
}

} // namespace tavrin::test
