// Error answers of the REST, auth and storage services as exceptions, and the redaction of
// credentials from every text that may be shown or logged.

#include "common/describe_error.h"
#include "platform/backend/auth_errors.h"
#include "platform/backend/redaction.h"
#include "platform/backend/rest_errors.h"
#include "platform/backend/storage_client.h"

#include <QTest>

using namespace tavrin;
using namespace Qt::StringLiterals;

namespace {

const QString jwt = u"eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJzdWIiOiIxIn0.c2lnbmF0dXJl"_s;

QString optionalCode(const std::optional<std::string> &code) {
    return code ? QString::fromStdString(*code) : u"<none>"_s;
}

} // namespace

class TstBackendErrors : public QObject {
    Q_OBJECT

private slots:
    void restErrors_data();
    void restErrors();
    void authErrors_data();
    void authErrors();
    void retryableAuthStatuses();
    void storageErrors_data();
    void storageErrors();
    void redaction_data();
    void redaction();
    void networkKindsReadAsNoConnection();
};

void TstBackendErrors::restErrors_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("details");
    QTest::addColumn<QString>("hint");
    QTest::addRow("unique violation")
        << 409
        << QByteArray(
               R"({"code":"23505","message":"duplicate key value","details":"Key (id)=(1) already exists.","hint":null})")
        << u"duplicate key value"_s << u"23505"_s << u"Key (id)=(1) already exists."_s << QString();
    QTest::addRow("single row wanted")
        << 406
        << QByteArray(
               R"({"code":"PGRST116","message":"JSON object requested, multiple (or no) rows returned","details":"The result contains 0 rows","hint":null})")
        << u"JSON object requested, multiple (or no) rows returned"_s << u"PGRST116"_s
        << u"The result contains 0 rows"_s << QString();
    QTest::addRow("gateway without key")
        << 401
        << QByteArray(
               R"({"message":"No API key found in request","hint":"No `apikey` request header or url param was found."})")
        << u"No API key found in request"_s << QString() << QString()
        << u"No `apikey` request header or url param was found."_s;
    QTest::addRow("details not a text")
        << 400 << QByteArray(R"({"code":"PGRST100","message":"x","details":{"a":1}})") << u"x"_s
        << u"PGRST100"_s << uR"({"a":1})"_s << QString();
    QTest::addRow("proxy page") << 502 << QByteArray("<html>Bad gateway</html>\n")
                                << u"<html>Bad gateway</html>"_s << QString() << QString() << QString();
    QTest::addRow("empty body") << 500 << QByteArray() << u"HTTP 500"_s << QString() << QString()
                                << QString();
    QTest::addRow("token echoed by the server is cut out")
        << 401 << (R"({"code":"PGRST301","message":"JWT )" + jwt.toUtf8() + R"( expired"})")
        << u"JWT <redacted> expired"_s << u"PGRST301"_s << QString() << QString();
}

void TstBackendErrors::restErrors() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    QFETCH(QString, code);
    QFETCH(QString, details);
    QFETCH(QString, hint);
    const BackendException error = restErrorFromResponse(status, body);
    QCOMPARE(error.status(), status);
    QCOMPARE(QString::fromStdString(error.message()), message);
    QCOMPARE(QString::fromStdString(error.what()), message);
    QCOMPARE(QString::fromStdString(error.code()), code);
    QCOMPARE(QString::fromStdString(error.details()), details);
    QCOMPARE(QString::fromStdString(error.hint()), hint);
}

void TstBackendErrors::authErrors_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("described");
    const QString fallback = u"fallback"_s;
    QTest::addRow("current shape")
        << 400 << QByteArray(R"({"code":"invalid_credentials","message":"Invalid login credentials"})")
        << u"Invalid login credentials"_s << u"invalid_credentials"_s << u"Неверная почта или пароль."_s;
    QTest::addRow("older shape: numeric code, error_code, msg")
        << 422
        << QByteArray(R"({"code":422,"error_code":"user_already_exists","msg":"User already registered"})")
        << u"User already registered"_s << u"user_already_exists"_s
        << u"Аккаунт с такой почтой уже существует. Войдите или восстановите пароль."_s;
    QTest::addRow("OAuth shape has no code")
        << 400 << QByteArray(R"({"error":"invalid_grant","error_description":"Invalid login credentials"})")
        << u"Invalid login credentials"_s << u"<none>"_s << fallback;
    QTest::addRow("OAuth shape, only the error") << 400 << QByteArray(R"({"error":"invalid_request"})")
                                                 << u"invalid_request"_s << u"<none>"_s << fallback;
    QTest::addRow("weak password with reasons")
        << 422
        << QByteArray(
               R"({"code":"weak_password","message":"Password should be at least 6 characters.","weak_password":{"reasons":["length"]}})")
        << u"Password should be at least 6 characters."_s << u"weak_password"_s
        << u"Пароль слишком простой. Минимум 6 символов."_s;
    QTest::addRow("weak password from before the codes")
        << 422
        << QByteArray(R"({"code":422,"msg":"Password too short","weak_password":{"reasons":["length"]}})")
        << u"Password too short"_s << u"weak_password"_s << u"Пароль слишком простой. Минимум 6 символов."_s;
    QTest::addRow("rate limit")
        << 429 << QByteArray(R"({"code":"over_email_send_rate_limit","message":"email rate limit exceeded"})")
        << u"email rate limit exceeded"_s << u"over_email_send_rate_limit"_s
        << u"Слишком много попыток. Подождите минуту и попробуйте снова."_s;
    QTest::addRow("not JSON") << 503 << QByteArray("Service Unavailable") << u"Service Unavailable"_s
                              << u"<none>"_s << fallback;
    QTest::addRow("message field order: msg before message")
        << 400 << QByteArray(R"({"error_code":"validation_failed","message":"b","msg":"a"})") << u"a"_s
        << u"validation_failed"_s << u"Проверьте правильность почты и пароля."_s;
}

void TstBackendErrors::authErrors() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    QFETCH(QString, code);
    QFETCH(QString, described);
    const AuthException error = authErrorFromResponse(status, body);
    QCOMPARE(error.status(), std::optional<int>(status));
    QCOMPARE(QString::fromStdString(error.message()), message);
    QCOMPARE(optionalCode(error.code()), code);
    QCOMPARE(describeError(error, u"fallback"_s), described);
}

void TstBackendErrors::retryableAuthStatuses() {
    for (const int status : {500, 502, 503, 504, 520, 530}) {
        QVERIFY2(isRetryableAuthStatus(status), qPrintable(QString::number(status)));
    }
    for (const int status : {400, 401, 403, 404, 422, 429, 505, 519, 531}) {
        QVERIFY2(!isRetryableAuthStatus(status), qPrintable(QString::number(status)));
    }
}

void TstBackendErrors::storageErrors_data() {
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("duplicate");
    QTest::addRow("duplicate upload")
        << 400
        << QByteArray(R"({"statusCode":"409","error":"Duplicate","message":"The resource already exists"})")
        << 409 << u"Duplicate"_s << u"Duplicate"_s << true;
    QTest::addRow("duplicate with a code")
        << 400
        << QByteArray(
               R"({"statusCode":"409","code":"ResourceAlreadyExists","error":"Duplicate","message":"The resource already exists"})")
        << 409 << u"Duplicate"_s << u"ResourceAlreadyExists"_s << true;
    QTest::addRow("missing object")
        << 400 << QByteArray(R"({"statusCode":"404","error":"not_found","message":"Object not found"})")
        << 404 << u"not_found"_s << u"not_found"_s << false;
    QTest::addRow("numeric statusCode")
        << 400 << QByteArray(R"({"statusCode":403,"error":"Unauthorized","message":"x"})") << 403
        << u"Unauthorized"_s << u"Unauthorized"_s << false;
    QTest::addRow("no body status") << 500 << QByteArray("oops") << 500 << QString() << QString() << false;
}

void TstBackendErrors::storageErrors() {
    QFETCH(int, httpStatus);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, error);
    QFETCH(QString, code);
    QFETCH(bool, duplicate);
    const StorageException exception = storageErrorFromResponse(httpStatus, body);
    QCOMPARE(exception.httpStatus(), httpStatus);
    QCOMPARE(exception.status(), status);
    QCOMPARE(QString::fromStdString(exception.error()), error);
    QCOMPARE(QString::fromStdString(exception.code()), code);
    QCOMPARE(exception.isDuplicate(), duplicate);
}

void TstBackendErrors::redaction_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("secrets");
    QTest::addColumn<QString>("redacted");
    QTest::addRow("a JWT anywhere") << u"Bearer "_s + jwt + u" was refused"_s << QStringList{}
                                    << u"Bearer <redacted> was refused"_s;
    QTest::addRow("an unsigned JWT") << u"eyJhbGciOiJub25lIn0.eyJzdWIiOiIxIn0."_s << QStringList{}
                                     << u"<redacted>"_s;
    QTest::addRow("query credentials of a URL")
        << u"Error transferring ws://h/realtime/v1/websocket?apikey=abc&vsn=1.0.0 - refused"_s
        << QStringList{}
        << u"Error transferring ws://h/realtime/v1/websocket?apikey=<redacted>&vsn=1.0.0 - refused"_s;
    QTest::addRow("signed URL token") << u"GET /object/sign/b/p?token=xyz failed"_s << QStringList{}
                                      << u"GET /object/sign/b/p?token=<redacted> failed"_s;
    QTest::addRow("an opaque refresh token")
        << u"refresh with k7Hq2pLmN0 failed"_s << QStringList{u"k7Hq2pLmN0"_s}
        << u"refresh with <redacted> failed"_s;
    QTest::addRow("short secrets are left alone") << u"a b"_s << QStringList{u"a"_s, QString()} << u"a b"_s;
    QTest::addRow("ordinary text untouched")
        << u"Connection refused"_s << QStringList{} << u"Connection refused"_s;
}

void TstBackendErrors::redaction() {
    QFETCH(QString, text);
    QFETCH(QStringList, secrets);
    QFETCH(QString, redacted);
    QCOMPARE(redactSecrets(text, secrets), redacted);
}

// The transport failures the backend client raises keep reading as "no connection" after the
// auth service wraps them into its own text.
void TstBackendErrors::networkKindsReadAsNoConnection() {
    using Kind = NetworkException::Kind;
    for (const Kind kind :
         {Kind::HostLookup, Kind::ConnectionRefused, Kind::ConnectionClosed, Kind::ConnectionReset,
          Kind::Unreachable, Kind::Timeout, Kind::Tls, Kind::Socket}) {
        const NetworkException error(kind, "detail");
        const AuthException wrapped(std::string("Sign in failed: ") + error.what());
        QCOMPARE(describeError(error, u"f"_s), noConnectionMessage());
        QCOMPARE(describeError(wrapped, u"f"_s), noConnectionMessage());
    }
}

QTEST_GUILESS_MAIN(TstBackendErrors)
#include "tst_backend_errors.moc"
