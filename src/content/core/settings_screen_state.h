#pragma once

// The settings screen's view of the providers it shows (the account, the web-archive and AI
// switches, the site and version lines) and its own actions: opening the site and signing out
// after the user confirmed. Theme and accent are the Theme singleton's own.

#include "content/settings/account_header.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace tavrin {

class ArchiveOnSaveProvider;
class AiSettingsNotifier;
class AuthService;
class BackendClient;
class CurrentUserProvider;
class SnackBarController;

class SettingsScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString displayName READ displayName NOTIFY accountChanged)
    Q_PROPERTY(QString avatarLetter READ avatarLetter NOTIFY accountChanged)
    Q_PROPERTY(QString email READ email NOTIFY accountChanged)
    Q_PROPERTY(bool archiveOnSave READ archiveOnSave WRITE setArchiveOnSave NOTIFY archiveOnSaveChanged)
    Q_PROPERTY(bool aiEnabled READ aiEnabled WRITE setAiEnabled NOTIFY aiEnabledChanged)
    Q_PROPERTY(QString siteHost READ siteHost CONSTANT)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    // Whether the sign-out dialog is waiting for an answer.
    Q_PROPERTY(bool confirmingLogout READ confirmingLogout NOTIFY confirmingLogoutChanged)

public:
    struct Parts {
        QPointer<CurrentUserProvider> user{};
        QPointer<ArchiveOnSaveProvider> archiveOnSave{};
        QPointer<AiSettingsNotifier> ai{};
        QPointer<AuthService> auth{};
        QPointer<SnackBarController> snackBars{};
        QUrl siteBase{};
    };

    // From the provider scope.
    explicit SettingsScreenState(QObject *parent = nullptr);
    SettingsScreenState(Parts parts, QObject *parent);
    ~SettingsScreenState() override;

    QString displayName() const { return m_header.name; }
    QString avatarLetter() const { return m_header.letter; }
    QString email() const { return m_header.email; }
    bool archiveOnSave() const;
    void setArchiveOnSave(bool value);
    bool aiEnabled() const;
    void setAiEnabled(bool enabled);
    QString siteHost() const { return siteHostOf(m_parts.siteBase); }
    QString versionText() const { return versionLine(appVersion(), appBuildNumber()); }
    bool confirmingLogout() const noexcept { return m_confirmingLogout; }

    // "Сайт": the public web site in the browser.
    Q_INVOKABLE void openSite() const;
    // "Выйти": asks through logoutConfirmationRequested and signs out only after
    // answerLogout(true); loggedOut then tells the screen to go to the sign-in page. A failed
    // sign-out is said in a snack bar.
    Q_INVOKABLE void logout();
    // The dialog's answer; closing it without choosing answers false.
    Q_INVOKABLE void answerLogout(bool confirmed);

signals:
    void accountChanged();
    void archiveOnSaveChanged();
    void aiEnabledChanged();
    void confirmingLogoutChanged();
    void logoutConfirmationRequested(const QString &title, const QString &text, const QString &cancelText,
                                     const QString &confirmText);
    void logoutAnswered(bool confirmed);
    void loggedOut();

private:
    void followUser();
    QCoro::Task<> logoutAsync();

    Parts m_parts;
    AccountHeader m_header;
    bool m_confirmingLogout = false;
};

} // namespace tavrin
