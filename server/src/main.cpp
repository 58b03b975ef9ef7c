/*
 * Starts the server: it parses the config-file argument, loads the config, and exits with code 2
 * if either step fails. It then builds a ServerApp and enters the Qt event loop.
 */
#include "http/service_main.h"
#include "server_app.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

// If starting the app returns an error, the error is printed and the event loop ends with exit
// code 1; otherwise the public URL is printed.
QCoro::Task<> run(tavrin::server::ServerApp *app) {
    const QString error = co_await app->start();
    if (!error.isEmpty()) {
        std::fprintf(stderr, "tavrin-server: %s\n", qPrintable(error));
        QCoreApplication::exit(1);
        co_return;
    }
    std::printf("tavrin-server listening on %s\n", qPrintable(app->config().publicUrl));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tavrin-server"));
    const std::optional<QString> configFile = tavrin::server::configFileArgument(
        application, QStringLiteral("Local backend: REST, auth, storage, realtime and functions"));
    if (!configFile) {
        return 2;
    }
    const auto loaded = tavrin::server::loadServerConfig(*configFile);
    if (!loaded.config) {
        std::fprintf(stderr, "tavrin-server: %s\n", qPrintable(loaded.error));
        return 2;
    }
    tavrin::server::ServerApp app(*loaded.config);
    // The coroutine is not awaited; it carries on inside the event loop that exec runs.
    run(&app);
    return application.exec();
}
