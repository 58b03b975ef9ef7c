#pragma once

#include "http/http_types.h"

#include <optional>

namespace tavrin::server {

// One Phoenix channel message. Version 1.0.0 frames it as an object, 2.0.0 as the array
// [join_ref, ref, topic, event, payload].
struct PhoenixMessage {
    Json joinRef; // null when absent
    Json ref;     // null when absent
    QString topic;
    QString event;
    Json payload = Json::object();
};

enum class PhoenixVersion { V1, V2 };

std::optional<PhoenixMessage> decodePhoenix(const QByteArray &text, PhoenixVersion version);
QByteArray encodePhoenix(const PhoenixMessage &message, PhoenixVersion version);

} // namespace tavrin::server
