#pragma once

#include "auth/auth_validation.h"
#include "db/pg_connection.h"

#include <QString>

namespace tavrin::server {

// Database steps of the auth endpoints. They run on worker threads inside a transaction the
// caller opened, as the server's own database role (the auth tables are not for the API).

struct NewSession {
    QByteArray userJson; // the user object of the protocol
    QByteArray sessionId;
    QByteArray refreshToken;
    QString amrMethod;
};

// What a mail link needs; the mail is written before the transaction commits.
struct MailLink {
    QString outboxDir;
    QString verifyUrl; // <public url>/auth/v1/verify
    QString redirectTo;
    QString tokenType; // signup, recovery, email_change
    QString address;   // where the mail goes
    QString newEmail;  // for email_change
    std::optional<PkceRequest> pkce;
};

class AuthStore {
public:
    explicit AuthStore(QString cryptoSchema)
        : m_crypto(std::move(cryptoSchema)) {}

    QByteArray hashPasswordSql(const QByteArray &param) const;
    QByteArray checkPasswordSql(const QByteArray &param, const QByteArray &column) const;

    // The user object, or nullopt when the user is gone.
    static std::optional<QByteArray> userJson(PgConnection &c, const QByteArray &userId);
    static NewSession createSession(PgConnection &c, const QByteArray &userId, const QString &amrMethod);
    // Creates the one-time token (and the PKCE flow state) and writes the mail. Throws
    // PgError when the mail cannot be written, so the transaction rolls back.
    static void issueMailLink(PgConnection &c, const QByteArray &userId, const MailLink &link);

private:
    QString m_crypto;
};

} // namespace tavrin::server
