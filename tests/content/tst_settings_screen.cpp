// The settings screen's state: the account header's values, the web-archive switch kept across
// restarts, the stored accent choices, the AI switch, and the sign-out dialog against the local
// backend (cancelling or closing it leaves the user signed in; confirming signs out).

#include "app/theme/accent.h"
#include "app/theme/theme_notifiers.h"
#include "backend_test_support.h"
#include "content/settings/account_header.h"
#include "content/settings/ai_settings_provider.h"
#include "content/settings/archive_on_save_provider.h"
#include "content/core/settings_screen_state.h"
#include "data/auth/auth_service.h"
#include "platform/backend/auth_session.h"
#include "platform/preferences.h"
#include "support/run_to_end.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tavrin;
using namespace tavrin::test;
using Json = nlohmann::ordered_json;

// Tests the settings-screen pieces built directly: the header from an AuthUser, providers over a
// Preferences file in a temporary folder, and SettingsScreenState with only the Parts each case
// needs. Only the sign-out case uses the local backend.
class TstSettingsScreen : public QObject {
    Q_OBJECT

private slots:
    void accountHeader_data();
    void accountHeader();
    void archiveFlagSurvivesARestart();
    void accentChoicesAreStored_data();
    void accentChoicesAreStored();
    void switchesGoThroughTheProviders();
    void versionAndSite();
    void signOutDialog_data();
    void signOutDialog();
};

void TstSettingsScreen::accountHeader_data() {
    QTest::addColumn<QByteArray>("user"); // JSON, empty for nobody signed in
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("email");
    // With nobody signed in, the header falls back to the name User, the letter U and no email.
    QTest::newRow("signed out") << QByteArray() << "User"
                                << "U"
                                << "";
    QTest::newRow("no display name") << QByteArray(R"({"id":"u1","email":"a@b.test","user_metadata":{}})")
                                     << "User"
                                     << "U"
                                     << "a@b.test";
    // The letter is the first character upper-cased, so a lower-case Cyrillic name gives an
    // upper-case letter.
    QTest::newRow("lower-case name")
        << QByteArray(R"({"id":"u1","email":"a@b.test","user_metadata":{"display_name":"анна"}})") << "анна"
        << "А"
        << "a@b.test";
    // A display name that is a number or only spaces is treated as missing and gives the User
    // fallback.
    QTest::newRow("name not a text") << QByteArray(R"({"id":"u1","user_metadata":{"display_name":7}})")
                                     << "User"
                                     << "U"
                                     << "";
    QTest::newRow("blank name") << QByteArray(R"({"id":"u1","user_metadata":{"display_name":"  "}})")
                                << "User"
                                << "U"
                                << "";
    // Markup is kept as plain text, so the letter is its first character, <.
    QTest::newRow("markup stays text")
        << QByteArray(R"({"id":"u1","user_metadata":{"display_name":"<b>x</b>"}})") << "<b>x</b>"
        << "<"
        << "";
    // A character outside the basic plane takes two UTF-16 units, and the letter keeps both rather
    // than splitting the pair.
    QTest::newRow("outside the basic plane")
        << QByteArray(R"({"id":"u1","user_metadata":{"display_name":"𝒜lex"}})") << "𝒜lex"
        << "𝒜"
        << "";
}

void TstSettingsScreen::accountHeader() {
    QFETCH(QByteArray, user);
    QFETCH(QString, name);
    QFETCH(QString, letter);
    QFETCH(QString, email);
    const std::optional<AuthUser> parsed =
        user.isEmpty() ? std::nullopt : AuthUser::fromJson(Json::parse(user.toStdString()));
    // Each non-empty JSON row must parse into a user, so a failed parse cannot pass as the
    // signed-out case.
    QCOMPARE(user.isEmpty(), !parsed.has_value());
    const AccountHeader header = accountHeaderOf(parsed);
    QCOMPARE(header.name, name);
    QCOMPARE(header.letter, letter);
    QCOMPARE(header.email, email);
}

void TstSettingsScreen::archiveFlagSurvivesARestart() {
    QTemporaryDir dir;
    const QString file = dir.filePath(u"prefs.ini"_s);
    {
        Preferences preferences(file);
        ArchiveOnSaveProvider flag(preferences);
        QVERIFY(flag.value()); // nothing stored: on
        // Only the archive provider is given. Setting the switch through the screen state raises
        // one change and writes through to the provider.
        SettingsScreenState state(SettingsScreenState::Parts{.archiveOnSave = &flag}, nullptr);
        QSignalSpy changed(&state, &SettingsScreenState::archiveOnSaveChanged);
        QVERIFY(state.archiveOnSave());
        state.setArchiveOnSave(false);
        QCOMPARE(changed.count(), 1);
        QVERIFY(!flag.value());
    }
    Preferences preferences(file);
    // The stored key reads back as false, and a fresh provider starts from that value rather than
    // from the default of on.
    QCOMPARE(preferences.getBool(QLatin1String(kArchiveOnSaveKey)), std::optional<bool>(false));
    ArchiveOnSaveProvider flag(preferences);
    QVERIFY(!flag.value());
}

void TstSettingsScreen::accentChoicesAreStored_data() {
    QTest::addColumn<int>("index");
    // -1 stands for the system colours and must be stored like a palette index, not dropped.
    QTest::newRow("system colours") << -1;
    QTest::newRow("palette entry 3") << 3;
}

void TstSettingsScreen::accentChoicesAreStored() {
    QFETCH(int, index);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"prefs.ini"_s);
    {
        Preferences preferences(file);
        AccentIndexNotifier accent(preferences);
        accent.setAccentIndex(index);
        QCOMPARE(accent.index(), index);
    }
    Preferences preferences(file);
    QCOMPARE(preferences.getInt(QLatin1String(accentIndexKey)), std::optional<int>(index));
    AccentIndexNotifier accent(preferences);
    QCOMPARE(accent.index(), index);
}

void TstSettingsScreen::switchesGoThroughTheProviders() {
    QTemporaryDir dir;
    Preferences preferences(dir.filePath(u"prefs.ini"_s));
    // The AI provider starts enabled. Turning it off through the screen updates both the provider
    // and the state.
    AiSettingsNotifier ai(preferences, u"https://ai.example.test"_s);
    SettingsScreenState state(SettingsScreenState::Parts{.ai = &ai}, nullptr);
    QSignalSpy changed(&state, &SettingsScreenState::aiEnabledChanged);
    QVERIFY(state.aiEnabled());
    state.setAiEnabled(false);
    QVERIFY(!ai.value().enabled);
    QVERIFY(!state.aiEnabled());
    // At least one change is required, and more than one emission is accepted.
    QVERIFY(changed.count() >= 1);
    // The stored flag is polled until it reads false instead of being read once.
    QTRY_COMPARE(preferences.getBool(QLatin1String(kAiEnabledKey)), std::optional<bool>(false));
    // Without providers the screen shows the defaults and changes nothing.
    SettingsScreenState bare(SettingsScreenState::Parts{}, nullptr);
    QVERIFY(bare.archiveOnSave() && bare.aiEnabled());
    bare.setArchiveOnSave(false);
    QCOMPARE(bare.displayName(), u"User"_s);
}

void TstSettingsScreen::versionAndSite() {
    // The version and the build are joined with a dot, and with no version the line is an
    // ellipsis. An empty address gives an empty host.
    QCOMPARE(versionLine(u"0.1.0"_s, u"7"_s), u"0.1.0.7"_s);
    QCOMPARE(versionLine({}, u"7"_s), u"…"_s);
    QCOMPARE(siteHostOf(QUrl(u"https://tavrin.example/path"_s)), u"tavrin.example"_s);
    QCOMPARE(siteHostOf(QUrl()), QString());
    SettingsScreenState state(SettingsScreenState::Parts{.siteBase = QUrl(u"https://tavrin.example"_s)},
                              nullptr);
    QCOMPARE(state.siteHost(), u"tavrin.example"_s);
    QVERIFY(state.versionText().count(QLatin1Char('.')) >= 1);
}

void TstSettingsScreen::signOutDialog_data() {
    // leave destroys the screen state while the dialog is open. signedIn is the session expected
    // afterwards, and navigated says whether loggedOut was raised.
    QTest::addColumn<QString>("answer"); // "cancel", "close", "confirm", "leave"
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("navigated");
    QTest::newRow("cancel") << u"cancel"_s << true << false;
    QTest::newRow("closed without choosing") << u"close"_s << true << false;
    QTest::newRow("screen left while asking") << u"leave"_s << true << false;
    QTest::newRow("confirm") << u"confirm"_s << false << true;
}

void TstSettingsScreen::signOutDialog() {
    QFETCH(QString, answer);
    QFETCH(bool, signedIn);
    QFETCH(bool, navigated);
    const LocalBackend backend = LocalBackend::fromEnvironment();
    QTemporaryDir dir;
    Preferences preferences(dir.filePath(u"prefs.ini"_s));
    BackendClient client(clientOptions(backend), preferences, std::make_unique<MemorySecretStore>());
    QVERIFY(runTask(client.initialize()).empty());
    AuthService service(client, QUrl());
    const auto signedUp = runToEnd(client.auth().signUp(uniqueEmail(u"settings"_s), u"secret-pass-1"_s));
    QVERIFY2(signedUp.value && signedUp.value->session, signedUp.error.c_str());

    // Only the auth service is given. logout does not sign out at once; it first asks, sending the
    // title, question, cancel text and confirm text in that order.
    auto state = std::make_unique<SettingsScreenState>(SettingsScreenState::Parts{.auth = &service}, nullptr);
    QSignalSpy asked(state.get(), &SettingsScreenState::logoutConfirmationRequested);
    QSignalSpy loggedOut(state.get(), &SettingsScreenState::loggedOut);
    state->logout();
    QCOMPARE(asked.count(), 1);
    QCOMPARE(asked.first().at(0).toString(), u"Выход"_s);
    QCOMPARE(asked.first().at(1).toString(), u"Точно выйти из аккаунта?"_s);
    QCOMPARE(asked.first().at(2).toString(), u"Отмена"_s);
    QCOMPARE(asked.first().at(3).toString(), u"Выйти"_s);
    QVERIFY(state->confirmingLogout());
    // A second press while the dialog is open asks nothing more.
    state->logout();
    QCOMPARE(asked.count(), 1);

    if (answer == u"leave") {
        state.reset();
    } else {
        // The view answers false for "Отмена" and for closing the dialog alike.
        state->answerLogout(answer == u"confirm");
    }
    // The fixed wait gives any sign-out time to land, so a signed-in expectation is not met merely
    // because nothing has run yet.
    QTest::qWait(300);
    QTRY_COMPARE_WITH_TIMEOUT(client.hasSession(), signedIn, 5000);
    QCOMPARE(loggedOut.count(), navigated ? 1 : 0);
    if (state) {
        QVERIFY(!state->confirmingLogout());
    }
    // Signs out any session that is still open, so the row leaves none behind.
    if (client.hasSession()) {
        runTask(client.auth().signOut());
    }
}

QTEST_GUILESS_MAIN(TstSettingsScreen)
#include "tst_settings_screen.moc"
