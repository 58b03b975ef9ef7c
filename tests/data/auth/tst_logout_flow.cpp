// Signing out from the settings screen: only a confirmed dialog on a screen that is still shown
// signs out, and only a screen still shown afterwards navigates.

#include "backend_test_support.h"
#include "data/auth/auth_service.h"
#include "data/auth/logout_flow.h"
#include "platform/preferences.h"
#include "support/run_to_end.h"

#include <QTemporaryDir>
#include <QTest>

using namespace tavrin;
using namespace tavrin::test;
using namespace Qt::StringLiterals;

class TstLogoutFlow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void flow_data();
    void flow();

private:
    LocalBackend m_backend;
    QTemporaryDir m_dir;
    // One preferences object, client and service serve every data row, so each row signs up a
    // fresh user and signs out again at the end.
    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<BackendClient> m_client;
    std::unique_ptr<AuthService> m_service;
};

void TstLogoutFlow::initTestCase() {
    m_backend = LocalBackend::fromEnvironment();
    m_preferences = std::make_unique<Preferences>(m_dir.filePath(u"prefs.ini"_s));
    m_client = std::make_unique<BackendClient>(clientOptions(m_backend), *m_preferences,
                                               std::make_unique<MemorySecretStore>());
    QVERIFY(runTask(m_client->initialize()).empty());
    // The empty reset page is never used by the logout flow.
    m_service = std::make_unique<AuthService>(*m_client, QUrl());
}

// The service goes before the client it refers to; preferences are left to member destruction.
void TstLogoutFlow::cleanupTestCase() {
    m_service.reset();
    m_client.reset();
}

// Only a confirmed dialog on a screen still shown afterwards signs out; navigation also needs the
// screen still shown after the sign-out.
void TstLogoutFlow::flow_data() {
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("shownAfterDialog");
    QTest::addColumn<bool>("shownAfterSignOut");
    QTest::addColumn<bool>("signedOut");
    QTest::addColumn<bool>("navigated");
    QTest::addRow("cancelled or dismissed") << false << true << true << false << false;
    QTest::addRow("confirmed") << true << true << true << true << true;
    QTest::addRow("confirmed, screen gone meanwhile") << true << false << false << false << false;
    QTest::addRow("confirmed, screen gone during sign-out") << true << true << false << true << false;
}

void TstLogoutFlow::flow() {
    QFETCH(bool, answer);
    QFETCH(bool, shownAfterDialog);
    QFETCH(bool, shownAfterSignOut);
    QFETCH(bool, signedOut);
    QFETCH(bool, navigated);
    const auto signedUp = runToEnd(m_client->auth().signUp(uniqueEmail(u"logout"_s), u"secret-pass-1"_s));
    QVERIFY2(signedUp.value && signedUp.value->session, signedUp.error.c_str());

    bool dialogShown = false;
    bool shown = true;
    int navigations = 0;
    LogoutFlowHooks hooks;
    // Records whether all four dialog texts match, then sets shown as the row says, so the screen
    // may vanish while the dialog is open.
    hooks.confirm = [&](LogoutDialogTexts texts) -> QCoro::Task<bool> {
        dialogShown = texts.title == u"Выход"_s && texts.text == u"Точно выйти из аккаунта?"_s &&
                      texts.cancel == u"Отмена"_s && texts.confirm == u"Выйти"_s;
        shown = shownAfterDialog;
        co_return answer;
    };
    // The screen may go away while the sign-out runs.
    QObject context;
    // On the SignedOut event the handler clears shown for the row where the screen goes away
    // during the sign-out; it can only clear shown, never restore it.
    m_client->auth().subscribe(&context, [&](const AuthEvent &event) {
        if (event.kind == AuthEventKind::SignedOut) {
            shown = shown && shownAfterSignOut;
        }
    });
    hooks.stillShown = [&] { return shown; };
    hooks.goToLogin = [&] { ++navigations; };
    QVERIFY(runTask(logoutWithConfirmation(m_service.get(), hooks)).empty());
    QVERIFY(dialogShown);
    // The client has no session exactly when the flow signed out.
    QCOMPARE(!m_client->hasSession(), signedOut);
    QCOMPARE(navigations, navigated ? 1 : 0);
    // Signs out in every case so the next row starts without a session; the result is not checked,
    // since the row may already be signed out.
    runTask(m_client->auth().signOut());
}

QTEST_GUILESS_MAIN(TstLogoutFlow)
#include "tst_logout_flow.moc"
