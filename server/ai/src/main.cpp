// tavrin-ai: the local text-generation service of the application's AI features.
#include "ai_config.h"
#include "ai_service.h"
#include "http/http_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTcpServer>
#include <cstdio>

int main(int argc, char *argv[]) {
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tavrin-ai"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Local text-generation service: summaries, tags and answers drawn from the given text"));
    parser.addHelpOption();
    const QCommandLineOption configOption(QStringList{QStringLiteral("c"), QStringLiteral("config")},
                                          QStringLiteral("Configuration file."), QStringLiteral("file"));
    parser.addOption(configOption);
    parser.process(application);
    if (!parser.isSet(configOption)) {
        std::fprintf(stderr, "tavrin-ai: --config <file> is required\n");
        return 2;
    }
    const tavrin::ai::LoadedAiConfig loaded = tavrin::ai::loadAiConfig(parser.value(configOption));
    if (!loaded.config) {
        std::fprintf(stderr, "tavrin-ai: %s\n", qPrintable(loaded.error));
        return 2;
    }
    const tavrin::ai::AiConfig &config = *loaded.config;
    if (!tavrin::ai::RussianDictionary::standard()) {
        // Still useful: tags then are the words as the text writes them.
        std::fprintf(stderr, "tavrin-ai: no Russian dictionary at /usr/share/hunspell/ru_RU.{aff,dic} "
                             "(package hunspell-ru); Russian tags stay in the text's word forms\n");
    }
    tavrin::ai::AiService service(config.service);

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
        std::fprintf(stderr, "tavrin-ai: cannot listen on %s:%u: %s\n",
                     qPrintable(config.listenAddress.toString()), unsigned(config.port),
                     qPrintable(tcp->errorString()));
        return 1;
    }
    http.bind(tcp);
    std::printf("tavrin-ai listening on http://%s:%u\n", qPrintable(config.listenAddress.toString()),
                unsigned(tcp->serverPort()));
    std::fflush(stdout);
    return application.exec();
}
