/*
 * Owns one WebSocket and the channels it creates as children. It opens the socket only while some
 * channel is wanted and closes it when the last wanted one is removed. A repeating heartbeat whose
 * previous ping is still unanswered at the next tick counts as a dead connection. Incoming frames
 * on the phoenix topic are handled here; all others go to the channels with a matching topic. On
 * loss, each channel is told and a reconnect is timed from the attempt count; on connect, each
 * wanted channel joins again. Refs for all frames come from one counter.
 */
#include "platform/backend/realtime_client.h"

#include "platform/backend/realtime_channel.h"

#include <QLoggingCategory>
#include <QWebSocket>
#include <algorithm>

namespace tavrin {

// realtime_channel.cpp logs to this same category.
Q_LOGGING_CATEGORY(lcRealtime, "tavrin.realtime")

RealtimeClient::RealtimeClient(BackendConfig config, QObject *parent)
    : RealtimeClient(std::move(config), Timings{}, parent) {}

RealtimeClient::RealtimeClient(BackendConfig config, Timings timings, QObject *parent)
    : QObject(parent)
    , m_config(std::move(config))
    , m_timings(timings) {
    // The heartbeat timer repeats, unlike the reconnect timer, which is single-shot.
    m_heartbeatTimer.setInterval(m_timings.heartbeat);
    connect(&m_heartbeatTimer, &QTimer::timeout, this, &RealtimeClient::sendHeartbeat);
    m_reconnectTimer.setSingleShot(true);
    connect(&m_reconnectTimer, &QTimer::timeout, this, &RealtimeClient::ensureConnected);
}

// Signals are cut before abort so that the disconnect it causes does not reach onSocketDown during
// destruction.
RealtimeClient::~RealtimeClient() {
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

RealtimeChannel *RealtimeClient::channel(const QString &name) {
    // Each call makes a new channel, even for a name already used. The list holds QPointers, so a
    // deleted channel shows up as null.
    auto *created = new RealtimeChannel(this, QStringLiteral("realtime:") + name);
    m_channels.append(created);
    return created;
}

void RealtimeClient::removeChannel(RealtimeChannel *channel) {
    // Null or unknown channels are ignored, so removing one twice does nothing.
    if (!channel || !m_channels.contains(channel)) {
        return;
    }
    channel->leave();
    m_channels.removeAll(channel);
    // deleteLater lets a channel be removed from inside one of its own handlers.
    channel->deleteLater();
    // The socket is closed, with no reconnect, once no remaining channel is wanted.
    if (!hasWantedChannels()) {
        disconnectSocket();
    }
}

bool RealtimeClient::hasWantedChannels() const {
    return std::any_of(m_channels.begin(), m_channels.end(),
                       [](const QPointer<RealtimeChannel> &channel) { return channel && channel->wanted(); });
}

void RealtimeClient::removeAllChannels() {
    // removeChannel changes m_channels, so the loop walks a copy.
    const QList<QPointer<RealtimeChannel>> channels = m_channels;
    for (const QPointer<RealtimeChannel> &channel : channels) {
        removeChannel(channel);
    }
}

QList<RealtimeChannel *> RealtimeClient::channels() const {
    QList<RealtimeChannel *> result;
    for (const QPointer<RealtimeChannel> &channel : m_channels) {
        if (channel) {
            result.append(channel);
        }
    }
    return result;
}

void RealtimeClient::setAccessToken(const QString &token) {
    // Joined channels push the new token now; the others pick it up at their next join.
    if (token == m_accessToken) {
        return;
    }
    m_accessToken = token;
    for (const QPointer<RealtimeChannel> &channel : m_channels) {
        if (channel) {
            channel->pushAccessToken(accessToken());
        }
    }
}

QString RealtimeClient::accessToken() const {
    // An empty token falls back to the anon key.
    return m_accessToken.isEmpty() ? m_config.anonKey : m_accessToken;
}

bool RealtimeClient::isConnected() const {
    return m_connected;
}

void RealtimeClient::ensureConnected() {
    // A non-null m_socket means an attempt is under way or the socket is connected.
    if (m_socket || !hasWantedChannels()) {
        return; // connecting or connected, or nobody to connect for
    }
    m_reconnectTimer.stop();
    m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    connect(m_socket, &QWebSocket::connected, this, &RealtimeClient::onConnected);
    connect(m_socket, &QWebSocket::disconnected, this, &RealtimeClient::onSocketDown);
    connect(m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this](QAbstractSocket::SocketError error) {
                qCDebug(lcRealtime) << "socket error" << error;
                onSocketDown();
            });
    connect(m_socket, &QWebSocket::textMessageReceived, this, &RealtimeClient::onTextMessage);
    // Opening is asynchronous; the connected signal leads to onConnected.
    m_socket->open(realtime::socketUrl(m_config));
}

void RealtimeClient::disconnectSocket() {
    m_reconnectTimer.stop();
    m_heartbeatTimer.stop();
    // An explicit disconnect resets the backoff, so the next connection starts from the first
    // delay.
    m_pendingHeartbeat.reset();
    m_reconnectAttempts = 0;
    if (m_socket) {
        QWebSocket *socket = m_socket;
        // The socket is unhooked before close so that its disconnected signal does not reach
        // onSocketDown and schedule a reconnect.
        m_socket = nullptr;
        socket->disconnect(this);
        socket->close();
        socket->deleteLater();
    }
    if (m_connected) {
        m_connected = false;
        emit connectedChanged(false);
    }
}

void RealtimeClient::onConnected() {
    m_connected = true;
    m_reconnectAttempts = 0;
    m_pendingHeartbeat.reset();
    m_heartbeatTimer.start();
    qCDebug(lcRealtime) << "connected";
    emit connectedChanged(true);
    // Walks a copy, as onTextMessage does.
    const QList<QPointer<RealtimeChannel>> channels = m_channels;
    for (const QPointer<RealtimeChannel> &channel : channels) {
        if (channel) {
            channel->onSocketOpened();
        }
    }
}

void RealtimeClient::onSocketDown() {
    if (!m_socket) {
        // Both error and disconnected can fire for one loss; the second one finds m_socket null.
        return; // already handled (error and disconnected both arrive)
    }
    QWebSocket *socket = m_socket;
    m_socket = nullptr;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    m_heartbeatTimer.stop();
    m_pendingHeartbeat.reset();
    const bool wasConnected = m_connected;
    m_connected = false;
    const QList<QPointer<RealtimeChannel>> channels = m_channels;
    for (const QPointer<RealtimeChannel> &channel : channels) {
        if (channel) {
            channel->onSocketClosed();
        }
    }
    // A failed attempt that never connected emits nothing.
    if (wasConnected) {
        qCDebug(lcRealtime) << "connection lost";
        emit connectedChanged(false);
    }
    // A reconnect is only timed while some channel is still wanted.
    if (hasWantedChannels()) {
        scheduleReconnect();
    }
}

void RealtimeClient::scheduleReconnect() {
    ++m_reconnectAttempts;
    // Attempts count up with each loss and go back to zero on connect or on an explicit
    // disconnect.
    m_reconnectTimer.start(realtime::reconnectDelay(m_reconnectAttempts));
}

void RealtimeClient::sendHeartbeat() {
    if (!m_connected) {
        return;
    }
    // A ping sent at one tick must be answered before the next. If the ref is still pending one
    // interval later, the socket is torn down as lost.
    if (m_pendingHeartbeat) {
        // The last one is still unanswered: the connection is dead even if the socket says not.
        qCDebug(lcRealtime) << "heartbeat unanswered, reconnecting";
        onSocketDown();
        return;
    }
    const QString ref = nextRef();
    m_pendingHeartbeat = ref;
    push(realtime::Frame{QStringLiteral("phoenix"), QStringLiteral("heartbeat"),
                         nlohmann::ordered_json::object(), ref, std::nullopt});
}

void RealtimeClient::onTextMessage(const QString &text) {
    const std::optional<realtime::Frame> frame = realtime::decodeFrame(text.toUtf8());
    if (!frame) {
        return;
    }
    if (frame->topic == QLatin1String("phoenix")) {
        // Only the reply to the pending heartbeat clears it; other phoenix frames are dropped.
        if (frame->event == QLatin1String("phx_reply") && frame->ref && frame->ref == m_pendingHeartbeat) {
            m_pendingHeartbeat.reset();
        }
        return;
    }
    // A handler may remove channels: walk a copy.
    const QList<QPointer<RealtimeChannel>> channels = m_channels;
    for (const QPointer<RealtimeChannel> &channel : channels) {
        // The contains check skips a channel that an earlier handler in this same pass removed.
        if (channel && m_channels.contains(channel) && channel->topic() == frame->topic) {
            channel->handleFrame(*frame);
        }
    }
}

bool RealtimeClient::push(const realtime::Frame &frame) {
    // Nothing is queued while disconnected; the caller gets false and decides what to do.
    if (!m_connected || !m_socket) {
        return false;
    }
    m_socket->sendTextMessage(QString::fromUtf8(realtime::encodeFrame(frame)));
    return true;
}

QString RealtimeClient::nextRef() {
    // Pre-increment, so the first ref is "1".
    return QString::number(++m_ref);
}

} // namespace tavrin
