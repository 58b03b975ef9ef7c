/*
 * Runs the confirmation dialog and the sign-out as one coroutine. After each await it checks again
 * that the service and the screen still exist before going on.
 */
#include "data/auth/logout_flow.h"

#include "data/auth/auth_service.h"

#include <QPointer>

namespace tavrin {

QCoro::Task<> logoutWithConfirmation(AuthService *service, LogoutFlowHooks hooks) {
    // The QPointer turns null if the service is destroyed while the dialog is open, and the
    // sign-out is then skipped.
    const QPointer<AuthService> guard(service);
    bool confirmed = false;
    if (hooks.confirm) {
        const LogoutDialogTexts texts;
        confirmed = co_await hooks.confirm(texts);
    }
    if (!confirmed || !guard || (hooks.stillShown && !hooks.stillShown())) {
        co_return;
    }
    co_await guard->signOut();
    if (hooks.stillShown && !hooks.stillShown()) {
        co_return;
    }
    if (hooks.goToLogin) {
        hooks.goToLogin();
    }
}

} // namespace tavrin
