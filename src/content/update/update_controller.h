#pragma once

// The update flows of the window: the manual check of the settings screen, the silent start-up
// check of the shell's banner, and the download that ends in the system's installer. One per
// application scope; the dialogs are the views' (they follow `offer` and `downloading`).

#include "services/update/installer_launcher.h"
#include "services/update/update_config.h"
#include "services/update/update_gate.h"
#include "services/update/update_service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QQmlEngine;
class QJSEngine;

namespace tavrin {

class SnackBarController;

class UpdateController : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Updates)
    QML_SINGLETON
    // The update the dialog offers ("Доступна версия …"); empty while none is offered.
    Q_PROPERTY(bool offered READ offered NOTIFY offerChanged)
    Q_PROPERTY(QString offerTitle READ offerTitle NOTIFY offerChanged)
    Q_PROPERTY(QString offerBody READ offerBody NOTIFY offerChanged)
    // The running download, for the progress dialog.
    Q_PROPERTY(bool downloading READ downloading NOTIFY downloadChanged)
    Q_PROPERTY(QString downloadTitle READ downloadTitle NOTIFY downloadChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString progressLabel READ progressLabel NOTIFY progressChanged)

public:
    struct Services {
        UpdateConfig config;
        UpdateGate gate;
        ProcessLauncher launcher;
        std::function<InstallerCommand(const QString &path)> command;
        std::function<void()> quit; // ends the application with exit code 0
        UpdateServiceOptions serviceOptions;
    };

    UpdateController(QNetworkAccessManager *network, SnackBarController *snackBars, Services services,
                     QObject *parent);
    ~UpdateController() override;
    static UpdateController *create(QQmlEngine *, QJSEngine *);

    bool offered() const noexcept { return m_offer.has_value(); }
    QString offerTitle() const;
    QString offerBody() const;
    bool downloading() const noexcept { return m_downloading; }
    QString downloadTitle() const;
    double progress() const noexcept { return m_progress; }
    QString progressLabel() const;

    // "Проверить обновления": always asks and answers with a message or the offer. `context` is
    // the settings screen: when it is gone by the answer, nothing is shown.
    Q_INVOKABLE void checkFromSettings(QObject *context);
    QCoro::Task<> checkFromSettingsAsync(QPointer<QObject> context);

    // The banner's start: at most once per run, after the next frame, and at most once a day.
    Q_INVOKABLE void scheduleStartupCheck(QObject *banner);
    QCoro::Task<> startupCheckAsync(QPointer<QObject> banner);

    // The offer's "Обновить" (the dialog closes; the download belongs to the screen that asked)
    // and "Позже".
    Q_INVOKABLE void acceptOffer();
    Q_INVOKABLE void declineOffer();
    // The progress dialog's "Отмена".
    Q_INVOKABLE void cancelDownload();

    QCoro::Task<> downloadAndInstallAsync(UpdateInfo info, QPointer<QObject> context);

signals:
    void offerChanged();
    void downloadChanged();
    void progressChanged();

private:
    void setProgress(double value);
    void showSnack(const QString &text);

    QNetworkAccessManager *m_network;
    QPointer<SnackBarController> m_snackBars;
    Services m_services;
    bool m_startupCheckScheduled = false;
    std::optional<UpdateInfo> m_offer;
    QPointer<QObject> m_offerContext;
    std::optional<UpdateInfo> m_downloadInfo;
    bool m_downloading = false;
    double m_progress = 0;
    std::shared_ptr<UpdateDownloadControl> m_control;
    // Set when the controller goes: coroutines still running check it after each await.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The messages of the flows.
inline constexpr auto kUpdateChecking = "Проверяю обновления…";
inline constexpr auto kUpdateCheckFailed = "Не удалось проверить обновления. Проверьте сеть.";
inline constexpr auto kUpdateDownloadFailed = "Не удалось скачать обновление. Проверьте сеть.";

} // namespace tavrin
