// The auth part of the backend client against the local backend: accounts, the e-mail link flows
// with PKCE, refresh (by the clock, before a request, after a refused token), the session across
// restarts in the operating system's credential store, sign-out, and no token in any log line.

#include "backend_test_support.h"
#include "platform/backend/backend_errors.h"
#include "platform/backend/keychain_secret_store.h"
#include "platform/preferences.h"
#include "support/run_to_end.h"

#include <QFile>
#include <QLoggingCategory>
#include <QMutex>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <QUuid>
#include <cstdio>

using namespace tavrin;
using namespace tavrin::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

namespace {

const QString password = u"secret-pass-1"_s;

// Every message any part of the process logged while the test ran.
QStringList &loggedLines() {
    static QStringList lines;
    return lines;
}

void collectMessages(QtMsgType type, const QMessageLogContext &, const QString &message) {
    static QMutex mutex;
    const QMutexLocker lock(&mutex);
    loggedLines().append(message);
    if (type != QtDebugMsg && type != QtInfoMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
    }
}

// Records the auth events a client hands out.
struct EventLog {
    QObject context;
    std::vector<AuthEvent> events;

    void follow(AuthClient &auth) {
        auth.subscribe(&context, [this](const AuthEvent &event) { events.push_back(event); });
    }
    std::vector<AuthEventKind> kinds() const {
        std::vector<AuthEventKind> result;
        for (const AuthEvent &event : events) {
            result.push_back(event.kind);
        }
        return result;
    }
};

std::optional<AuthException> authFailure(QCoro::Task<AuthResponse> task) {
    const auto probe = [](QCoro::Task<AuthResponse> inner,
                          std::optional<AuthException> *out) -> QCoro::Task<> {
        try {
            co_await std::move(inner);
        } catch (const AuthException &error) {
            out->emplace(error);
        } catch (...) {
        }
    };
    std::optional<AuthException> failure;
    QCoro::waitFor(probe(std::move(task), &failure));
    return failure;
}

} // namespace

class TstAuthE2e : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void signUpSignsIn();
    void wrongPasswordAndExistingAccount();
    void refreshRotatesTokens();
    void refreshOnTheClock();
    void refreshBeforeARequest();
    void refusedTokenRefreshesOnce();
    void restoreAcrossRestartsInTheCredentialStore();
    void withoutCredentialStoreNothingSurvives();
    void expiringSessionIsRefreshedAtStart();
    void revokedSessionIsDroppedAtStart();
    void signOutOfflineStillEndsTheSession();
    void confirmationByMailWithPkce();
    void passwordRecoveryByMailWithPkce();
    void noTokenInAnyLogLine();

private:
    struct Account {
        QString email;
        Session session;
    };
    std::unique_ptr<BackendClient> client(Preferences &preferences, std::unique_ptr<SecretStore> secrets,
                                          QString storageKey = {}, AuthClient::Clock clock = {},
                                          const BackendConfig *config = nullptr);
    Account signedUp(BackendClient &client, const QString &tag, const QString &displayName = u"Тест"_s);
    QString preferencesPath();

    LocalBackend m_backend;
    QTemporaryDir m_dir;
    QStringList m_tokensSeen;
    QtMessageHandler m_previousHandler = nullptr;
};

void TstAuthE2e::initTestCase() {
    m_backend = LocalBackend::fromEnvironment();
    QLoggingCategory::setFilterRules(u"tavrin.*.debug=true"_s);
    m_previousHandler = qInstallMessageHandler(collectMessages);
}

void TstAuthE2e::cleanupTestCase() {
    qInstallMessageHandler(m_previousHandler);
}

QString TstAuthE2e::preferencesPath() {
    return m_dir.filePath(QUuid::createUuid().toString(QUuid::Id128) + u".ini"_s);
}

std::unique_ptr<BackendClient> TstAuthE2e::client(Preferences &preferences,
                                                  std::unique_ptr<SecretStore> secrets, QString storageKey,
                                                  AuthClient::Clock clock, const BackendConfig *config) {
    BackendClient::Options options = clientOptions(m_backend, std::move(storageKey), std::move(clock));
    if (config) {
        options.config = *config;
    }
    auto result = std::make_unique<BackendClient>(std::move(options), preferences, std::move(secrets));
    runTask(result->initialize());
    return result;
}

TstAuthE2e::Account TstAuthE2e::signedUp(BackendClient &client, const QString &tag,
                                         const QString &displayName) {
    const QString email = uniqueEmail(tag);
    const auto result =
        runToEnd(client.auth().signUp(email, password, Json{{"display_name", displayName.toStdString()}}));
    if (!result.value || !result.value->session) {
        qFatal("sign-up failed: %s", result.error.c_str());
    }
    m_tokensSeen << result.value->session->accessToken << result.value->session->refreshToken;
    return Account{email, *result.value->session};
}

void TstAuthE2e::signUpSignsIn() {
    Preferences preferences(preferencesPath());
    const auto backend = client(preferences, std::make_unique<MemorySecretStore>());
    EventLog log;
    log.follow(backend->auth());
    QVERIFY(waitFor([&] { return log.events.size() == 1; }));
    QCOMPARE(log.events[0].kind, AuthEventKind::InitialSession);
    QVERIFY(!log.events[0].session);

    const Account account = signedUp(*backend, u"ivan"_s, u"Иван"_s);
    QCOMPARE(log.kinds(), (std::vector{AuthEventKind::InitialSession, AuthEventKind::SignedIn}));
    QCOMPARE(log.events[1].session->user.id, account.session.user.id);
    QCOMPARE(backend->auth().currentUser()->displayName(), u"Иван"_s);
    QCOMPARE(backend->auth().currentUser()->email, account.email);

    // A fresh subscriber gets the current state first.
    EventLog late;
    late.follow(backend->auth());
    QVERIFY(waitFor([&] { return late.events.size() == 1; }));
    QCOMPARE(late.events[0].kind, AuthEventKind::InitialSession);
    QCOMPARE(late.events[0].session->user.id, account.session.user.id);
}

void TstAuthE2e::wrongPasswordAndExistingAccount() {
    Preferences preferences(preferencesPath());
    const auto backend = client(preferences, std::make_unique<MemorySecretStore>());
    const Account account = signedUp(*backend, u"wrong"_s);
    runTask(backend->auth().signOut());

    const auto wrong = authFailure(backend->auth().signInWithPassword(account.email, u"not-the-password"_s));
    QVERIFY(wrong);
    QCOMPARE(wrong->code(), std::optional<std::string>("invalid_credentials"));
    QCOMPARE(wrong->status(), std::optional<int>(400));
    QVERIFY(!backend->hasSession());

    const auto again = authFailure(backend->auth().signUp(account.email, password));
    QVERIFY(again);
    QCOMPARE(again->code(), std::optional<std::string>("user_already_exists"));

    const auto right = runToEnd(backend->auth().signInWithPassword(account.email, password));
    QVERIFY2(right.value, right.error.c_str());
    QVERIFY(backend->hasSession());
}

void TstAuthE2e::refreshRotatesTokens() {
    Preferences preferences(preferencesPath());
    auto store = std::make_unique<MemorySecretStore>();
    MemorySecretStore *secrets = store.get();
    const QString key = uniqueStorageKey();
    const auto backend = client(preferences, std::move(store), key);
    const Account account = signedUp(*backend, u"rotate"_s);
    EventLog log;
    log.follow(backend->auth());
    QVERIFY(waitFor([&] { return log.events.size() == 1; }));

    const auto refreshed = runToEnd(backend->auth().refreshSession());
    QVERIFY2(refreshed.value, refreshed.error.c_str());
    m_tokensSeen << refreshed.value->accessToken << refreshed.value->refreshToken;
    QVERIFY(refreshed.value->refreshToken != account.session.refreshToken);
    QCOMPARE(refreshed.value->user.id, account.session.user.id);
    QCOMPARE(log.kinds().back(), AuthEventKind::TokenRefreshed);
    // The rotated tokens are what is kept.
    QVERIFY(secrets->entries.value(key).contains(refreshed.value->refreshToken.toUtf8()));
}

void TstAuthE2e::refreshOnTheClock() {
    ShiftedClock clock;
    Preferences preferences(preferencesPath());
    const auto backend = client(preferences, std::make_unique<MemorySecretStore>(), {}, clock.clock());
    const Account account = signedUp(*backend, u"clock"_s);
    EventLog log;
    log.follow(backend->auth());
    QVERIFY(waitFor([&] { return log.events.size() == 1; }));

    backend->auth().checkExpiry();
    QVERIFY(!waitFor([&] { return log.events.size() > 1; }, 300ms));

    // Three and a half minutes before expiry by the client's clock: the next check refreshes.
    *clock.offset = std::chrono::seconds(account.session.expiresIn) - 210s;
    backend->auth().checkExpiry();
    QVERIFY(!waitFor([&] { return log.events.size() > 1; }, 300ms));
    *clock.offset = std::chrono::seconds(account.session.expiresIn) - 100s;
    backend->auth().checkExpiry();
    QVERIFY(waitFor([&] { return log.events.size() > 1; }));
    QCOMPARE(log.kinds().back(), AuthEventKind::TokenRefreshed);
    QVERIFY(backend->auth().session()->refreshToken != account.session.refreshToken);
    m_tokensSeen << backend->auth().session()->accessToken << backend->auth().session()->refreshToken;
}

void TstAuthE2e::refreshBeforeARequest() {
    ShiftedClock clock;
    Preferences preferences(preferencesPath());
    const auto backend = client(preferences, std::make_unique<MemorySecretStore>(), {}, clock.clock());
    const Account account = signedUp(*backend, u"request"_s);
    *clock.offset = std::chrono::seconds(account.session.expiresIn) - 60s;
    const auto rows = runToEnd(backend->from(u"bookmarks"_s).select(u"id"_s).execute());
    QVERIFY2(rows.value, rows.error.c_str());
    QVERIFY(backend->auth().session()->refreshToken != account.session.refreshToken);
}

// A token the service refuses (signed with another key, as after a key rotation) is replaced by a
// refresh and the request is sent once more.
void TstAuthE2e::refusedTokenRefreshesOnce() {
    Preferences donorPreferences(preferencesPath());
    const auto donor = client(donorPreferences, std::make_unique<MemorySecretStore>());
    const Account account = signedUp(*donor, u"refused"_s);

    Session stale = account.session;
    stale.accessToken = u"eyJhbGciOiJIUzI1NiJ9.eyJyb2xlIjoiYXV0aGVudGljYXRlZCJ9.bm90LXNpZ25lZA"_s;
    const QString key = uniqueStorageKey();
    auto store = std::make_unique<MemorySecretStore>();
    store->entries.insert(key, stale.secret());
    Preferences preferences(preferencesPath());
    preferences.setString(u"auth/"_s + key, QString::fromStdString(stale.bookkeeping().dump()));
    const auto backend = client(preferences, std::move(store), key);
    QCOMPARE(backend->auth().session()->accessToken, stale.accessToken);

    const auto rows = runToEnd(backend->from(u"bookmarks"_s).select(u"id"_s).execute());
    for (const QString &l : loggedLines())
        std::fprintf(stderr, "LOG %s\n", qPrintable(l));
    QVERIFY2(rows.value, rows.error.c_str());
    QVERIFY(backend->auth().session()->accessToken != stale.accessToken);
    QCOMPARE(backend->auth().session()->user.id, account.session.user.id);
}

void TstAuthE2e::restoreAcrossRestartsInTheCredentialStore() {
    const QString service = u"tavrin-tests"_s;
    {
        KeychainSecretStore probe(service);
        const bool written = QCoro::waitFor(probe.write(u"probe"_s, "x"));
        QVERIFY2(written, "no Secret Service reachable: run the tests through scripts/test.sh");
        QCoro::waitFor(probe.remove(u"probe"_s));
    }
    const QString key = uniqueStorageKey();
    const QString path = preferencesPath();
    Account account;
    {
        Preferences preferences(path);
        const auto first = client(preferences, std::make_unique<KeychainSecretStore>(service), key);
        account = signedUp(*first, u"restart"_s);
    }
    // The preference file holds bookkeeping only.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    QVERIFY(stored.contains(account.session.user.id.toUtf8()));
    QVERIFY(!stored.contains(account.session.accessToken.toUtf8()));
    QVERIFY(!stored.contains(account.session.refreshToken.toUtf8()));
    file.close();

    {
        Preferences preferences(path);
        const auto second = client(preferences, std::make_unique<KeychainSecretStore>(service), key);
        // Right after initialize, without waiting for anything.
        QVERIFY(second->hasSession());
        QCOMPARE(second->auth().session()->refreshToken, account.session.refreshToken);
        EventLog log;
        log.follow(second->auth());
        QVERIFY(waitFor([&] { return !log.events.empty(); }));
        QCOMPARE(log.events[0].kind, AuthEventKind::InitialSession);
        QCOMPARE(log.events[0].session->user.id, account.session.user.id);
        const auto rows = runToEnd(second->from(u"bookmarks"_s).select(u"id"_s).execute());
        QVERIFY2(rows.value, rows.error.c_str());
        QVERIFY(runTask(second->auth().signOut()).empty());
    }
    {
        Preferences preferences(path);
        const auto third = client(preferences, std::make_unique<KeychainSecretStore>(service), key);
        QVERIFY(!third->hasSession());
        const SecretRead left = QCoro::waitFor(KeychainSecretStore(service).read(key));
        QCOMPARE(left.status, SecretRead::Status::NotFound);
    }
}

void TstAuthE2e::withoutCredentialStoreNothingSurvives() {
    const QString key = uniqueStorageKey();
    const QString path = preferencesPath();
    {
        Preferences preferences(path);
        auto store = std::make_unique<MemorySecretStore>();
        store->available = false;
        const auto first = client(preferences, std::move(store), key);
        signedUp(*first, u"nostore"_s);
        QVERIFY(first->hasSession()); // signed in for this run
        QVERIFY(!preferences.contains(u"auth/"_s + key));
    }
    Preferences preferences(path);
    auto store = std::make_unique<MemorySecretStore>();
    store->available = false;
    const auto second = client(preferences, std::move(store), key);
    QVERIFY(!second->hasSession());
}

void TstAuthE2e::expiringSessionIsRefreshedAtStart() {
    const QString key = uniqueStorageKey();
    auto store = std::make_unique<MemorySecretStore>();
    MemorySecretStore *secrets = store.get();
    Preferences preferences(preferencesPath());
    Account account;
    {
        const auto first = client(preferences, std::make_unique<MemorySecretStore>(), key);
        account = signedUp(*first, u"expiring"_s);
    }
    secrets->entries.insert(key, account.session.secret());
    ShiftedClock clock;
    *clock.offset = std::chrono::seconds(account.session.expiresIn) - 30s;
    const auto backend = client(preferences, std::move(store), key, clock.clock());
    QVERIFY(backend->hasSession());
    QVERIFY(backend->auth().session()->refreshToken != account.session.refreshToken);
    QVERIFY(secrets->entries.value(key).contains(backend->auth().session()->refreshToken.toUtf8()));
    EventLog log;
    log.follow(backend->auth());
    QVERIFY(waitFor([&] { return !log.events.empty(); }));
    QCOMPARE(log.kinds(), (std::vector{AuthEventKind::InitialSession}));
    m_tokensSeen << backend->auth().session()->accessToken << backend->auth().session()->refreshToken;
}

void TstAuthE2e::revokedSessionIsDroppedAtStart() {
    const QString key = uniqueStorageKey();
    Preferences preferences(preferencesPath());
    auto firstStore = std::make_unique<MemorySecretStore>();
    MemorySecretStore *firstSecrets = firstStore.get();
    const auto first = client(preferences, std::move(firstStore), key);
    const Account account = signedUp(*first, u"revoked"_s);
    const QByteArray secret = firstSecrets->entries.value(key);
    const QString bookkeeping = *preferences.getString(u"auth/"_s + key);
    // Signing out revokes the refresh token on the service.
    QVERIFY(runTask(first->auth().signOut()).empty());

    preferences.setString(u"auth/"_s + key, bookkeeping);
    auto store = std::make_unique<MemorySecretStore>();
    store->entries.insert(key, secret);
    ShiftedClock clock;
    *clock.offset = std::chrono::seconds(account.session.expiresIn) - 30s;
    const auto second = client(preferences, std::move(store), key, clock.clock());
    QVERIFY(!second->hasSession());
    QVERIFY(!preferences.contains(u"auth/"_s + key));
}

void TstAuthE2e::signOutOfflineStillEndsTheSession() {
    Preferences donorPreferences(preferencesPath());
    const auto donor = client(donorPreferences, std::make_unique<MemorySecretStore>());
    const Account account = signedUp(*donor, u"offline"_s);

    BackendConfig unreachable = m_backend.config;
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    unreachable.baseUrl = QUrl(u"http://127.0.0.1:%1"_s.arg(closed.serverPort()));
    closed.close();

    const QString key = uniqueStorageKey();
    Preferences preferences(preferencesPath());
    preferences.setString(u"auth/"_s + key, QString::fromStdString(account.session.bookkeeping().dump()));
    auto store = std::make_unique<MemorySecretStore>();
    store->entries.insert(key, account.session.secret());
    MemorySecretStore *secrets = store.get();
    const auto backend = client(preferences, std::move(store), key, {}, &unreachable);
    QVERIFY(backend->hasSession());

    const auto failed = runToEnd(backend->auth().signInWithPassword(account.email, password));
    QVERIFY(!failed.value);
    QVERIFY2(failed.error.find("Connection refused") != std::string::npos, failed.error.c_str());

    QVERIFY(runTask(backend->auth().signOut()).empty());
    QVERIFY(!backend->hasSession());
    QVERIFY(!preferences.contains(u"auth/"_s + key));
    QVERIFY(!secrets->entries.contains(key));
}

void TstAuthE2e::confirmationByMailWithPkce() {
    ExtraServer server(m_backend, ExtraServer::Confirmation::ByMail);
    Preferences preferences(preferencesPath());
    const auto backend = client(preferences, std::make_unique<MemorySecretStore>(), {}, {}, &server.config());
    EventLog log;
    log.follow(backend->auth());
    QVERIFY(waitFor([&] { return log.events.size() == 1; }));

    const QString email = uniqueEmail(u"confirm"_s);
    const auto signUp = runToEnd(backend->auth().signUp(email, password, Json{{"display_name", "Аня"}},
                                                        QUrl(u"http://127.0.0.1:9/confirmed"_s)));
    QVERIFY2(signUp.value, signUp.error.c_str());
    QVERIFY(!signUp.value->session);
    QCOMPARE(signUp.value->user->email, email);
    QVERIFY(!waitFor([&] { return log.events.size() > 1; }, 300ms));
    QVERIFY(!backend->hasSession());

    const auto unconfirmed = authFailure(backend->auth().signInWithPassword(email, password));
    QVERIFY(unconfirmed);
    QCOMPARE(unconfirmed->code(), std::optional<std::string>("email_not_confirmed"));

    const QUrl link = mailedLink(server.outbox(), email);
    QVERIFY(link.isValid() && !link.isEmpty());
    const QUrl target = redirectTarget(link);
    QCOMPARE(target.path(), u"/confirmed"_s);
    const QString code = QUrlQuery(target).queryItemValue(u"code"_s);
    QVERIFY2(!code.isEmpty(), qPrintable(target.toString()));

    const auto exchanged = runToEnd(backend->auth().exchangeCodeForSession(code));
    QVERIFY2(exchanged.value, exchanged.error.c_str());
    QVERIFY(backend->hasSession());
    QCOMPARE(log.kinds().back(), AuthEventKind::SignedIn);
    QCOMPARE(backend->auth().currentUser()->displayName(), u"Аня"_s);

    // A verifier serves one exchange only.
    const auto twice = authFailure(backend->auth().exchangeCodeForSession(code));
    QVERIFY(twice);
}

void TstAuthE2e::passwordRecoveryByMailWithPkce() {
    ExtraServer server(m_backend, ExtraServer::Confirmation::ByMail);
    Preferences preferences(preferencesPath());
    const auto backend = client(preferences, std::make_unique<MemorySecretStore>(), {}, {}, &server.config());
    Preferences donorPreferences(preferencesPath());
    const auto donor = client(donorPreferences, std::make_unique<MemorySecretStore>());
    const Account account = signedUp(*donor, u"recover"_s);
    EventLog log;
    log.follow(backend->auth());
    QVERIFY(waitFor([&] { return log.events.size() == 1; }));

    const QUrl resetPage(u"http://127.0.0.1:9/reset.html"_s);
    // An unknown address is answered like a known one (no account enumeration).
    QVERIFY(runTask(backend->auth().resetPasswordForEmail(uniqueEmail(u"nobody"_s), resetPage)).empty());
    // The verifier of the latest request is the one kept.
    QVERIFY(runTask(backend->auth().resetPasswordForEmail(account.email, resetPage)).empty());

    const QUrl target = redirectTarget(mailedLink(server.outbox(), account.email));
    QCOMPARE(target.path(), u"/reset.html"_s);
    const QString code = QUrlQuery(target).queryItemValue(u"code"_s);
    QVERIFY2(!code.isEmpty(), qPrintable(target.toString()));
    const auto exchanged = runToEnd(backend->auth().exchangeCodeForSession(code));
    QVERIFY2(exchanged.value, exchanged.error.c_str());
    QCOMPARE(log.kinds().back(), AuthEventKind::PasswordRecovery);
    QCOMPARE(backend->auth().currentUser()->id, account.session.user.id);
}

void TstAuthE2e::noTokenInAnyLogLine() {
    QVERIFY(!m_tokensSeen.isEmpty());
    for (const QString &line : std::as_const(loggedLines())) {
        for (const QString &token : std::as_const(m_tokensSeen)) {
            QVERIFY2(!line.contains(token), qPrintable(u"a token was logged: "_s + line.left(80)));
        }
        QVERIFY2(!line.contains(m_backend.config.anonKey), "the anon key was logged");
    }
}

QTEST_GUILESS_MAIN(TstAuthE2e)
#include "tst_auth_e2e.moc"
