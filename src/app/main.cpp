// Start-up: prepares the platform services in order and shows the root view in the one
// provider scope.

#include "app/app_qml_plugins.h"
#include "app/app_scope.h"
#include "app/links/incoming_link.h"
#include "app/links/single_instance.h"
#include "app/memory_tuning.h"
#include "app/router/router.h"
#include "app/window_front.h"
#include "common/image_cache_factory.h"
#include "common/qml/snack_bar_controller.h"
#include "common/relative_time.h"
#include "organisation/reminders/core/reminder_scheduler.h"
#include "platform/backend/backend_client.h"
#include "platform/env_text.h"
#include "services/notification_service/notification_service.h"

#include <QCoro/QCoroTask>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTranslator>
#include <QtQml/qqmlextensionplugin.h>
#include <cstdio>
#include <string_view>

namespace {

// The toolkit's own texts (dialog buttons, context menus) in Russian.
void installToolkitTranslations(QGuiApplication &app) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char *catalogue : {"qtbase", "qtdeclarative"}) {
        auto *translator = new QTranslator(&app);
        if (translator->load(QLocale(QLocale::Russian), QString::fromLatin1(catalogue), QStringLiteral("_"),
                             folder)) {
            QGuiApplication::installTranslator(translator);
        } else {
            delete translator;
        }
    }
}

// The window's icon at the sizes window managers show, each shipped as its own small file: the
// icon reads a file only when a size is asked for, and never decodes the 512-pixel logo.
void setWindowIcon() {
    QIcon icon;
    for (const int size : {32, 64, 128}) {
        icon.addFile(QStringLiteral(":/qt/qml/Tavrin/App/assets/logo_%1.png").arg(size), QSize(size, size));
    }
    QGuiApplication::setWindowIcon(icon);
}

// The backend and the AI service the build names, or those an env file names (TAVRIN_BACKEND_ENV:
// the local run, whose backend runs its own AI service).
struct Services {
    tavrin::BackendConfig backend;
    tavrin::AiServiceConfig ai;
    tavrin::UpdateConfig update;
    tavrin::ConverterServiceConfig converter;
};

std::optional<Services> servicesConfig() {
    Services services{tavrin::BackendConfig::fromBuild(), tavrin::AiServiceConfig::fromBuild(),
                      tavrin::UpdateConfig::fromBuild(), tavrin::ConverterServiceConfig::fromBuild()};
    std::optional<QString> problem;
    if (const QString envFile = qEnvironmentVariable("TAVRIN_BACKEND_ENV"); !envFile.isEmpty()) {
        const tavrin::EnvFileText env = tavrin::readEnvFile(envFile);
        problem = env.problem;
        services.backend.applyEnvText(env.text);
        services.ai.applyEnvText(env.text);
        services.update.applyEnvText(env.text);
        services.converter.applyEnvText(env.text);
    }
    if (!problem) {
        problem = services.backend.problem();
    }
    if (problem) {
        std::fprintf(stderr, "Tavrin cannot start: %s\n", qPrintable(*problem));
        return std::nullopt;
    }
    return services;
}

} // namespace

int main(int argc, char *argv[]) {
    // Answered before any toolkit start, so that it works without a display (package checks).
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        const tavrin::UpdateConfig installed = tavrin::UpdateConfig::fromBuild();
        std::printf("Tavrin %s (build %s)\n", qPrintable(installed.installedVersion),
                    qPrintable(installed.installedBuild));
        return 0;
    }
    // Before the toolkit starts its threads.
    tavrin::limitMallocArenas();
    // 1. The UI toolkit, before any other platform call.
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Tavrin"));
    QGuiApplication::setOrganizationName(QStringLiteral("Tavrin"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tavrin"));
    QQuickStyle::setStyle(QStringLiteral("Material"));
    setWindowIcon();

    // A later start hands its link (or nothing: the window comes forward) to the running one.
    const QString preferencesFile = qEnvironmentVariable("TAVRIN_PREFERENCES_FILE");
    const std::optional<QString> link = tavrin::linkArgument(QCoreApplication::arguments());
    const QString instanceName = tavrin::SingleInstance::nameFor(preferencesFile);
    if (tavrin::SingleInstance::handOver(instanceName, link.value_or(QString()))) {
        return 0;
    }

    // 2. Edge-to-edge system UI has no meaning on the desktop: nothing to ask for.

    QGuiApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));

    const std::optional<Services> services = servicesConfig();
    if (!services) {
        return 1;
    }

    // The provider scope: made first because it owns the formatter and the services below.
    tavrin::AppScope scope(tavrin::AppScope::Options{preferencesFile, services->backend, services->ai,
                                                     services->update, services->converter});

    // 3. Russian everywhere: relative times, the locale of formatting and the toolkit's texts.
    tavrin::useRussianRelativeTime(scope.relativeTime());
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    installToolkitTranslations(app);

    // 4. The PDF engine (QtPdf) needs no initialisation of its own.

    // 5. The backend client with the stored session restored: from here on whether someone is
    //    signed in has an immediate answer. It never fails; without a session the user signs in.
    QCoro::waitFor(scope.backend().initialize());

    // 6. A tapped reminder opens its card (behind the sign-in redirect when signed out), in a
    //    window brought out of the task bar.
    scope.notifications().setTapHandler([&scope](const QString &payload) {
        scope.router().go(QStringLiteral("/bookmark/") + payload);
        tavrin::bringMainWindowToFront();
    });

    // 7. Notifications; a tap that started the process reaches the handler right after this.
    QCoro::waitFor(scope.notifications().init());

    // 8. The root view inside the scope.
    // Cover images and site icons come through a disk cache; it outlives the engine.
    tavrin::ImageCacheFactory imageCache;
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    tavrin::installImageCache(engine, imageCache);
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
        Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Tavrin/App/AppRoot.qml")));
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));

    // 9. An invite or public link: the one this start was given and those later starts hand over.
    const QUrl siteBase = services->backend.publicSiteBase;
    if (link) {
        tavrin::openIncomingLink(*link, siteBase, scope.router(), scope.snackBars());
    }
    tavrin::SingleInstance instance(instanceName);
    QObject::connect(&instance, &tavrin::SingleInstance::received, &scope,
                     [&scope, siteBase, window = QPointer<QQuickWindow>(window)](const QString &handed) {
                         if (!handed.isEmpty()) {
                             tavrin::openIncomingLink(handed, siteBase, scope.router(), scope.snackBars());
                         }
                         if (window) {
                             window->show();
                             window->raise();
                             window->requestActivate();
                         }
                     });
    if (!instance.listen()) {
        std::fprintf(stderr, "Tavrin: later starts cannot hand over their links (%s)\n",
                     qPrintable(instanceName));
    }

    // After the first frame: a signed-in user's reminders are scheduled again.
    if (window) {
        QObject::connect(
            window, &QQuickWindow::frameSwapped, &scope,
            [&scope] {
                if (scope.backend().hasSession()) {
                    scope.rescheduleAllReminders();
                }
            },
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    }
    // Reminders due from now on were not shown in this run: the next start catches up on them.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &scope,
                     [&scope] { scope.reminderScheduler().markDeliveredUntilNow(); });
    return QGuiApplication::exec();
}
