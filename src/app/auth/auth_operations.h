#pragma once

// What the sign-in screens ask of the auth service. Failures are thrown as the service throws
// them (auth exceptions keep their error code for describeError).

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

namespace tavrin {

class AuthOperations : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // True when the answer carries a session (false: the e-mail must be confirmed first).
    virtual QCoro::Task<bool> signIn(QString email, QString password) = 0;
    virtual QCoro::Task<bool> signUp(QString displayName, QString email, QString password) = 0;
    virtual QCoro::Task<> requestPasswordReset(QString email) = 0;
};

} // namespace tavrin
