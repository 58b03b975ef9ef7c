#include "server_app.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

namespace {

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
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Local backend: REST, auth, storage, realtime and functions"));
    parser.addHelpOption();
    const QCommandLineOption configOption(QStringList{QStringLiteral("c"), QStringLiteral("config")},
                                          QStringLiteral("Configuration file."), QStringLiteral("file"));
    parser.addOption(configOption);
    parser.process(application);
    if (!parser.isSet(configOption)) {
        std::fprintf(stderr, "tavrin-server: --config <file> is required\n");
        return 2;
    }
    const auto loaded = tavrin::server::loadServerConfig(parser.value(configOption));
    if (!loaded.config) {
        std::fprintf(stderr, "tavrin-server: %s\n", qPrintable(loaded.error));
        return 2;
    }
    tavrin::server::ServerApp app(*loaded.config);
    run(&app);
    return application.exec();
}
