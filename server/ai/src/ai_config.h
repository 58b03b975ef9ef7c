#pragma once

// The settings of tavrin-ai, read from an INI file (section [ai]): listen_address (127.0.0.1),
// port (0: any free one), token (required; 32 or more characters), models (comma-separated;
// "qwen2.5:1.5b"), max_body_kb (128; at most 1024).

#include "ai_service.h"

#include <QHostAddress>
#include <QString>
#include <optional>

namespace tavrin::ai {

struct AiConfig {
    QHostAddress listenAddress{QHostAddress::LocalHost};
    quint16 port = 0;
    AiServiceSettings service;
};

struct LoadedAiConfig {
    std::optional<AiConfig> config;
    QString error;
};

LoadedAiConfig loadAiConfig(const QString &path);

} // namespace tavrin::ai
