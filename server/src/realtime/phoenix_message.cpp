/*
 * Converts Phoenix channel frames between JSON text and PhoenixMessage in either wire version.
 * Decoding checks the frame's shape and returns nullopt for anything else; encoding writes the
 * frame back in the client's version.
 */
#include "realtime/phoenix_message.h"

#include "http/json_input.h"

namespace tavrin::server {

std::optional<PhoenixMessage> decodePhoenix(const QByteArray &text, PhoenixVersion version) {
    // Unparseable text becomes null JSON, which fails both shape checks below.
    const Json json = parseClientJson(text).value_or(Json());
    PhoenixMessage m;
    if (version == PhoenixVersion::V2) {
        if (!json.is_array() || json.size() != 5 || !json[2].is_string() || !json[3].is_string())
            return std::nullopt;
        // join_ref and ref are taken as they are, of any JSON type.
        m.joinRef = json[0];
        m.ref = json[1];
        m.topic = QString::fromStdString(json[2].get<std::string>());
        m.event = QString::fromStdString(json[3].get<std::string>());
        m.payload = json[4];
    } else {
        if (!json.is_object())
            return std::nullopt;
        const auto topic = json.find("topic");
        const auto event = json.find("event");
        if (topic == json.end() || event == json.end() || !topic->is_string() || !event->is_string())
            return std::nullopt;
        m.topic = QString::fromStdString(topic->get<std::string>());
        m.event = QString::fromStdString(event->get<std::string>());
        // A missing payload falls back to an empty object, and missing ref and join_ref fall back
        // to null.
        m.payload = json.value("payload", Json::object());
        m.ref = json.value("ref", Json());
        m.joinRef = json.value("join_ref", Json());
    }
    // A non-object payload is replaced so handlers can look up keys without type checks.
    if (!m.payload.is_object())
        m.payload = Json::object();
    return m;
}

QByteArray encodePhoenix(const PhoenixMessage &message, PhoenixVersion version) {
    if (version == PhoenixVersion::V2)
        return toBytes(Json::array({message.joinRef, message.ref, message.topic.toStdString(),
                                    message.event.toStdString(), message.payload}));
    // The object form carries no join_ref.
    return toBytes(Json{{"topic", message.topic.toStdString()},
                        {"event", message.event.toStdString()},
                        {"payload", message.payload},
                        {"ref", message.ref}});
}

} // namespace tavrin::server
