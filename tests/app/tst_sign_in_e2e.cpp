// The sign-in and registration screens against the local backend: typed into, pressed, and
// followed to where the user was going.

#include "app/app_qml_plugins.h"
#include "app/app_scope.h"
#include "backend_test_support.h"
#include "platform/backend/backend_client.h"
#include "support/quick_test_setup.h"
#include "support/run_to_end.h"
#include "support/signed_up_client.h"

#include <QCoro/QCoroNetworkReply>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlEngine>
#include <QUrlQuery>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>
#include <memory>

using tavrin::test::runToEnd;

namespace {

// What the reset page of the web site does once the user has typed the new password: the
// recovery session sets it.
QCoro::Task<int> setPassword(QUrl authBase, QString anonKey, QString accessToken, QString password) {
    QNetworkAccessManager nam;
    QNetworkRequest request(QUrl(authBase.toString() + QStringLiteral("/auth/v1/user")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("apikey", anonKey.toUtf8());
    request.setRawHeader("Authorization", "Bearer " + accessToken.toUtf8());
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("password"), password}}).toJson();
    const std::unique_ptr<QNetworkReply, QScopedPointerDeleteLater> reply{nam.put(request, body)};
    co_await reply.get();
    co_return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

} // namespace

// An account made before the screens are shown, and a way to end the session between tests.
class SignInBackend : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString email MEMBER email CONSTANT)
    Q_PROPERTY(QString password MEMBER password CONSTANT)

public:
    explicit SignInBackend(tavrin::BackendClient &client)
        : m_client(client) {}

    QString email;
    QString password = QStringLiteral("secret-pass-1");

    Q_INVOKABLE QString freshEmail() const { return tavrin::test::uniqueEmail(QStringLiteral("register")); }
    Q_INVOKABLE bool hasSession() const { return m_client.hasSession(); }
    // A new account with `password`, signed out again; its address.
    Q_INVOKABLE QString freshAccount() {
        const QString address = tavrin::test::uniqueEmail(QStringLiteral("reset"));
        const auto signedUp = runToEnd(m_client.auth().signUp(address, password));
        signOut();
        return signedUp.value && signedUp.value->session ? address : QString();
    }
    Q_INVOKABLE void signOut() { tavrin::test::runTask(m_client.auth().signOut()); }

    // The code of the newest reset link mailed to `address` (waits for the mail) and the page the
    // link leads to; empty when no mail came.
    Q_INVOKABLE QVariantMap resetLink(const QString &address) const {
        const QUrl link = tavrin::test::mailedLink(outbox, address);
        if (link.isEmpty()) {
            return {};
        }
        const QUrl target = tavrin::test::redirectTarget(link);
        return {{QStringLiteral("page"), target.adjusted(QUrl::RemoveQuery).toString()},
                {QStringLiteral("code"), QUrlQuery(target).queryItemValue(QStringLiteral("code"))}};
    }

    // The road behind the link: the application's client (which holds the verifier of its request)
    // exchanges the code for a session, the new password is set with it, and the session ends.
    // The error text, empty on success.
    Q_INVOKABLE QString recover(const QString &code, const QString &newPassword) {
        const auto exchanged = runToEnd(m_client.auth().exchangeCodeForSession(code));
        if (!exchanged.value || !m_client.auth().session()) {
            return QStringLiteral("exchange: ") + QString::fromStdString(exchanged.error);
        }
        const auto status =
            runToEnd(setPassword(authBase, anonKey, m_client.auth().session()->accessToken, newPassword));
        signOut();
        if (!status.value || *status.value != 200) {
            return QStringLiteral("set password: HTTP %1 %2")
                .arg(status.value.value_or(0))
                .arg(QString::fromStdString(status.error));
        }
        return {};
    }

    QString outbox;
    QUrl authBase;
    QString anonKey;

private:
    tavrin::BackendClient &m_client;
};

class Setup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() {
        const tavrin::test::LocalBackend backend = tavrin::test::LocalBackend::fromEnvironment();
        m_scope = m_quick.createScope(backend.config);
        tavrin::BackendClient &client = m_scope->backend();
        m_backend = std::make_unique<SignInBackend>(client);
        m_backend->email = tavrin::test::uniqueEmail(QStringLiteral("sign-in"));
        m_backend->outbox = backend.outbox;
        m_backend->authBase = backend.config.baseUrl;
        m_backend->anonKey = backend.config.anonKey;
        tavrin::test::initializeAndSignUp(client, m_backend->email, m_backend->password);
        m_backend->signOut();
        qmlRegisterSingletonInstance("TavrinSignInTest", 1, 0, "SignInBackend", m_backend.get());
    }

    void qmlEngineAvailable(QQmlEngine *engine) { m_quick.prepareEngine(*engine); }

    void cleanupTestCase() {
        m_backend.reset();
        m_scope.reset();
    }

private:
    tavrin::test::QuickTestSetup m_quick;
    std::unique_ptr<tavrin::AppScope> m_scope;
    std::unique_ptr<SignInBackend> m_backend;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_sign_in_e2e, Setup)
#include "tst_sign_in_e2e.moc"
