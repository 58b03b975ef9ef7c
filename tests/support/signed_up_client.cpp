/*
 * Initializes a backend client and signs up one account on it, ending the run with qFatal at the
 * first failing step.
 */
#include "support/signed_up_client.h"

#include "backend_test_support.h"
#include "platform/backend/backend_client.h"
#include "support/run_to_end.h"

#include <QtGlobal>

namespace tavrin::test {

std::string initializeAndSignUp(BackendClient &client, const QString &email, const QString &password) {
    if (const std::string failure = runTask(client.initialize()); !failure.empty()) {
        qFatal("initialize: %s", failure.c_str());
    }
    const auto signedUp = runToEnd(client.auth().signUp(email, password));
    // A sign-up that returns no session also ends the run, and its error text may then be empty.
    if (!signedUp.value || !signedUp.value->session) {
        qFatal("sign-up: %s", signedUp.error.c_str());
    }
    return signedUp.value->session->user.id.toStdString();
}

} // namespace tavrin::test
