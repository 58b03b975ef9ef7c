#pragma once

// Signing out from the settings screen: ask first, sign out only on a clear yes while the screen
// is still there, then go to the sign-in page. A failed sign-out is not caught here: the caller
// sees it, nothing is navigated.

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>

namespace tavrin {

class AuthService;

struct LogoutDialogTexts {
    QString title = QStringLiteral("Выход");
    QString text = QStringLiteral("Точно выйти из аккаунта?");
    QString cancel = QStringLiteral("Отмена");
    QString confirm = QStringLiteral("Выйти");
};

struct LogoutFlowHooks {
    // Shows the dialog; true only for the confirm button (dismissing it counts as no).
    std::function<QCoro::Task<bool>(LogoutDialogTexts)> confirm;
    // Whether the screen that started the flow is still shown.
    std::function<bool()> stillShown;
    // Replaces the location with "/login".
    std::function<void()> goToLogin;
};

QCoro::Task<> logoutWithConfirmation(AuthService *service, LogoutFlowHooks hooks);

} // namespace tavrin
