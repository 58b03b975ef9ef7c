#pragma once

// The start-up the backend's programs share: the required --config option, and for the small
// services beside the backend, serving their handlers on the configured address.

#include "http/http_server.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QString>
#include <optional>

namespace tavrin::server {

// The configuration file named by --config (or -c); prints why and answers nothing when it is
// missing.
std::optional<QString> configFileArgument(const QCoreApplication &application, const QString &description);

// The handlers of a service with checkHead and handle (as the AI service and the converter have).
template <typename Service> HttpServer::Handlers handlersOf(Service &service) {
    HttpServer::Handlers handlers;
    handlers.handle = [&service](HttpRequest request) -> QCoro::Task<HttpReply> {
        QCoro::Task<HttpReply> answering = service.handle(std::move(request));
        co_return co_await std::move(answering);
    };
    handlers.checkHead = [&service](const HttpRequest &request) { return service.checkHead(request); };
    return handlers;
}

// Serves the handlers on address:port until the application quits; answers the exit code.
// Requests to upgrade to WebSockets are refused. note follows the "listening" line.
int serveService(QCoreApplication &application, HttpServer::Handlers handlers, const QHostAddress &address,
                 quint16 port, const char *note = "");

} // namespace tavrin::server
