/*
 * Shared start-up for the small services: reads the required --config path, then serves the given
 * handlers on one address until the event loop ends. serveService replaces any checkUpgrade with
 * one that always answers 404. The HttpServer lives on serveService's stack, and the QTcpServer is
 * its child.
 */
#include "http/service_main.h"

#include <QCommandLineParser>
#include <QTcpServer>
#include <cstdio>

namespace tavrin::server {

std::optional<QString> configFileArgument(const QCoreApplication &application, const QString &description) {
    QCommandLineParser parser;
    parser.setApplicationDescription(description);
    parser.addHelpOption();
    const QCommandLineOption configOption(QStringList{QStringLiteral("c"), QStringLiteral("config")},
                                          QStringLiteral("Configuration file."), QStringLiteral("file"));
    parser.addOption(configOption);
    // QCommandLineParser::process handles --help itself and ends the program on options it does
    // not know.
    parser.process(application);
    if (!parser.isSet(configOption)) {
        std::fprintf(stderr, "%s: --config <file> is required\n",
                     qPrintable(QCoreApplication::applicationName()));
        return std::nullopt;
    }
    return parser.value(configOption);
}

int serveService(QCoreApplication &application, HttpServer::Handlers handlers, const QHostAddress &address,
                 quint16 port, const char *note) {
    const QString name = QCoreApplication::applicationName();
    handlers.checkUpgrade = [](const HttpRequest &) {
        return std::optional<HttpReply>(jsonReply(404, Json{{"error", "not found"}}));
    };
    HttpServer http(std::move(handlers), HttpLimits{});
    // As a child of the HttpServer, the listener is destroyed with it when serveService returns.
    auto *tcp = new QTcpServer(&http);
    if (!tcp->listen(address, port)) {
        std::fprintf(stderr, "%s: cannot listen on %s:%u: %s\n", qPrintable(name),
                     qPrintable(address.toString()), unsigned(port), qPrintable(tcp->errorString()));
        return 1;
    }
    http.bind(tcp);
    // serverPort gives the port actually bound, which differs from port when port is 0.
    std::printf("%s listening on http://%s:%u%s\n", qPrintable(name), qPrintable(address.toString()),
                unsigned(tcp->serverPort()), note);
    std::fflush(stdout);
    // exec blocks until the application quits, so the HttpServer on this stack serves for as long
    // as the loop runs.
    return application.exec();
}

} // namespace tavrin::server
