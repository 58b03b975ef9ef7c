#pragma once

// The realtime wire format (Phoenix channels, serializer 1.0.0): frames, the join payload of a
// postgres_changes channel, the check of the server's answer to a join, the dispatch test of a
// change and the reconnect backoff.

#include "platform/backend/backend_config.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace tavrin::realtime {

struct Frame {
    QString topic;
    QString event;
    nlohmann::ordered_json payload = nlohmann::ordered_json::object();
    std::optional<QString> ref;
    std::optional<QString> joinRef;
};

// {"topic":..,"event":..,"payload":..,"ref":..[,"join_ref":..]}
QByteArray encodeFrame(const Frame &frame);
// Reads the object form and, as servers of the newer serializer send, the array form
// [join_ref, ref, topic, event, payload]. None for anything else.
std::optional<Frame> decodeFrame(const QByteArray &text);

// ws(s)://<host>/realtime/v1/websocket?apikey=<anon key>&vsn=1.0.0
QUrl socketUrl(const BackendConfig &config);

// One postgres_changes subscription of a channel.
struct ChangeBinding {
    QString event = QStringLiteral("*"); // "*", "INSERT", "UPDATE" or "DELETE"
    QString schema = QStringLiteral("public");
    QString table;  // empty: every table of the schema
    QString filter; // "<column>=<op>.<value>", empty for none

    nlohmann::ordered_json toJson() const;
};

// The phx_join payload: the channel config with the bindings, and the token the channel acts
// with.
nlohmann::ordered_json joinPayload(const std::vector<ChangeBinding> &bindings, const QString &accessToken);

// The server's ids for the bindings, in their order, from the `response` of an ok join reply;
// none when the server's list does not match ours entry by entry.
std::optional<std::vector<qint64>> bindingIds(const std::vector<ChangeBinding> &bindings,
                                              const nlohmann::ordered_json &response);

// A change as the channel's callbacks get it.
struct PostgresChange {
    QString schema;
    QString table;
    QString commitTimestamp;
    QString eventType;                // INSERT, UPDATE or DELETE
    nlohmann::ordered_json record;    // the new row ({} for DELETE)
    nlohmann::ordered_json oldRecord; // {} for INSERT
    nlohmann::ordered_json errors;
};

// The change and the ids of the bindings it is for, from a postgres_changes payload.
std::optional<std::pair<PostgresChange, std::vector<qint64>>>
parseChange(const nlohmann::ordered_json &payload);

// Whether a binding for `bindingEvent` takes a change of `type` (the server does not filter by
// event type).
bool eventMatches(const QString &bindingEvent, const QString &type);

// 1 s, 2 s, 5 s, 10 s, then 10 s for every further attempt (`attempt` counts from 1).
std::chrono::milliseconds reconnectDelay(int attempt);

} // namespace tavrin::realtime
