// The field rules of the sign-in and registration forms.

#include "app/auth/sign_in_controller.h"
#include "app/auth/sign_in_validation.h"

#include <QTest>

using namespace tavrin;

// Each *_data slot builds a table of rows and Qt runs the slot of the same name once per row,
// reading that row's columns through QFETCH.
class TstSignInValidation : public QObject {
    Q_OBJECT

private slots:
    void email_data();
    void email();
    void passwords_data();
    void passwords();
    void nameAndNextLocation();
};

// An empty expected message means the address is accepted, so these rows check the error text and
// the accepted cases with the same comparison.
void TstSignInValidation::email_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::addRow("empty") << ""
                           << "Введите email";
    // Input made only of spaces gets the empty-field message, not the format message, so the value
    // is trimmed before the empty check.
    QTest::addRow("spaces only") << "   "
                                 << "Введите email";
    QTest::addRow("plain") << "anna@example.ru"
                           << "";
    // Leading and trailing spaces are not a format error, so the check runs on the trimmed value.
    QTest::addRow("spaces around") << "  anna@example.ru  "
                                   << "";
    QTest::addRow("no dot after the at sign") << "anna@example"
                                              << "Введите корректный email";
    QTest::addRow("two at signs in a row") << "anna@@example.ru"
                                           << "Введите корректный email";
    QTest::addRow("no local part") << "@example.ru"
                                   << "Введите корректный email";
    // Text after a valid address, even a second at sign, is still accepted: the rule only has to
    // match from the start of the value.
    QTest::addRow("anchored at the start only") << "anna@example.ru@more"
                                                << "";
    // Letters outside ASCII pass in both the local part and the domain.
    QTest::addRow("cyrillic domain") << "анна@пример.рф"
                                     << "";
    // The domain needs at least one character between the at sign and the dot.
    QTest::addRow("dot right after at") << "anna@.ru"
                                        << "Введите корректный email";
}

void TstSignInValidation::email() {
    QFETCH(QString, value);
    QFETCH(QString, message);
    // validateEmail returns a QString that is empty on success, which compares equal to the ""
    // rows.
    QCOMPARE(validateEmail(value), message);
}

// Each row feeds one input pair to three validators: rules for a new password, for its repeat, and
// for the login form.
void TstSignInValidation::passwords_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("repeated");
    QTest::addColumn<QString>("newMessage");
    QTest::addColumn<QString>("repeatMessage");
    QTest::addColumn<QString>("loginMessage");
    QTest::addRow("empty") << ""
                           << ""
                           << "Введите пароль"
                           << "Подтвердите пароль"
                           << "Введите пароль";
    // Five characters fails the new-password length rule but passes the login rule, which only
    // rejects an empty field.
    QTest::addRow("five") << "12345"
                          << "12345"
                          << "Пароль минимум 6 символов"
                          << ""
                          << "";
    QTest::addRow("six") << "123456"
                         << "123456"
                         << ""
                         << ""
                         << "";
    // Passwords are not trimmed, unlike email and name: six spaces count as six characters and
    // pass.
    QTest::addRow("six spaces pass") << "      "
                                     << "      "
                                     << ""
                                     << ""
                                     << "";
    // The repeat is compared exactly, so a single trailing space gives the mismatch message.
    QTest::addRow("trailing space differs") << "secret1"
                                            << "secret1 "
                                            << ""
                                            << "Пароли не совпадают"
                                            << "";
    // The emoji is one code point but two UTF-16 units, so QString::size() would report 6; the
    // expected failure shows the length is counted in characters, giving 5.
    QTest::addRow("emoji counted as one") << "ab😀cd"
                                          << "ab😀cd"
                                          << "Пароль минимум 6 символов"
                                          << ""
                                          << "";
}

void TstSignInValidation::passwords() {
    QFETCH(QString, password);
    QFETCH(QString, repeated);
    QFETCH(QString, newMessage);
    QFETCH(QString, repeatMessage);
    QFETCH(QString, loginMessage);
    QCOMPARE(validateNewPassword(password), newMessage);
    // The repeat comes first and the original password second.
    QCOMPARE(validateRepeatedPassword(repeated, password), repeatMessage);
    QCOMPARE(validateLoginPassword(password), loginMessage);
}

// Display names are trimmed: blank input is rejected, and a padded name is accepted.
void TstSignInValidation::nameAndNextLocation() {
    QCOMPARE(validateDisplayName(QStringLiteral("  ")), QStringLiteral("Введите имя"));
    QCOMPARE(validateDisplayName(QStringLiteral(" Анна ")), QString());
    // The whole next value is percent-encoded, including '/', '?' and '=', and is added as a
    // single next query parameter.
    QCOMPARE(
        SignInController::locationWithNext(QStringLiteral("/register"), QStringLiteral("/collection/a?b=1")),
        QStringLiteral("/register?next=%2Fcollection%2Fa%3Fb%3D1"));
    // An empty next adds no query, and the bare path comes back.
    QCOMPARE(SignInController::locationWithNext(QStringLiteral("/login"), QString()),
             QStringLiteral("/login"));
    // A next value starting with two slashes is dropped, leaving only the bare path.
    QCOMPARE(SignInController::locationWithNext(QStringLiteral("/login"), QStringLiteral("//evil")),
             QStringLiteral("/login"));
}

// No window is needed here, so the test runs with a core application only.
QTEST_GUILESS_MAIN(TstSignInValidation)
#include "tst_sign_in_validation.moc"
