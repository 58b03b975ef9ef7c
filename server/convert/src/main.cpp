// tavrin-convert: the local document converter of the application's file conversion.
#include "convert_config.h"
#include "convert_service.h"
#include "http/service_main.h"

#include <cstdio>

// Any refusal of the command line or of the configuration ends with exit code 2 before anything is
// served; otherwise the exit code is whatever serveService returns.
int main(int argc, char *argv[]) {
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tavrin-convert"));
    const std::optional<QString> configFile = tavrin::server::configFileArgument(
        application,
        QStringLiteral("Local document converter: documents to PDF, PDF to text and to page images"));
    if (!configFile) {
        return 2;
    }
    const tavrin::convert::LoadedConvertConfig loaded = tavrin::convert::loadConvertConfig(*configFile);
    if (!loaded.config) {
        std::fprintf(stderr, "tavrin-convert: %s\n", qPrintable(loaded.error));
        return 2;
    }
    const tavrin::convert::ConvertConfig &config = *loaded.config;
    using Isolation = tavrin::convert::ToolRunner::Isolation;
    // Isolation is probed once at start-up, and that same level is handed to the converter for
    // every conversion.
    const Isolation isolation = tavrin::convert::ToolRunner::strongestIsolation();
    // A weaker isolation only prints a warning; the service still starts and converts, without a
    // sandbox.
    if (isolation != Isolation::Sandbox) {
        // pandoc still runs in its own sandbox (it reads no file but its input and fetches nothing).
        std::fprintf(stderr,
                     "tavrin-convert: bwrap (package bubblewrap) cannot make a sandbox here; the converting "
                     "programs see the whole file system%s\n",
                     isolation == Isolation::Network ? " (but no network)" : " and the host's network");
    }
    const tavrin::convert::DocumentConverter converter(config.tools, config.limits, isolation,
                                                       config.workDir);
    tavrin::convert::ConvertService service(config.service, converter);

    // The last argument is an empty suffix unless conversions run in the bwrap sandbox.
    return tavrin::server::serveService(application, tavrin::server::handlersOf(service),
                                        config.listenAddress, config.port,
                                        isolation == Isolation::Sandbox ? " (conversions sandboxed)" : "");
}
