// tavrin-convert: the local document converter of the application's file conversion.
#include "convert_config.h"
#include "convert_service.h"
#include "http/http_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTcpServer>
#include <cstdio>

int main(int argc, char *argv[]) {
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tavrin-convert"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Local document converter: documents to PDF, PDF to text and to page images"));
    parser.addHelpOption();
    const QCommandLineOption configOption(QStringList{QStringLiteral("c"), QStringLiteral("config")},
                                          QStringLiteral("Configuration file."), QStringLiteral("file"));
    parser.addOption(configOption);
    parser.process(application);
    if (!parser.isSet(configOption)) {
        std::fprintf(stderr, "tavrin-convert: --config <file> is required\n");
        return 2;
    }
    const tavrin::convert::LoadedConvertConfig loaded =
        tavrin::convert::loadConvertConfig(parser.value(configOption));
    if (!loaded.config) {
        std::fprintf(stderr, "tavrin-convert: %s\n", qPrintable(loaded.error));
        return 2;
    }
    const tavrin::convert::ConvertConfig &config = *loaded.config;
    const bool isolated = tavrin::convert::ToolRunner::networkIsolationAvailable();
    if (!isolated) {
        // pandoc still runs in its sandbox; LibreOffice and poppler fetch nothing on their own.
        std::fprintf(stderr,
                     "tavrin-convert: network namespaces are not available here (unshare --map-root-user "
                     "--net); the converting programs run with the host's network\n");
    }
    const tavrin::convert::DocumentConverter converter(config.tools, config.limits, isolated, config.workDir);
    tavrin::convert::ConvertService service(config.service, converter);

    tavrin::server::HttpServer::Handlers handlers;
    handlers.handle =
        [&service](tavrin::server::HttpRequest request) -> QCoro::Task<tavrin::server::HttpReply> {
        QCoro::Task<tavrin::server::HttpReply> answering = service.handle(std::move(request));
        co_return co_await std::move(answering);
    };
    handlers.checkHead = [&service](const tavrin::server::HttpRequest &request) {
        return service.checkHead(request);
    };
    handlers.checkUpgrade = [](const tavrin::server::HttpRequest &) {
        return std::optional<tavrin::server::HttpReply>(
            tavrin::server::jsonReply(404, tavrin::server::Json{{"error", "not found"}}));
    };
    tavrin::server::HttpServer http(std::move(handlers), tavrin::server::HttpLimits{});
    auto *tcp = new QTcpServer(&http);
    if (!tcp->listen(config.listenAddress, config.port)) {
        std::fprintf(stderr, "tavrin-convert: cannot listen on %s:%u: %s\n",
                     qPrintable(config.listenAddress.toString()), unsigned(config.port),
                     qPrintable(tcp->errorString()));
        return 1;
    }
    http.bind(tcp);
    std::printf("tavrin-convert listening on http://%s:%u%s\n", qPrintable(config.listenAddress.toString()),
                unsigned(tcp->serverPort()), isolated ? " (conversions without network)" : "");
    std::fflush(stdout);
    return application.exec();
}
