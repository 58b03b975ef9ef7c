// The session as the auth service hands it out, its split between credential store and
// preference file, the refresh timing, and PKCE.

#include "platform/backend/auth_session.h"
#include "platform/backend/pkce.h"

#include <QRegularExpression>
#include <QTest>

using namespace tavrin;
using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

const auto epoch = std::chrono::system_clock::time_point(std::chrono::seconds(1'735'689'600));

Json userJson() {
    return Json{{"id", "8d6c0000-0000-4000-8000-000000000001"},
                {"email", "a@b.ru"},
                {"user_metadata", {{"display_name", "Иван"}}},
                {"app_metadata", {{"provider", "email"}}}};
}

Json sessionJson() {
    return Json{{"access_token", "eyJaccess.token.sig"}, {"token_type", "bearer"},     {"expires_in", 3600},
                {"expires_at", 1'735'693'200},           {"refresh_token", "r3fr3sh"}, {"user", userJson()}};
}

} // namespace

class TstAuthSession : public QObject {
    Q_OBJECT

private slots:
    void sessionFromResponse_data();
    void sessionFromResponse();
    void expiresAtFromExpiresIn();
    void userFields();
    void storedHalves();
    void damagedStoredHalves_data();
    void damagedStoredHalves();
    void refreshMargin_data();
    void refreshMargin();
    void refreshOnTick_data();
    void refreshOnTick();
    void pkceChallenge();
    void pkceVerifier();
};

void TstAuthSession::sessionFromResponse_data() {
    QTest::addColumn<QByteArray>("removedKey");
    QTest::addColumn<bool>("isSession");
    QTest::addRow("complete") << QByteArray() << true;
    QTest::addRow("no access token") << QByteArray("access_token") << false;
    QTest::addRow("no refresh token") << QByteArray("refresh_token") << false;
    QTest::addRow("no expires_in") << QByteArray("expires_in") << false;
    QTest::addRow("no user") << QByteArray("user") << false;
    QTest::addRow("no expires_at: computed") << QByteArray("expires_at") << true;
    QTest::addRow("no token_type: bearer") << QByteArray("token_type") << true;
}

void TstAuthSession::sessionFromResponse() {
    QFETCH(QByteArray, removedKey);
    QFETCH(bool, isSession);
    Json json = sessionJson();
    json.erase(removedKey.toStdString());
    const auto session = Session::fromResponse(json, epoch);
    QCOMPARE(session.has_value(), isSession);
    if (session) {
        QCOMPARE(session->tokenType, u"bearer"_s);
        QCOMPARE(session->user.id, u"8d6c0000-0000-4000-8000-000000000001"_s);
    }
}

void TstAuthSession::expiresAtFromExpiresIn() {
    Json json = sessionJson();
    json.erase("expires_at");
    QCOMPARE(Session::fromResponse(json, epoch)->expiresAt, 1'735'689'600 + 3600);
    QCOMPARE(Session::fromResponse(sessionJson(), epoch)->expiresAt, 1'735'693'200);
}

void TstAuthSession::userFields() {
    const auto user = AuthUser::fromJson(userJson());
    QVERIFY(user);
    QCOMPARE(user->email, u"a@b.ru"_s);
    QCOMPARE(user->displayName(), u"Иван"_s);

    Json bare = userJson();
    bare.erase("email");
    bare["user_metadata"] = Json{{"display_name", 7}};
    QCOMPARE(AuthUser::fromJson(bare)->email, QString());
    QCOMPARE(AuthUser::fromJson(bare)->displayName(), QString());
    QVERIFY(!AuthUser::fromJson(Json{{"id", ""}}));
    QVERIFY(!AuthUser::fromJson(Json{{"id", 5}}));
}

// The preference file never sees a token; the two halves join to the same session.
void TstAuthSession::storedHalves() {
    const Session session = *Session::fromResponse(sessionJson(), epoch);
    const std::string bookkeeping = session.bookkeeping().dump();
    QVERIFY(bookkeeping.find("eyJaccess") == std::string::npos);
    QVERIFY(bookkeeping.find("r3fr3sh") == std::string::npos);
    const auto restored = Session::fromStored(Json::parse(bookkeeping), session.secret());
    QVERIFY(restored);
    QCOMPARE(*restored, session);
}

void TstAuthSession::damagedStoredHalves_data() {
    QTest::addColumn<QByteArray>("bookkeeping");
    QTest::addColumn<QByteArray>("secret");
    const Session session = *Session::fromResponse(sessionJson(), epoch);
    const QByteArray good = QByteArray::fromStdString(session.bookkeeping().dump());
    QTest::addRow("secret not JSON") << good << QByteArray("garbage");
    QTest::addRow("secret without refresh token") << good << QByteArray(R"({"access_token":"a"})");
    QTest::addRow("secret with empty access token")
        << good << QByteArray(R"({"access_token":"","refresh_token":"r"})");
    QTest::addRow("bookkeeping without expiry") << QByteArray(R"({"user":{"id":"u"}})") << session.secret();
    QTest::addRow("bookkeeping without user") << QByteArray(R"({"expires_at":1})") << session.secret();
    QTest::addRow("bookkeeping an array") << QByteArray("[]") << session.secret();
}

void TstAuthSession::damagedStoredHalves() {
    QFETCH(QByteArray, bookkeeping);
    QFETCH(QByteArray, secret);
    QVERIFY(
        !Session::fromStored(Json::parse(bookkeeping.begin(), bookkeeping.end(), nullptr, false), secret));
}

void TstAuthSession::refreshMargin_data() {
    QTest::addColumn<qint64>("secondsLeft");
    QTest::addColumn<bool>("due");
    QTest::addRow("an hour left") << qint64(3600) << false;
    QTest::addRow("91 s left") << qint64(91) << false;
    QTest::addRow("90 s left") << qint64(90) << false;
    QTest::addRow("89 s left") << qint64(89) << true;
    QTest::addRow("expired") << qint64(-5) << true;
}

void TstAuthSession::refreshMargin() {
    QFETCH(qint64, secondsLeft);
    QFETCH(bool, due);
    const qint64 expiresAt = 1'735'689'600 + secondsLeft;
    QCOMPARE(expiresWithinMargin(expiresAt, epoch), due);
}

void TstAuthSession::refreshOnTick_data() {
    QTest::addColumn<qint64>("millisecondsLeft");
    QTest::addColumn<bool>("due");
    QTest::addRow("an hour left") << qint64(3'600'000) << false;
    QTest::addRow("exactly four ticks left") << qint64(120'000) << false;
    QTest::addRow("just under four ticks") << qint64(119'999) << true;
    QTest::addRow("one tick left") << qint64(30'000) << true;
    QTest::addRow("expired a while ago") << qint64(-600'000) << true;
}

void TstAuthSession::refreshOnTick() {
    QFETCH(qint64, millisecondsLeft);
    QFETCH(bool, due);
    const qint64 expiresAt = 1'735'693'200;
    const auto now = std::chrono::system_clock::time_point(std::chrono::seconds(expiresAt)) -
                     std::chrono::milliseconds(millisecondsLeft);
    QCOMPARE(refreshDueOnTick(expiresAt, now), due);
}

// RFC 7636, appendix B.
void TstAuthSession::pkceChallenge() {
    QCOMPARE(codeChallengeS256(u"dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"_s),
             u"E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"_s);
}

void TstAuthSession::pkceVerifier() {
    static const QRegularExpression allowed(u"^[A-Za-z0-9._~-]{43,128}$"_s);
    const QString first = generateCodeVerifier();
    const QString second = generateCodeVerifier();
    QVERIFY2(allowed.match(first).hasMatch(), qPrintable(first));
    QVERIFY(first != second);
    QCOMPARE(codeChallengeS256(first).size(), 43);
}

QTEST_GUILESS_MAIN(TstAuthSession)
#include "tst_auth_session.moc"
