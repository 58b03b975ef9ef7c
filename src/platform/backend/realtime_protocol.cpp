/*
 * Converts realtime frames to and from JSON text, builds the socket URL and a channel's join
 * payload, checks the server's join answer against the channel's bindings, reads incoming changes
 * and picks the reconnect delay. All functions are free and stateless. The ids that bindingIds
 * returns, one per binding in order, are the same numbers parseChange reads from a change's ids
 * list, so together they tell which binding a change is for; eventMatches then applies the event
 * filter the server leaves out.
 */
#include "platform/backend/realtime_protocol.h"

#include "platform/backend/rest_query.h"

#include <algorithm>
#include <array>

namespace tavrin::realtime {

namespace {

using Json = nlohmann::ordered_json;

// Refs may arrive as strings or integers and both become text, so the integer 7 and the string "7"
// both give "7"; null, a missing key or any other type gives none.
std::optional<QString> refOf(const Json &value) {
    if (value.is_string()) {
        return QString::fromStdString(value.get<std::string>());
    }
    if (value.is_number_integer()) {
        return QString::number(value.get<qint64>());
    }
    return std::nullopt;
}

// Gives an empty string for a missing key or a non-string value, so an absent or null field in a
// server answer compares equal to an empty binding field.
QString textOf(const Json &object, const char *key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

} // namespace

// ref is always written, as JSON null when absent, while join_ref is left out entirely when
// absent.
QByteArray encodeFrame(const Frame &frame) {
    Json json{{"topic", frame.topic.toStdString()},
              {"event", frame.event.toStdString()},
              {"payload", frame.payload},
              {"ref", frame.ref ? Json(frame.ref->toStdString()) : Json()}};
    if (frame.joinRef) {
        json["join_ref"] = frame.joinRef->toStdString();
    }
    return QByteArray::fromStdString(json.dump());
}

std::optional<Frame> decodeFrame(const QByteArray &text) {
    // With exceptions turned off, malformed text parses to a discarded value that is neither
    // object nor array, so it falls through to none.
    const Json json = Json::parse(text.begin(), text.end(), nullptr, false);
    Frame frame;
    if (json.is_object()) {
        const auto topic = json.find("topic");
        const auto event = json.find("event");
        if (topic == json.end() || !topic->is_string() || event == json.end() || !event->is_string()) {
            return std::nullopt;
        }
        frame.topic = QString::fromStdString(topic->get<std::string>());
        frame.event = QString::fromStdString(event->get<std::string>());
        // A missing payload becomes an empty object, and a missing or null ref or join_ref becomes
        // none through refOf.
        frame.payload = json.value("payload", Json::object());
        frame.ref = refOf(json.value("ref", Json()));
        frame.joinRef = refOf(json.value("join_ref", Json()));
        return frame;
    }
    // Only the topic and event positions are type-checked; the payload at index 4 is taken as is,
    // whatever its type.
    if (json.is_array() && json.size() == 5 && json[2].is_string() && json[3].is_string()) {
        frame.joinRef = refOf(json[0]);
        frame.ref = refOf(json[1]);
        frame.topic = QString::fromStdString(json[2].get<std::string>());
        frame.event = QString::fromStdString(json[3].get<std::string>());
        frame.payload = json[4];
        return frame;
    }
    return std::nullopt;
}

QUrl socketUrl(const BackendConfig &config) {
    QUrl url = config.serviceUrl(QStringLiteral("/realtime/v1/websocket"));
    // The scheme follows the base URL: https gives wss, and any other scheme, such as http, gives
    // ws.
    url.setScheme(config.baseUrl.scheme() == QLatin1String("https") ? QStringLiteral("wss")
                                                                    : QStringLiteral("ws"));
    rest::Query query;
    query.add(QStringLiteral("apikey"), config.anonKey);
    query.add(QStringLiteral("vsn"), QStringLiteral("1.0.0"));
    url.setQuery(QString::fromLatin1(query.encoded()), QUrl::StrictMode);
    return url;
}

Json ChangeBinding::toJson() const {
    Json json{{"event", event.toStdString()}, {"schema", schema.toStdString()}};
    if (!table.isEmpty()) {
        json["table"] = table.toStdString();
    }
    // No key at all when there is no filter: the server reads null or "undefined" as a filter.
    if (!filter.isEmpty()) {
        json["filter"] = filter.toStdString();
    }
    return json;
}

Json joinPayload(const std::vector<ChangeBinding> &bindings, const QString &accessToken) {
    Json changes = Json::array();
    for (const ChangeBinding &binding : bindings) {
        changes.push_back(binding.toJson());
    }
    // Broadcast asks for no acks and no echo of its own messages, presence uses an empty key and
    // the channel is not private; the bindings go into postgres_changes in their given order,
    // which bindingIds relies on when it pairs answers by index.
    return Json{{"config",
                 {{"broadcast", {{"ack", false}, {"self", false}}},
                  {"presence", {{"key", ""}}},
                  {"postgres_changes", changes},
                  {"private", false}}},
                {"access_token", accessToken.toStdString()}};
}

std::optional<std::vector<qint64>> bindingIds(const std::vector<ChangeBinding> &bindings,
                                              const Json &response) {
    // A non-object response, or one without postgres_changes, counts as an empty list; that
    // matches only zero bindings, which then give an empty id list rather than none.
    const Json answered =
        response.is_object() ? response.value("postgres_changes", Json::array()) : Json::array();
    if (!answered.is_array() || answered.size() != bindings.size()) {
        return std::nullopt;
    }
    std::vector<qint64> ids;
    ids.reserve(bindings.size());
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        const Json &entry = answered[i];
        const ChangeBinding &binding = bindings[i];
        if (!entry.is_object() || !entry.contains("id") || !entry["id"].is_number_integer()) {
            return std::nullopt;
        }
        // Each entry must repeat its binding exactly and case-sensitively, so an answered event of
        // "insert" would not match a binding for "INSERT".
        if (textOf(entry, "event") != binding.event || textOf(entry, "schema") != binding.schema ||
            textOf(entry, "table") != binding.table || textOf(entry, "filter") != binding.filter) {
            return std::nullopt;
        }
        ids.push_back(entry["id"].get<qint64>());
    }
    return ids;
}

std::optional<std::pair<PostgresChange, std::vector<qint64>>> parseChange(const Json &payload) {
    if (!payload.is_object()) {
        return std::nullopt;
    }
    const Json data = payload.value("data", Json());
    // Missing ids count as an empty list rather than a failure, and non-integer ids are skipped
    // below.
    const Json ids = payload.value("ids", Json::array());
    if (!data.is_object() || !ids.is_array()) {
        return std::nullopt;
    }
    PostgresChange change;
    change.schema = textOf(data, "schema");
    change.table = textOf(data, "table");
    change.commitTimestamp = textOf(data, "commit_timestamp");
    change.eventType = textOf(data, "type");
    change.record = data.value("record", Json::object());
    change.oldRecord = data.value("old_record", Json::object());
    change.errors = data.value("errors", Json());
    // The type is the only required field; schema, table and the records may be empty or missing.
    if (change.eventType.isEmpty()) {
        return std::nullopt;
    }
    std::vector<qint64> bindingIds;
    for (const Json &id : ids) {
        if (id.is_number_integer()) {
            bindingIds.push_back(id.get<qint64>());
        }
    }
    return std::make_pair(std::move(change), std::move(bindingIds));
}

bool eventMatches(const QString &bindingEvent, const QString &type) {
    // A binding for "update" takes a change of type "UPDATE", and "*" takes every type.
    return bindingEvent == QLatin1String("*") || bindingEvent.compare(type, Qt::CaseInsensitive) == 0;
}

std::chrono::milliseconds reconnectDelay(int attempt) {
    static constexpr std::array<int, 4> seconds{1, 2, 5, 10};
    // The attempt is clamped to 1..4 before indexing: 0 or less gives 1 s, 3 gives 5 s, 9 gives 10
    // s.
    const std::size_t index = std::size_t(std::clamp(attempt, 1, int(seconds.size())) - 1);
    return std::chrono::seconds(seconds[index]);
}

} // namespace tavrin::realtime
