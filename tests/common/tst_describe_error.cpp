/*
 * Tests `describeError`, which maps a failure to a user message. Each row names a kind of error, a
 * message, an auth code and a network kind. `makeError` builds the matching `std::exception_ptr`
 * from these. `describes` checks the exception-pointer form and then the `const std::exception *`
 * form against the same expected text. The rows pin an order: network kind first, then network
 * markers inside the text, then the auth code table, else the fallback.
 */
#include "common/describe_error.h"
#include "platform/backend/backend_errors.h"

#include <QTest>
#include <optional>
#include <stdexcept>

using namespace tavrin;

namespace {

// Expected for every network failure, whether found by exception type or by a marker in the text.
const QString noConnection =
    QStringLiteral("Нет подключения к интернету. Проверьте сеть и попробуйте снова.");
// Passed to every call as the fallback, and expected whenever nothing else matches.
const QString fallback = QStringLiteral("Ошибка AI.");

// Selects the exception `makeError` throws. None yields no error, and NotStd throws a non-std
// value.
enum class Kind { None, Network, Auth, AuthNoCode, Backend, Plain, NotStd };

// Parameters a kind ignores are unused. `networkKind` travels as an int so the data table can hold
// it, and is cast back only for Network.
std::exception_ptr makeError(Kind kind, const QString &text, const QString &code, int networkKind) {
    const std::string message = text.toStdString();
    switch (kind) {
    case Kind::None:
        // A null exception pointer: `describes` then checks the pointer form with nullptr too.
        return nullptr;
    case Kind::Network:
        return std::make_exception_ptr(
            NetworkException(static_cast<NetworkException::Kind>(networkKind), message));
    case Kind::Auth:
        // Status 400 is fixed. Only the code string varies across the auth rows.
        return std::make_exception_ptr(AuthException(message, 400, code.toStdString()));
    case Kind::AuthNoCode:
        return std::make_exception_ptr(AuthException(message));
    case Kind::Backend:
        return std::make_exception_ptr(BackendException(message, 400, code.toStdString()));
    case Kind::Plain:
        return std::make_exception_ptr(std::runtime_error(message));
    case Kind::NotStd:
        // An int is thrown, so nothing derives from `std::exception`.
        return std::make_exception_ptr(42);
    }
    // Reached only for a value outside the enumerators. It keeps every path returning.
    return nullptr;
}

} // namespace

Q_DECLARE_METATYPE(Kind)

class TstDescribeError : public QObject {
    Q_OBJECT

private slots:
    void describes_data();
    void describes();
};

void TstDescribeError::describes_data() {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("networkKind");
    QTest::addColumn<QString>("expected");

    using NK = NetworkException::Kind;
    // The network kind defaults to Socket. Rows of other kinds never read it.
    const auto row = [](const char *name, Kind kind, const char *text, const char *code, QString expected,
                        NK networkKind = NK::Socket) {
        QTest::newRow(name) << kind << QString::fromUtf8(text) << QString::fromUtf8(code)
                            << static_cast<int>(networkKind) << std::move(expected);
    };

    // Nothing to describe.
    row("no error", Kind::None, "", "", fallback);
    // A thrown int still gets the fallback rather than escaping.
    row("thrown value that is not an exception", Kind::NotStd, "", "", fallback);

    // Network failures by kind, whatever their detail says.
    row("host lookup", Kind::Network, "example.org", "", noConnection, NK::HostLookup);
    row("refused", Kind::Network, "", "", noConnection, NK::ConnectionRefused);
    row("closed", Kind::Network, "", "", noConnection, NK::ConnectionClosed);
    row("reset", Kind::Network, "", "", noConnection, NK::ConnectionReset);
    row("unreachable", Kind::Network, "", "", noConnection, NK::Unreachable);
    row("time-out", Kind::Network, "after 12000 ms", "", noConnection, NK::Timeout);
    row("tls handshake", Kind::Network, "certificate expired", "", noConnection, NK::Tls);
    row("other socket failure", Kind::Network, "", "", noConnection, NK::Socket);

    // Markers inside another error's text: a repository wraps the transport failure.
    row("wrapped refused", Kind::Plain, "Failed to fetch collections: SocketException: Connection refused",
        "", noConnection);
    row("wrapped server error", Kind::Plain, "Failed to fetch collections: permission denied for table", "",
        fallback);
    row("marker SocketException", Kind::Plain, "x SocketException y", "", noConnection);
    row("marker Failed host lookup", Kind::Plain, "x Failed host lookup y", "", noConnection);
    row("marker Connection closed", Kind::Plain, "x Connection closed y", "", noConnection);
    row("marker Connection refused", Kind::Plain, "x Connection refused y", "", noConnection);
    row("marker Connection reset", Kind::Plain, "x Connection reset y", "", noConnection);
    row("marker Network is unreachable", Kind::Plain, "x Network is unreachable y", "", noConnection);
    row("marker HandshakeException", Kind::Plain, "x HandshakeException y", "", noConnection);
    row("marker TimeoutException", Kind::Plain, "x TimeoutException y", "", noConnection);
    // Markers apply inside a backend error's text too, not only plain errors.
    row("marker in a backend error", Kind::Backend, "upstream: Connection reset", "", noConnection);
    // Markers match case-sensitively and in full: these four rows differ from the marker rows only
    // by case or length, and all fall back.
    row("marker lower case", Kind::Plain, "failed host lookup", "", fallback);
    row("marker first letter lower", Kind::Plain, "connection refused", "", fallback);
    row("marker upper case", Kind::Plain, "TIMEOUTEXCEPTION", "", fallback);
    row("marker cut short", Kind::Plain, "Connection clos", "", fallback);

    // Auth failures: markers first, then the code table.
    row("sign-in wrapped network failure", Kind::AuthNoCode,
        "Sign in failed: SocketException: Failed host lookup: 'db.example.org'", "", noConnection);
    // The text holds a marker and the code is in the table: the marker wins, so network detection
    // runs before the code lookup.
    row("marker beats the code", Kind::Auth, "Sign in failed: Connection refused", "invalid_credentials",
        noConnection);
    row("invalid_credentials", Kind::Auth, "Invalid login credentials", "invalid_credentials",
        QStringLiteral("Неверная почта или пароль."));
    row("email_not_confirmed", Kind::Auth, "", "email_not_confirmed",
        QStringLiteral("Почта не подтверждена. Откройте ссылку из письма и войдите снова."));
    row("user_already_exists", Kind::Auth, "", "user_already_exists",
        QStringLiteral("Аккаунт с такой почтой уже существует. Войдите или восстановите пароль."));
    row("email_exists", Kind::Auth, "", "email_exists",
        QStringLiteral("Аккаунт с такой почтой уже существует. Войдите или восстановите пароль."));
    row("weak_password", Kind::Auth, "", "weak_password",
        QStringLiteral("Пароль слишком простой. Минимум 6 символов."));
    row("user_not_found", Kind::Auth, "", "user_not_found",
        QStringLiteral("Аккаунт с такой почтой не найден."));
    row("same_password", Kind::Auth, "", "same_password",
        QStringLiteral("Новый пароль совпадает со старым."));
    row("over_email_send_rate_limit", Kind::Auth, "", "over_email_send_rate_limit",
        QStringLiteral("Слишком много попыток. Подождите минуту и попробуйте снова."));
    row("over_request_rate_limit", Kind::Auth, "", "over_request_rate_limit",
        QStringLiteral("Слишком много попыток. Подождите минуту и попробуйте снова."));
    row("validation_failed", Kind::Auth, "", "validation_failed",
        QStringLiteral("Проверьте правильность почты и пароля."));
    // Codes match exactly. A changed case or a trailing space misses the table.
    row("code compared exactly: case", Kind::Auth, "", "Invalid_credentials", fallback);
    row("code compared exactly: space", Kind::Auth, "", "invalid_credentials ", fallback);
    row("code not in the table", Kind::Auth, "", "otp_expired", fallback);
    row("empty code", Kind::Auth, "", "", fallback);
    row("auth without a code", Kind::AuthNoCode, "Sign in failed: bad gateway", "", fallback);
    // The code table reads only the exception's code field, never its message.
    row("code text in the message only", Kind::AuthNoCode, "invalid_credentials", "", fallback);

    // The table is for auth errors only.
    row("code on a backend error", Kind::Backend, "Invalid login", "invalid_credentials", fallback);
    // A table code inside a non-auth error's text still gives the fallback.
    row("code as plain text", Kind::Plain, "invalid_credentials", "", fallback);
}

void TstDescribeError::describes() {
    QFETCH(Kind, kind);
    QFETCH(QString, text);
    QFETCH(QString, code);
    QFETCH(int, networkKind);
    QFETCH(QString, expected);

    // A None row gives a null pointer here, and the branch below covers it.
    const std::exception_ptr error = makeError(kind, text, code, networkKind);
    QCOMPARE(describeError(error, fallback), expected);

    // The pointer form, as a `catch (const std::exception &)` site calls it.
    if (!error) {
        // The pointer form must also handle nullptr and give the same fallback.
        QCOMPARE(describeError(static_cast<const std::exception *>(nullptr), fallback), expected);
        return;
    }
    try {
        // The error is rethrown to get a `std::exception` reference, as a real catch site would
        // have one.
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        // An NotStd row ends in the empty `catch (...)`: only the exception-pointer form applies
        // to it.
        QCOMPARE(describeError(&e, fallback), expected);
    } catch (...) {
    }
}

QTEST_GUILESS_MAIN(TstDescribeError)
#include "tst_describe_error.moc"
