/*
 * Serves realtime WebSocket clients that speak the Phoenix channel protocol, and fans database
 * changes out to them. checkUpgrade vets the HTTP upgrade, and attach takes ownership of the
 * accepted socket in m_clients, keyed by its raw pointer. Each text frame goes through onMessage
 * to handleMessage, which answers heartbeats and routes join, leave and access_token events to
 * per-topic channels; each channel holds a role, a token expiry and bindings. Change payloads
 * given to onChange queue in m_changes and are drained one at a time: each is matched against
 * bindings, checked for row visibility once per distinct identity on a pooled connection, then
 * sent to the channels still present. A one-second timer closes idle sockets and channels whose
 * token has expired.
 */
#include "realtime/realtime_hub.h"

#include "db/request_transaction.h"

#include <QCryptographicHash>
#include <QUrlQuery>
#include <algorithm>

namespace tavrin::server {

namespace {

// sweep closes a socket that has sent no frame for longer than this; any frame, heartbeats
// included, resets the clock.
constexpr qint64 kIdleSeconds = 60;
// Far more than a client needs; every channel is looked at for every change.
constexpr size_t kMaxChannelsPerSocket = 100;

QString text(const Json &object, const char *key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>());
}

// A stable integer for a subscription entry, the same for the same event, schema, table and filter.
qint64 bindingId(const Json &entry) {
    // Missing fields count as empty strings, so an absent filter and "" share an id.
    const Json key = Json::array({entry.value("event", ""), entry.value("schema", ""),
                                  entry.value("table", ""), entry.value("filter", "")});
    const QByteArray digest = QCryptographicHash::hash(toBytes(key), QCryptographicHash::Sha256);
    // The first four digest bytes, read big-endian, are masked to 27 bits, so the id is
    // non-negative and the same entry gives the same id on every join.
    qint64 id = 0;
    for (int i = 0; i < 4; ++i)
        id = (id << 8) | static_cast<unsigned char>(digest[i]);
    return id & 0x7FFFFFF;
}

// The header wins over the query parameter.
QByteArray apiKeyOf(const HttpRequest &request) {
    QByteArray key = request.header("apikey");
    if (key.isEmpty())
        key = request.queryValue(QStringLiteral("apikey")).value_or(QString()).toUtf8();
    return key;
}

// Whether each identity may read the row: one transaction and one round trip for all. Each
// check goes back to the server's own role first, as the switch to the next role has to read
// what the previous role may not. A check that fails (a batch fails as a whole) leaves the
// others to be judged one by one, so one subscriber cannot silence the rest.
std::vector<bool> visibleToEach(PgConnection &c, const std::vector<RequestRole> &identities,
                                const TableInfo &table, const QByteArray &rowJson) {
    // A batch is laid out as BEGIN, then for each identity RESET ROLE, its request context and its
    // visibility query, then COMMIT.
    auto stepsFor = [&](size_t from, size_t to) {
        std::vector<PgConnection::Step> steps{{"BEGIN ISOLATION LEVEL READ COMMITTED READ ONLY", {}}};
        for (size_t i = from; i < to; ++i) {
            steps.push_back({"RESET ROLE", {}});
            steps.push_back(requestContextStep(RequestContext{identities[i], "GET", "/realtime", "{}"}));
            steps.push_back({rowVisibilitySql(table, identities[i].role), {rowJson}, true});
        }
        steps.push_back({"COMMIT", {}});
        return steps;
    };
    // Visibility answers sit at indexes 3, 6, 9 and so on, stopping before COMMIT. For example,
    // two identities give eight results, and the answers are read from 3 and 6. PostgreSQL sends a
    // true boolean in text form as "t".
    auto answers = [](const std::vector<PgRows> &results) {
        std::vector<bool> visible;
        for (size_t i = 3; i + 1 < results.size(); i += 3)
            visible.push_back(results[i].scalar() == PgValue("t"));
        return visible;
    };
    // The failed batch's transaction is rolled back before the same connection runs the one-by-one
    // checks.
    try {
        return answers(execTransactionBatch(c, stepsFor(0, identities.size())));
    } catch (const PgError &e) {
        qWarning("realtime: visibility checks failed together, judging one by one: %s",
                 e.message.constData());
        c.rollbackQuietly();
    }
    std::vector<bool> visible;
    for (size_t i = 0; i < identities.size(); ++i) {
        try {
            // An identity whose own check fails counts as not allowed to see the row.
            visible.push_back(answers(execTransactionBatch(c, stepsFor(i, i + 1))).front());
        } catch (const PgError &) {
            c.rollbackQuietly();
            visible.push_back(false);
        }
    }
    return visible;
}

} // namespace

RealtimeHub::RealtimeHub(const ApiGateway &gateway, PgPool &pool, const CatalogStore &catalog,
                         QObject *parent)
    : QObject(parent)
    , m_gateway(gateway)
    , m_pool(pool)
    , m_catalog(catalog) {
    // sweep runs every second, so idle and expiry checks act within about a second.
    m_sweepTimer.setInterval(1000);
    QObject::connect(&m_sweepTimer, &QTimer::timeout, this, &RealtimeHub::sweep);
    m_sweepTimer.start();
}

// Stops the sockets' signals from reaching this hub's handlers while its members, the sockets
// among them, are destroyed.
RealtimeHub::~RealtimeHub() {
    for (auto &[socket, client] : m_clients)
        QObject::disconnect(socket, nullptr, this, nullptr);
}

// Returns the refusal to send, or nullopt to accept the upgrade. Beyond the gateway's key check,
// the API key itself must verify as a JWT carrying role and exp; otherwise the upgrade gets 403.
std::optional<HttpReply> RealtimeHub::checkUpgrade(const HttpRequest &request) const {
    if (request.path != QLatin1String("/realtime/v1/websocket"))
        return jsonReply(404, Json{{"message", "no Route matched with those values"}});
    if (auto refusal = m_gateway.checkApiKey(request))
        return refusal;
    const JwtCheck check = m_gateway.verify(apiKeyOf(request));
    if (!check.ok() || !check.claims.contains("role") || !check.claims.contains("exp"))
        return jsonReply(403, Json{{"message", "Forbidden"}});
    return std::nullopt;
}

void RealtimeHub::attach(std::unique_ptr<QWebSocket> socket) {
    auto client = std::make_unique<Client>();
    const QUrlQuery query(socket->requestUrl());
    // Any vsn other than "2.0.0", including none, selects the version 1 object framing.
    client->version = query.queryItemValue(QStringLiteral("vsn")) == QLatin1String("2.0.0")
                          ? PhoenixVersion::V2
                          : PhoenixVersion::V1;
    // The query parameter wins over the header. The key becomes the token of any join that brings
    // none of its own.
    client->apiKey = query.queryItemValue(QStringLiteral("apikey"), QUrl::FullyDecoded).toUtf8();
    if (client->apiKey.isEmpty())
        client->apiKey = socket->request().rawHeader("apikey");
    // Starting lastSeen now gives a new socket the full idle period before its first frame.
    client->lastSeen = m_gateway.now();
    // Client frames are small JSON messages.
    socket->setMaxAllowedIncomingMessageSize(1024 * 1024);
    socket->setMaxAllowedIncomingFrameSize(1024 * 1024);
    QWebSocket *raw = socket.get();
    QObject::connect(raw, &QWebSocket::textMessageReceived, this,
                     [this, raw](const QString &message) { onMessage(raw, message); });
    // The handlers capture the raw pointer, which is also the map key; a signal from a socket no
    // longer in m_clients is ignored.
    QObject::connect(raw, &QWebSocket::disconnected, this, [this, raw] {
        const auto it = m_clients.find(raw);
        if (it == m_clients.end())
            return;
        // Ownership is released and deletion is deferred to the event loop, because the socket is
        // still emitting disconnected.
        it->second->socket.release()->deleteLater();
        m_clients.erase(it);
    });
    client->socket = std::move(socket);
    m_clients.emplace(raw, std::move(client));
}

void RealtimeHub::send(Client &client, const PhoenixMessage &message) {
    client.socket->sendTextMessage(QString::fromUtf8(encodePhoenix(message, client.version)));
}

// The reply repeats the request's join_ref, ref and topic, which is how the client pairs it with
// its push.
void RealtimeHub::reply(Client &client, const PhoenixMessage &to, const QString &status,
                        const Json &response) {
    PhoenixMessage m;
    m.joinRef = to.joinRef;
    m.ref = to.ref;
    m.topic = to.topic;
    m.event = QStringLiteral("phx_reply");
    m.payload = Json{{"status", status.toStdString()}, {"response", response}};
    send(client, m);
}

// Returns the token's role and exp, or the reason text sent to the client. Faults are reported in
// this order: expiry with its age in seconds, any other verification fault, a missing role or exp,
// then a role the gateway cannot read from the claims.
std::variant<std::pair<RequestRole, qint64>, QString>
RealtimeHub::channelIdentity(const QByteArray &token) const {
    const JwtCheck check = m_gateway.verify(token);
    if (check.fault == JwtFault::Expired)
        return QStringLiteral("Token has expired %1 seconds ago").arg(check.expiredFor);
    if (!check.ok())
        return QStringLiteral("Invalid token");
    if (!check.claims.contains("role") || !check.claims.contains("exp"))
        return QStringLiteral("Fields `role` and `exp` are required in JWT");
    const auto role = ApiGateway::roleFromClaims(check.claims);
    if (!role)
        return QStringLiteral("Invalid token");
    // exp is clamped to ±1e15 before the conversion, keeping it within qint64 range; for example,
    // an exp of 1e300 becomes 1e15.
    return std::make_pair(*role,
                          static_cast<qint64>(std::clamp(check.claims["exp"].get<double>(), -1e15, 1e15)));
}

// An exception while handling a frame closes only that socket, with a protocol error.
void RealtimeHub::onMessage(QWebSocket *socket, const QString &text) {
    // Nothing a client sends may escape into the event loop, which would end the process.
    try {
        handleMessage(socket, text);
    } catch (const std::exception &e) {
        qWarning("realtime: message refused: %s", e.what());
        socket->close(QWebSocketProtocol::CloseCodeProtocolError, QStringLiteral("bad message"));
    }
}

void RealtimeHub::handleMessage(QWebSocket *socket, const QString &text) {
    const auto it = m_clients.find(socket);
    if (it == m_clients.end())
        return;
    Client &client = *it->second;
    // Every frame counts as activity, even one that fails to decode below.
    client.lastSeen = m_gateway.now();
    const auto message = decodePhoenix(text.toUtf8(), client.version);
    // Undecodable frames are dropped without a reply.
    if (!message)
        return;
    if (message->topic == QLatin1String("phoenix") && message->event == QLatin1String("heartbeat")) {
        reply(client, *message, QStringLiteral("ok"), Json::object());
        return;
    }
    // Joins are handled before the topic lookup, since the topic is not yet joined.
    if (message->event == QLatin1String("phx_join")) {
        join(client, *message);
        return;
    }
    const auto channel = client.channels.find(message->topic);
    if (channel == client.channels.end()) {
        reply(client, *message, QStringLiteral("error"), Json{{"reason", "unmatched topic"}});
        return;
    }
    // The client gets its ok reply first, then phx_close with the join ref as both refs; the
    // channel is erased before phx_close goes out.
    if (message->event == QLatin1String("phx_leave")) {
        reply(client, *message, QStringLiteral("ok"), Json::object());
        PhoenixMessage close;
        close.joinRef = channel->second.joinRef;
        close.ref = channel->second.joinRef;
        close.topic = message->topic;
        close.event = QStringLiteral("phx_close");
        client.channels.erase(channel);
        send(client, close);
        return;
    }
    // Any other event on a joined topic is ignored.
    if (message->event == QLatin1String("access_token"))
        updateToken(client, *message);
}

// Creates or replaces the channel for message.topic. The join is refused outright for a missing
// topic name, too many channels, an unusable token or malformed postgres_changes entries. A
// problem with one entry's table or filter only leaves that binding out, and is reported in a
// system message after the ok reply.
void RealtimeHub::join(Client &client, const PhoenixMessage &message) {
    // "realtime:" alone has no name after the prefix.
    if (!message.topic.startsWith(QLatin1String("realtime:")) ||
        message.topic == QLatin1String("realtime:")) {
        reply(client, message, QStringLiteral("error"), Json{{"reason", "You must provide a topic name"}});
        return;
    }
    // Re-joining a topic already held does not count against the limit, since it replaces that
    // channel.
    if (client.channels.size() >= kMaxChannelsPerSocket && !client.channels.contains(message.topic)) {
        reply(client, message, QStringLiteral("error"),
              Json{{"reason", QStringLiteral("Too many channels on one connection (at most %1)")
                                  .arg(kMaxChannelsPerSocket)
                                  .toStdString()}});
        return;
    }
    // Tokens are tried in order: access_token, then user_token, then the socket's API key.
    QByteArray token = text(message.payload, "access_token").toUtf8();
    if (token.isEmpty())
        token = text(message.payload, "user_token").toUtf8();
    if (token.isEmpty())
        token = client.apiKey;
    auto identity = channelIdentity(token);
    if (auto *reason = std::get_if<QString>(&identity)) {
        reply(client, message, QStringLiteral("error"), Json{{"reason", reason->toStdString()}});
        return;
    }
    Channel channel;
    channel.topic = message.topic;
    // Version 1 frames carry no join_ref, so the join's ref stands in for it.
    channel.joinRef = message.joinRef.is_null() ? message.ref : message.joinRef;
    channel.role = std::get<0>(identity).first;
    channel.expiresAt = std::get<0>(identity).second;
    channel.token = token;

    const Json config = message.payload.value("config", Json::object());
    const Json requested =
        config.is_object() ? config.value("postgres_changes", Json::array()) : Json::array();
    // Every field of an entry is text (or absent); anything else refuses the join.
    for (const Json &entry : requested.is_array() ? requested : Json::array()) {
        // Every entry is checked before any is used, so one bad entry refuses the whole join and
        // no channel is made.
        bool wellFormed = entry.is_object();
        for (const char *key : {"event", "schema", "table", "filter"}) {
            if (!wellFormed)
                break;
            const auto field = entry.find(key);
            wellFormed = field == entry.end() || field->is_string();
        }
        if (!wellFormed) {
            reply(client, message, QStringLiteral("error"),
                  Json{{"reason", "Invalid postgres_changes entry: event, schema, table and filter must "
                                  "be strings"}});
            return;
        }
    }
    Json echoed = Json::array();
    QString problem;
    const auto catalog = m_catalog.get();
    for (const Json &entry : requested.is_array() ? requested : Json::array()) {
        Json echo = entry;
        Binding b;
        b.id = bindingId(entry);
        // Every entry is echoed with its id, including entries left out below.
        echo["id"] = b.id;
        echoed.push_back(echo);
        // The event is stored upper-cased: "insert" becomes "INSERT".
        b.event = text(entry, "event").toUpper();
        b.schema = text(entry, "schema");
        b.table = text(entry, "table");
        // Only the last problem found is kept for the system message.
        auto filter = parseChangeFilter(text(entry, "filter"));
        if (auto *error = std::get_if<QString>(&filter)) {
            problem = *error;
            continue;
        }
        b.filter = std::get<std::optional<ChangeFilter>>(filter);
        // An empty or "*" schema means public. An empty or "*" table means any table, which skips
        // the publication and column checks.
        const QString schema =
            b.schema.isEmpty() || b.schema == QLatin1String("*") ? QStringLiteral("public") : b.schema;
        const bool anyTable = b.table.isEmpty() || b.table == QLatin1String("*");
        if (!anyTable && !catalog->isPublished(schema, b.table)) {
            problem = QStringLiteral(
                          "Unable to subscribe to changes with given parameters. Please check Realtime is "
                          "enabled for the given connect parameters: [schema: %1, table: %2, filters: [%3]]")
                          .arg(schema, b.table, text(entry, "filter"));
            continue;
        }
        // A filter on a named table must name one of that table's columns.
        if (b.filter && !anyTable) {
            const TableInfo *table = catalog->table(b.table);
            if (!table || !table->column(b.filter->column)) {
                problem = QStringLiteral("Error parsing `filter` params: unknown column ") + b.filter->column;
                continue;
            }
        }
        channel.bindings.push_back(std::move(b));
    }
    // The ref is copied out because the next line moves channel into the map, replacing any
    // earlier channel and its bindings for this topic.
    const Json joinRef = channel.joinRef;
    client.channels[message.topic] = std::move(channel);
    reply(client, message, QStringLiteral("ok"), Json{{"postgres_changes", echoed}});
    // The system message follows only when changes were requested. Its channel name drops the
    // 9-character "realtime:" prefix, so "realtime:room1" gives "room1".
    if (requested.is_array() && !requested.empty()) {
        PhoenixMessage system;
        system.joinRef = joinRef;
        system.topic = message.topic;
        system.event = QStringLiteral("system");
        const std::string name = message.topic.mid(9).toStdString();
        system.payload = problem.isEmpty() ? Json{{"extension", "postgres_changes"},
                                                  {"status", "ok"},
                                                  {"message", "Subscribed to PostgreSQL"},
                                                  {"channel", name}}
                                           : Json{{"extension", "postgres_changes"},
                                                  {"status", "error"},
                                                  {"message", problem.toStdString()},
                                                  {"channel", name}};
        send(client, system);
    }
}

// Swaps the channel's token for a new one mid-session. It is reached only for a joined topic,
// since handleMessage checks that first. An empty or unchanged token is ignored, a failing one
// closes the channel with its reason, and the bindings stay as they were.
void RealtimeHub::updateToken(Client &client, const PhoenixMessage &message) {
    const QByteArray token = text(message.payload, "access_token").toUtf8();
    auto channel = client.channels.find(message.topic);
    if (token.isEmpty() || token == channel->second.token)
        return;
    auto identity = channelIdentity(token);
    if (auto *reason = std::get_if<QString>(&identity)) {
        closeChannel(client, message.topic, *reason);
        return;
    }
    channel->second.role = std::get<0>(identity).first;
    channel->second.expiresAt = std::get<0>(identity).second;
    channel->second.token = token;
}

// Sends a system error carrying the reason, then phx_close, erasing the channel in between; an
// unknown topic does nothing.
void RealtimeHub::closeChannel(Client &client, const QString &topic, const QString &reason) {
    const auto channel = client.channels.find(topic);
    if (channel == client.channels.end())
        return;
    PhoenixMessage system;
    system.joinRef = channel->second.joinRef;
    system.topic = topic;
    system.event = QStringLiteral("system");
    system.payload = Json{{"extension", "system"},
                          {"status", "error"},
                          {"message", reason.toStdString()},
                          {"channel", topic.mid(9).toStdString()}};
    send(client, system);
    PhoenixMessage close;
    close.joinRef = channel->second.joinRef;
    close.ref = channel->second.joinRef;
    close.topic = topic;
    close.event = QStringLiteral("phx_close");
    client.channels.erase(channel);
    send(client, close);
}

void RealtimeHub::sweep() {
    const qint64 now = m_gateway.now();
    std::vector<QWebSocket *> idle;
    for (auto &[socket, client] : m_clients) {
        // Idle sockets are only collected here and closed after the loop, since closing can run
        // the disconnected handler that erases from m_clients.
        if (now - client->lastSeen > kIdleSeconds) {
            idle.push_back(socket);
            continue;
        }
        // Topics are collected first because closeChannel erases from the map being walked. An
        // expiresAt of zero or less never expires.
        QStringList expired;
        for (const auto &[topic, channel] : client->channels)
            if (channel.expiresAt > 0 && now > channel.expiresAt)
                expired << topic;
        // The age is read before closeChannel erases the channel; exp 1000 at now 1030 gives
        // "Token has expired 30 seconds ago".
        for (const QString &topic : expired)
            closeChannel(*client, topic,
                         QStringLiteral("Token has expired %1 seconds ago")
                             .arg(now - client->channels[topic].expiresAt));
    }
    for (QWebSocket *socket : idle)
        socket->close(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("heartbeat timeout"));
}

void RealtimeHub::onChange(const QByteArray &payload) {
    m_changes.push_back(payload);
    // While a drain is running, the payload is only queued, and the running loop picks it up.
    if (!m_draining)
        drainChanges();
}

QCoro::Task<> RealtimeHub::drainChanges() {
    // One change at a time, so every subscriber sees the changes in commit order.
    m_draining = true;
    // Each change is finished, delivery included, before the next is taken; the queue may grow
    // during the co_await.
    while (!m_changes.empty()) {
        const QByteArray payload = m_changes.front();
        m_changes.pop_front();
        // Parsing without exceptions yields a discarded value on bad text, which is not an object
        // and is skipped.
        const Json change = Json::parse(payload.constBegin(), payload.constEnd(), nullptr, false);
        if (!change.is_object())
            continue;
        const QString schema = text(change, "schema");
        const QString tableName = text(change, "table");
        const QString type = text(change, "type");
        // Filters and visibility use the old row for DELETE and the new row otherwise.
        const Json row = type == QLatin1String("DELETE") ? change.value("old_record", Json::object())
                                                         : change.value("record", Json::object());
        const auto catalog = m_catalog.get();
        const TableInfo *table = catalog->table(tableName);
        // Only tables in the public schema that the catalog knows are served.
        if (!table || schema != QLatin1String("public"))
            continue;

        // Each channel with at least one matching binding becomes one candidate, carrying the ids
        // of all its matching bindings.
        std::vector<Candidate> candidates;
        for (auto &[socket, client] : m_clients) {
            for (auto &[topic, channel] : client->channels) {
                std::vector<qint64> ids;
                for (const Binding &b : channel.bindings) {
                    const bool schemaOk =
                        b.schema.isEmpty() || b.schema == QLatin1String("*") || b.schema == schema;
                    const bool tableOk =
                        b.table.isEmpty() || b.table == QLatin1String("*") || b.table == tableName;
                    if (schemaOk && tableOk && (!b.filter || b.filter->matches(row)))
                        ids.push_back(b.id);
                }
                if (!ids.empty())
                    candidates.push_back({socket, topic, channel.joinRef, channel.role, ids});
            }
        }
        if (candidates.empty())
            continue;

        // Subscribers with the same identity see the same rows: one check each.
        std::vector<RequestRole> identities;
        // identityOf[i] is the index in identities of candidate i's role and claims.
        std::vector<size_t> identityOf;
        {
            std::map<std::pair<QByteArray, QByteArray>, size_t> seen;
            for (const Candidate &c : candidates) {
                const auto [it, added] =
                    seen.try_emplace({c.role.role, c.role.claimsJson}, identities.size());
                if (added)
                    identities.push_back(RequestRole{c.role.role, c.role.claimsJson, {}});
                identityOf.push_back(it->second);
            }
        }
        const QByteArray rowJson = toBytes(row);
        // The job holds its own copies of the table, the row and the identities, as it runs on a
        // pooled connection while this coroutine waits.
        const TableInfo tableCopy = *table;
        std::function<std::vector<bool>(PgConnection &)> job = [identities, rowJson,
                                                                tableCopy](PgConnection &c) {
            return visibleToEach(c, identities, tableCopy, rowJson);
        };
        const DbResult<std::vector<bool>> result = co_await m_pool.run<std::vector<bool>>(std::move(job));
        // If the pool call fails, no subscriber gets this change.
        if (!result.value) {
            qWarning("realtime: visibility check failed: %s",
                     result.error ? result.error->message.constData() : "");
            continue;
        }

        Json columns = Json::array();
        for (const ColumnInfo &col : tableCopy.columns)
            columns.push_back(Json{{"name", col.name.toStdString()}, {"type", col.type.toStdString()}});
        Json data = {{"schema", schema.toStdString()},
                     {"table", tableName.toStdString()},
                     {"commit_timestamp", change.value("commit_timestamp", "")},
                     {"type", type.toStdString()},
                     {"columns", columns}};
        // UPDATE carries both record and old_record, INSERT only record, and DELETE only
        // old_record.
        if (type != QLatin1String("DELETE"))
            data["record"] = change.value("record", Json::object());
        if (type != QLatin1String("INSERT"))
            data["old_record"] = change.value("old_record", Json::object());
        data["errors"] = nullptr;

        for (size_t i = 0; i < candidates.size(); ++i) {
            if (!(*result.value)[identityOf[i]])
                continue;
            const Candidate &c = candidates[i];
            // The subscriber may have left or re-joined while the check ran.
            const auto client = m_clients.find(c.socket);
            if (client == m_clients.end())
                continue;
            const auto channel = client->second->channels.find(c.topic);
            // A channel re-joined under another join ref is a different subscription and gets
            // nothing.
            if (channel == client->second->channels.end() || channel->second.joinRef != c.joinRef)
                continue;
            PhoenixMessage m;
            m.topic = c.topic;
            m.event = QStringLiteral("postgres_changes");
            // ref is left null, since this is a push and not a reply.
            m.payload = Json{{"ids", c.ids}, {"data", data}};
            send(*client->second, m);
        }
    }
    m_draining = false;
}

} // namespace tavrin::server
