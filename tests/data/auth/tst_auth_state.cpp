// The auth state of the application against the local backend: the auth service's failure
// rule, authStateProvider and currentUserProvider following every auth event, and the root's
// listener dropping one user's state when the user changes (start with a stored session,
// refresh, sign-out, sign-in, a switch of user).

#include "backend_test_support.h"
#include "common/describe_error.h"
#include "data/auth/auth_listener.h"
#include "data/auth/auth_service.h"
#include "data/auth/auth_state_provider.h"
#include "data/auth/user_scoped_providers.h"
#include "platform/backend/backend_errors.h"
#include "platform/preferences.h"
#include "platform/state/state_provider.h"
#include "support/run_to_end.h"

#include <QDir>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <QUuid>

using namespace tavrin;
using namespace tavrin::test;
using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

namespace {

// Every sign-up and sign-in in these tests uses this password, so signing in again later with it
// must succeed, while authFailuresPassUnchanged relies on "wrong-password" differing from it.
const QString password = u"secret-pass-1"_s;

// Everything the application scope makes for auth, in the scope's order, around one client.
struct AuthWorld {
    // Each world gets its own preferences file from world(), so stored state never leaks between
    // worlds unless a test passes the same file on purpose.
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<BackendClient> backend;
    std::unique_ptr<AuthService> service;
    std::unique_ptr<AuthStateProvider> authState;
    std::unique_ptr<CurrentUserProvider> currentUser;
    // The listener walks these entries whenever the user changes and drops each one's state: the
    // search query provider is reset and the counter lambda is called.
    UserScopedProviders userScoped;
    std::unique_ptr<StateProvider<QString>> searchQuery;
    std::unique_ptr<AuthListener> listener;
    // Counts the listener's reschedule callback; in these tests it rises only when there was no
    // user before and there is one after.
    int reschedules = 0;
    // Counts calls of the "counter" entry, so each invalidation the listener performs on
    // user-scoped state shows up here as one step.
    int invalidations = 0;

    // Builds the objects in dependency order, since each later one takes references to earlier
    // ones; the listener comes last so that userScoped is already filled when it starts listening.
    AuthWorld(const QString &preferencesFile, BackendClient::Options options,
              std::unique_ptr<SecretStore> secrets, QUrl resetPage = {}) {
        preferences = std::make_unique<Preferences>(preferencesFile);
        backend = std::make_unique<BackendClient>(std::move(options), *preferences, std::move(secrets));
        service = std::make_unique<AuthService>(*backend, std::move(resetPage));
        authState = std::make_unique<AuthStateProvider>(*service);
        currentUser = std::make_unique<CurrentUserProvider>(*authState, *service);
        // The factory returns an empty string, so after an invalidation the query reads as empty
        // again, which startWithStoredSessionAndLaterEvents checks.
        searchQuery = std::make_unique<StateProvider<QString>>([] { return QString(); });
        userScoped.add(u"searchQuery"_s, searchQuery.get());
        userScoped.add(u"counter"_s, [this] { ++invalidations; });
        listener = std::make_unique<AuthListener>(*authState, userScoped, [this] { ++reschedules; });
    }
    // Tears the objects down in reverse of construction, so each goes before anything it holds a
    // reference to; preferences, userScoped and searchQuery then fall to implicit member
    // destruction.
    ~AuthWorld() {
        listener.reset();
        currentUser.reset();
        authState.reset();
        service.reset();
        backend.reset();
    }
};

// The URL of a port nobody listens on.
QUrl closedPort() {
    // Listening on port 0 makes the system pick a free port; the probe closes it when it goes out
    // of scope, so connections to the returned URL are refused.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return QUrl(u"http://127.0.0.1:%1"_s.arg(probe.serverPort()));
}

// Runs the task to its end synchronously with QCoro::waitFor and returns the AuthException it
// threw, if any; a success, or any other exception (swallowed by catch (...)), gives an empty
// optional, which makes the callers' QVERIFY(failure) fail.
std::optional<AuthException> authFailureOf(QCoro::Task<> task) {
    const auto probe = [](QCoro::Task<> inner, std::optional<AuthException> *out) -> QCoro::Task<> {
        try {
            co_await std::move(inner);
        } catch (const AuthException &error) {
            out->emplace(error);
        } catch (...) {
        }
    };
    // The optional lives in this frame and outlives waitFor, so the probe can safely write into it
    // through the pointer.
    std::optional<AuthException> failure;
    QCoro::waitFor(probe(std::move(task), &failure));
    return failure;
}

// Turns a Task<AuthResponse> into a Task<> so that signIn and signUp fit the same type as
// requestPasswordReset; any exception still propagates through the co_await.
QCoro::Task<> discard(QCoro::Task<AuthResponse> task) {
    co_await std::move(task);
}

} // namespace

class TstAuthState : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void userChanges_data();
    void userChanges();
    void resetPage_data();
    void resetPage();
    void wrappedFailuresWhileOffline_data();
    void wrappedFailuresWhileOffline();
    void authFailuresPassUnchanged();
    void startWithoutSession();
    void startWithStoredSessionAndLaterEvents();
    void signUpWithConfirmationSignsNobodyIn();
    void resetMailLeadsToTheResetPage();

private:
    std::unique_ptr<AuthWorld>
    world(std::unique_ptr<SecretStore> secrets = std::make_unique<MemorySecretStore>(),
          QString storageKey = {}, const BackendConfig *config = nullptr);

    LocalBackend m_backend;
    // Holds the per-world preferences files and is removed together with the test object.
    QTemporaryDir m_dir;
};

void TstAuthState::initTestCase() {
    m_backend = LocalBackend::fromEnvironment();
}

std::unique_ptr<AuthWorld> TstAuthState::world(std::unique_ptr<SecretStore> secrets, QString storageKey,
                                               const BackendConfig *config) {
    BackendClient::Options options = clientOptions(m_backend, std::move(storageKey));
    if (config) {
        // An override replaces the whole config rather than single fields, so callers copy
        // m_backend.config first and change what they need.
        options.config = *config;
    }
    // A random 128-bit UUID names each file, so two worlds created in one test never share
    // preferences.
    return std::make_unique<AuthWorld>(m_dir.filePath(QUuid::createUuid().toString(QUuid::Id128) + u".ini"_s),
                                       std::move(options), std::move(secrets),
                                       QUrl(u"https://site.example/reset.html"_s));
}

// Reschedule only when going from no user to a user; invalidate whenever the id differs, which
// includes sign-out and a switch; a refresh of the same user and no user on both sides change
// nothing.
void TstAuthState::userChanges_data() {
    QTest::addColumn<QString>("previous");
    QTest::addColumn<QString>("next");
    QTest::addColumn<bool>("reschedule");
    QTest::addColumn<bool>("invalidate");
    // "-" stands for no user.
    QTest::addRow("sign-in (also a restored session's first event)") << u"-"_s << u"a"_s << true << true;
    QTest::addRow("sign-out") << u"a"_s << u"-"_s << false << true;
    QTest::addRow("one user to another") << u"a"_s << u"b"_s << false << true;
    QTest::addRow("token refresh of the same user") << u"a"_s << u"a"_s << false << false;
    QTest::addRow("nobody before and after") << u"-"_s << u"-"_s << false << false;
}

void TstAuthState::userChanges() {
    QFETCH(QString, previous);
    QFETCH(QString, next);
    QFETCH(bool, reschedule);
    QFETCH(bool, invalidate);
    // Maps "-" to no user, so the table can express absent ids as plain strings.
    const auto id = [](const QString &text) {
        return text == u"-"_s ? std::nullopt : std::optional<QString>(text);
    };
    QCOMPARE(userChangeBetween(id(previous), id(next)), (UserChange{reschedule, invalidate}));
}

// The page is reset.html joined to the site base: a trailing slash is not doubled, a path is kept,
// and an empty base gives an empty string.
void TstAuthState::resetPage_data() {
    QTest::addColumn<QString>("siteBase");
    QTest::addColumn<QString>("page");
    QTest::addRow("plain") << u"https://site.example"_s << u"https://site.example/reset.html"_s;
    QTest::addRow("trailing slash") << u"https://site.example/"_s << u"https://site.example/reset.html"_s;
    QTest::addRow("with a path") << u"https://example.org/tavrin"_s
                                 << u"https://example.org/tavrin/reset.html"_s;
    QTest::addRow("none configured") << QString() << QString();
}

void TstAuthState::resetPage() {
    QFETCH(QString, siteBase);
    QFETCH(QString, page);
    QCOMPARE(passwordResetPage(QUrl(siteBase)).toString(), page);
}

void TstAuthState::wrappedFailuresWhileOffline_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("prefix");
    QTest::addRow("sign in") << u"signIn"_s << u"Sign in failed: "_s;
    QTest::addRow("sign up") << u"signUp"_s << u"Sign up failed: "_s;
    QTest::addRow("password reset") << u"reset"_s << u"Password reset failed: "_s;
}

// A transport failure becomes an auth exception without a code whose text names the action and
// keeps the cause's words, so that it still reads as "no connection".
void TstAuthState::wrappedFailuresWhileOffline() {
    QFETCH(QString, operation);
    QFETCH(QString, prefix);
    BackendConfig offline = m_backend.config;
    // Only the base URL points at the closed port; initialize is still expected to succeed, so the
    // refused connection surfaces in the auth call itself.
    offline.baseUrl = closedPort();
    const auto auth = world(std::make_unique<MemorySecretStore>(), {}, &offline);
    QVERIFY(runTask(auth->backend->initialize()).empty());
    // The operation column picks the call; reset already yields Task<>, and the other two go
    // through discard.
    QCoro::Task<> call = operation == u"signIn"_s ? discard(auth->service->signIn(u"a@b.test"_s, password))
                         : operation == u"signUp"_s
                             ? discard(auth->service->signUp(u"Аня"_s, u"a@b.test"_s, password))
                             : auth->service->requestPasswordReset(u"a@b.test"_s);
    const auto failure = authFailureOf(std::move(call));
    QVERIFY(failure);
    // A transport failure has no backend code, unlike the invalid_credentials case below.
    QVERIFY(!failure->code());
    QVERIFY2(QString::fromStdString(failure->message()).startsWith(prefix), failure->what());
    QVERIFY2(QString::fromStdString(failure->message()).contains(u"Connection refused"_s), failure->what());
    // Despite the prefix, describeError still recognizes the cause and gives the no-connection
    // text, not the fallback.
    QCOMPARE(describeError(*failure, u"fallback"_s), noConnectionMessage());
}

// Signing out first makes the wrong-password attempt a real sign-in with no session; the backend's
// code passes through with no "Sign in failed" prefix, and describeError maps it to its own text.
void TstAuthState::authFailuresPassUnchanged() {
    const auto auth = world();
    QVERIFY(runTask(auth->backend->initialize()).empty());
    const QString email = uniqueEmail(u"unchanged"_s);
    QVERIFY(runToEnd(auth->service->signUp(u"Пётр"_s, email, password)).value);
    QVERIFY(runTask(auth->service->signOut()).empty());
    const auto failure = authFailureOf(discard(auth->service->signIn(email, u"wrong-password"_s)));
    QVERIFY(failure);
    QCOMPARE(failure->code(), std::optional<std::string>("invalid_credentials"));
    QVERIFY(!QString::fromStdString(failure->message()).startsWith(u"Sign in failed"_s));
    QCOMPARE(describeError(*failure, u"fallback"_s), u"Неверная почта или пароль."_s);
}

void TstAuthState::startWithoutSession() {
    const auto auth = world();
    // Before initialize nothing has been reported, so the state reads as loading.
    QVERIFY(auth->authState->value().isLoading());
    QVERIFY(runTask(auth->backend->initialize()).empty());
    QVERIFY(waitFor([&] { return !auth->authState->value().isLoading(); }));
    QCOMPARE(auth->authState->value().value().kind, AuthEventKind::InitialSession);
    QVERIFY(!auth->authState->value().value().session);
    QVERIFY(!auth->currentUser->signedIn());
    // With no user before or after, the listener neither reschedules nor invalidates, as in the
    // last row of userChanges_data.
    QCOMPARE(auth->reschedules, 0);
    QCOMPARE(auth->invalidations, 0);
}

void TstAuthState::startWithStoredSessionAndLaterEvents() {
    const QString key = uniqueStorageKey();
    auto firstStore = std::make_unique<MemorySecretStore>();
    MemorySecretStore *firstSecrets = firstStore.get();
    const auto first = world(std::move(firstStore), key);
    QVERIFY(runTask(first->backend->initialize()).empty());
    const QString email = uniqueEmail(u"stored"_s);
    const auto signedUp = runToEnd(first->service->signUp(u"Вера"_s, email, password));
    QVERIFY2(signedUp.value && signedUp.value->session, signedUp.error.c_str());
    const QString userId = signedUp.value->session->user.id;

    // The next start finds the stored session.
    auto store = std::make_unique<MemorySecretStore>();
    // Copying the entries together with the same key and preferences file gives the second world
    // the session the first one stored, as a restart would.
    store->entries = firstSecrets->entries;
    BackendClient::Options options = clientOptions(m_backend, key);
    AuthWorld auth(first->preferences->filePath(), std::move(options), std::move(store));
    // Set before start-up so the invalidation caused by the restored session is visible as a reset
    // to the empty string.
    auth.searchQuery->set(u"old query"_s);
    QVERIFY(runTask(auth.backend->initialize()).empty());
    QVERIFY(auth.backend->hasSession()); // known at once after the start-up step
    QVERIFY(waitFor([&] { return !auth.authState->value().isLoading(); }));
    // The restored session's first event counts as a sign-in: one reschedule and one invalidation.
    QCOMPARE(auth.reschedules, 1);
    QCOMPARE(auth.invalidations, 1);
    QCOMPARE(auth.searchQuery->value(), QString());
    QCOMPARE(auth.currentUser->userId(), userId);
    QCOMPARE(auth.currentUser->displayName(), u"Вера"_s);
    QCOMPARE(auth.currentUser->email(), email);

    // A token refresh of the same user changes nothing.
    QVERIFY(runToEnd(auth.backend->auth().refreshSession()).value);
    QCOMPARE(auth.authState->value().value().kind, AuthEventKind::TokenRefreshed);
    QCOMPARE(auth.reschedules, 1);
    QCOMPARE(auth.invalidations, 1);

    // Sign-out: everything of the user goes, nothing is rescheduled.
    QVERIFY(runTask(auth.service->signOut()).empty());
    QCOMPARE(auth.authState->value().value().kind, AuthEventKind::SignedOut);
    QVERIFY(!auth.currentUser->signedIn());
    QCOMPARE(auth.reschedules, 1);
    QCOMPARE(auth.invalidations, 2);

    // Sign-in again, then straight to another account.
    QVERIFY(runToEnd(auth.service->signIn(email, password)).value);
    QCOMPARE(auth.reschedules, 2);
    QCOMPARE(auth.invalidations, 3);
    const QString otherEmail = uniqueEmail(u"other"_s);
    // A sign-up while signed in switches straight to the new user: one more invalidation (4), no
    // reschedule.
    const auto other = runToEnd(auth.service->signUp(u"Олег"_s, otherEmail, password));
    QVERIFY2(other.value && other.value->session, other.error.c_str());
    QCOMPARE(auth.currentUser->email(), otherEmail);
    QCOMPARE(auth.reschedules, 2);
    QCOMPARE(auth.invalidations, 4);

    // Listening anew repeats the current state: no change of user.
    auth.authState->invalidate();
    QVERIFY(waitFor([&] { return !auth.authState->value().isLoading(); }));
    QCOMPARE(auth.authState->value().value().kind, AuthEventKind::InitialSession);
    QCOMPARE(auth.invalidations, 4);
}

void TstAuthState::signUpWithConfirmationSignsNobodyIn() {
    // This server requires confirmation by mail, so sign-up returns a result without a session.
    ExtraServer server(m_backend, ExtraServer::Confirmation::ByMail);
    const auto auth = world(std::make_unique<MemorySecretStore>(), {}, &server.config());
    QVERIFY(runTask(auth->backend->initialize()).empty());
    QVERIFY(waitFor([&] { return !auth->authState->value().isLoading(); }));
    const auto result = runToEnd(auth->service->signUp(u"Ира"_s, uniqueEmail(u"later"_s), password));
    QVERIFY2(result.value, result.error.c_str());
    QVERIFY(!result.value->session);
    // The wait is expected to time out: for 300 ms no event other than InitialSession arrives, so
    // the listener has nothing to react to.
    QVERIFY(!waitFor([&] { return auth->authState->value().value().kind != AuthEventKind::InitialSession; },
                     std::chrono::milliseconds(300)));
    QVERIFY(!auth->currentUser->signedIn());
    QCOMPARE(auth->reschedules, 0);
}

void TstAuthState::resetMailLeadsToTheResetPage() {
    const auto auth = world();
    QVERIFY(runTask(auth->backend->initialize()).empty());
    const QString email = uniqueEmail(u"reset"_s);
    QVERIFY(runToEnd(auth->service->signUp(u"Лев"_s, email, password)).value);
    QVERIFY(runTask(auth->service->requestPasswordReset(email)).empty());
    // Finds the link in the mail the local backend sent to this address; its redirect_to must be
    // the reset page given in world().
    const QUrl link = mailedLink(m_backend.outbox, email);
    QVERIFY(!link.isEmpty());
    QCOMPARE(QUrlQuery(link).queryItemValue(u"redirect_to"_s, QUrl::FullyDecoded),
             u"https://site.example/reset.html"_s);
}

QTEST_GUILESS_MAIN(TstAuthState)
#include "tst_auth_state.moc"
