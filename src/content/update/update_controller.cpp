/*
 * Drives the update checks and the installer download behind the QML singleton Updates. A manual
 * check shows a checking snack, then either a message or an offer that the view's dialog follows
 * through offerChanged; accepting it hands the info to downloadAndInstallAsync with the screen
 * that asked. The start-up check runs once per run after the banner's next frame, goes through the
 * daily gate and offers the download from a snack action. Each coroutine copies the shared alive
 * flag first and stops after an await once the destructor has cleared it.
 */
#include "update_controller.h"

#include "common/qml/snack_bar_controller.h"
#include "platform/state/provider_scope.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

namespace tavrin {

namespace {

// How long the start-up snack stays, in milliseconds: 10 seconds.
constexpr int kStartupSnackMs = 10000;

} // namespace

UpdateController::UpdateController(QNetworkAccessManager *network, SnackBarController *snackBars,
                                   Services services, QObject *parent)
    : QObject(parent)
    , m_network(network)
    , m_snackBars(snackBars)
    , m_services(std::move(services)) {}

UpdateController::~UpdateController() {
    *m_alive = false;
    // Clearing the flag lets pending coroutines stop without touching this object; cancelling the
    // control asks a running download to end.
    if (m_control) {
        m_control->cancel();
    }
}

UpdateController *UpdateController::create(QQmlEngine *, QJSEngine *) {
    // The scope must already hold the controller; the engine gets C++ ownership so QML never
    // deletes the shared instance.
    auto *instance = ProviderScope::current() ? ProviderScope::current()->get<UpdateController>() : nullptr;
    Q_ASSERT_X(instance, "Updates", "the application scope provides the update controller before QML loads");
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

QString UpdateController::offerTitle() const {
    return m_offer ? updateAvailableTitle(*m_offer) : QString();
}

QString UpdateController::offerBody() const {
    return m_offer ? updateDialogBody(*m_offer) : QString();
}

QString UpdateController::downloadTitle() const {
    return m_downloadInfo ? tavrin::downloadTitle(*m_downloadInfo) : QString();
}

QString UpdateController::progressLabel() const {
    return tavrin::progressLabel(m_progress);
}

void UpdateController::showSnack(const QString &text) {
    if (m_snackBars) {
        m_snackBars->show(text);
    }
}

void UpdateController::setProgress(double value) {
    if (value != m_progress) {
        m_progress = value;
        emit progressChanged();
    }
}

void UpdateController::checkFromSettings(QObject *context) {
    checkFromSettingsAsync(QPointer<QObject>(context));
}

QCoro::Task<> UpdateController::checkFromSettingsAsync(QPointer<QObject> context) {
    const std::shared_ptr<bool> alive = m_alive;
    const int snack = m_snackBars ? m_snackBars->show(QString::fromUtf8(kUpdateChecking)) : 0;
    UpdateService service(m_network, m_services.config, m_services.serviceOptions);
    const UpdateCheckResult result = co_await service.checkForUpdate();
    // The alive check comes before closing the snack, since after destruction no member may be
    // read. The checking snack closes even when the screen is gone, but the answer is then
    // dropped.
    if (!*alive) {
        co_return;
    }
    if (m_snackBars) {
        m_snackBars->close(snack);
    }
    if (!context) {
        co_return;
    }
    switch (result.status) {
    case UpdateCheckStatus::Error:
        showSnack(QString::fromUtf8(kUpdateCheckFailed));
        break;
    case UpdateCheckStatus::UpToDate:
        showSnack(upToDateMessage(m_services.config.installedVersion, m_services.config.installedBuild));
        break;
    case UpdateCheckStatus::UpdateAvailable:
        // The context is kept so that an accepted download reports to the same screen.
        m_offer = result.info;
        m_offerContext = context;
        emit offerChanged();
        break;
    }
}

void UpdateController::acceptOffer() {
    if (!m_offer) {
        return;
    }
    UpdateInfo info = *m_offer;
    // The offer is cleared before the download starts, so the dialog closes and a second accept
    // finds nothing.
    m_offer.reset();
    emit offerChanged();
    downloadAndInstallAsync(std::move(info), m_offerContext);
}

void UpdateController::declineOffer() {
    if (m_offer) {
        m_offer.reset();
        emit offerChanged();
    }
}

void UpdateController::cancelDownload() {
    if (m_control) {
        m_control->cancel();
    }
}

void UpdateController::scheduleStartupCheck(QObject *banner) {
    if (m_startupCheckScheduled) {
        return;
    }
    m_startupCheckScheduled = true;
    QPointer<QObject> guard(banner);
    auto run = [this, guard] { startupCheckAsync(guard); };
    auto *item = qobject_cast<QQuickItem *>(banner);
    if (item && item->window()) {
        // Queued and single-shot: the check runs once, after the window has swapped its next
        // frame; without a window it runs on the next event loop pass.
        connect(item->window(), &QQuickWindow::frameSwapped, this, run,
                static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    } else {
        QTimer::singleShot(0, this, run);
    }
}

QCoro::Task<> UpdateController::startupCheckAsync(QPointer<QObject> banner) {
    const std::shared_ptr<bool> alive = m_alive;
    UpdateService service(m_network, m_services.config, m_services.serviceOptions);
    std::function<QCoro::Task<UpdateCheckResult>()> check = [&service] { return service.checkForUpdate(); };
    const std::optional<UpdateInfo> info =
        co_await checkForUpdateAtMostDaily(m_services.gate, std::move(check));
    if (!*alive || !info || !banner || !m_snackBars) {
        co_return;
    }
    const QString text = updateSnackBarText(*info);
    // An update without a download URL can only be announced; with one, the snack gets an action.
    if (info->url.isEmpty()) {
        m_snackBars->show(text, kStartupSnackMs);
        co_return;
    }
    m_snackBars->show(
        text, QStringLiteral("Обновить"),
        [this, info = *info, banner, alive] {
            // The action may run long after the check, so both the controller and the banner are
            // checked again.
            if (*alive && banner) {
                downloadAndInstallAsync(info, banner);
            }
        },
        kStartupSnackMs);
}

QCoro::Task<> UpdateController::downloadAndInstallAsync(UpdateInfo info, QPointer<QObject> context) {
    if (m_downloading) {
        co_return;
    }
    const std::shared_ptr<bool> alive = m_alive;
    m_control = std::make_shared<UpdateDownloadControl>();
    const std::shared_ptr<UpdateDownloadControl> control = m_control;
    m_downloadInfo = info;
    m_downloading = true;
    setProgress(0);
    emit downloadChanged();

    UpdateService service(m_network, m_services.config, m_services.serviceOptions);
    std::optional<QString> path;
    std::function<void(double)> progress = [this, alive](double fraction) {
        if (*alive) {
            setProgress(fraction);
        }
    };
    // A thrown error counts as a failed download, the same as an empty result.
    try {
        path = co_await service.downloadInstaller(info, std::move(progress), control);
    } catch (...) {
        path.reset();
    }
    if (!*alive) {
        co_return;
    }
    m_downloading = false;
    m_control.reset();
    emit downloadChanged();
    // The controller leaves the downloading state even when the screen is gone; only the messages
    // and the installer depend on the screen.
    if (!context) {
        co_return;
    }
    if (!path) {
        // The user's own "Отмена" needs no message.
        if (!control->cancelled()) {
            showSnack(QString::fromUtf8(kUpdateDownloadFailed));
        }
        co_return;
    }
    const InstallerCommand command = m_services.command(*path);
    // An installer that cannot be started is not reported: the application keeps running.
    if (m_services.launcher && m_services.launcher(command.program, command.arguments) && m_services.quit) {
        m_services.quit();
    }
}

} // namespace tavrin
