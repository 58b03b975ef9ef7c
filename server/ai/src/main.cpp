// tavrin-ai: the local text-generation service of the application's AI features.
#include "ai_config.h"
#include "ai_service.h"
#include "http/service_main.h"

#include <cstdio>

int main(int argc, char *argv[]) {
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tavrin-ai"));
    const std::optional<QString> configFile = tavrin::server::configFileArgument(
        application,
        QStringLiteral(
            "Local text-generation service: summaries, tags and answers drawn from the given text"));
    // Without a config file path the service exits with status 2, the same status as an unloadable
    // config below.
    if (!configFile) {
        return 2;
    }
    const tavrin::ai::LoadedAiConfig loaded = tavrin::ai::loadAiConfig(*configFile);
    // A failed load carries its reason in loaded.error, which is printed before exiting.
    if (!loaded.config) {
        std::fprintf(stderr, "tavrin-ai: %s\n", qPrintable(loaded.error));
        return 2;
    }
    const tavrin::ai::AiConfig &config = *loaded.config;
    // standard() loads the dictionary once and keeps it, so this call also warms the instance
    // every engine built later shares; a missing dictionary only warns.
    if (!tavrin::ai::RussianDictionary::standard()) {
        // Still useful: tags then are the words as the text writes them.
        std::fprintf(stderr, "tavrin-ai: no Russian dictionary at /usr/share/hunspell/ru_RU.{aff,dic} "
                             "(package hunspell-ru); Russian tags stay in the text's word forms\n");
    }
    tavrin::ai::AiService service(config.service);

    // Whatever serveService returns becomes the process exit status.
    return tavrin::server::serveService(application, tavrin::server::handlersOf(service),
                                        config.listenAddress, config.port);
}
