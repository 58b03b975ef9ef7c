#pragma once

// The start of a Qt Quick test against the local backend: the application's client is
// initialised and a new account signed up on it. Nothing in a setup object can report a failure,
// so any failure ends the run with qFatal naming the step.

#include <QString>
#include <string>

namespace tavrin {
class BackendClient;
}

namespace tavrin::test {

// The signed-up user's id.
std::string initializeAndSignUp(BackendClient &client, const QString &email,
                                const QString &password = QStringLiteral("secret-pass-1"));

} // namespace tavrin::test
