#pragma once

// The realtime connection: one WebSocket to the backend that carries every channel. It is opened
// when the first channel subscribes and closed when the last one is removed; in between it sends
// a heartbeat every 25 s, reconnects with backoff when the connection drops or a heartbeat goes
// unanswered, and has every channel join again. All callbacks run on the thread's event loop.

#include "platform/backend/backend_config.h"
#include "platform/backend/realtime_protocol.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>

class QWebSocket;

namespace tavrin {

class RealtimeChannel;

class RealtimeClient : public QObject {
    Q_OBJECT

public:
    struct Timings {
        std::chrono::milliseconds heartbeat{std::chrono::seconds(25)};
        std::chrono::milliseconds joinTimeout{std::chrono::seconds(10)};
    };

    explicit RealtimeClient(BackendConfig config, QObject *parent = nullptr);
    RealtimeClient(BackendConfig config, Timings timings, QObject *parent = nullptr);
    ~RealtimeClient() override;

    // A new channel on topic "realtime:<name>", owned by this client until removeChannel().
    RealtimeChannel *channel(const QString &name);
    // Leaves the channel and deletes it (later: it may be the caller); the connection closes
    // with the last channel.
    void removeChannel(RealtimeChannel *channel);
    void removeAllChannels();
    QList<RealtimeChannel *> channels() const;

    // The token channels act with: the signed-in user's access token, or empty for the anon key.
    // Joined channels get the new one at once.
    void setAccessToken(const QString &token);
    QString accessToken() const;

    bool isConnected() const;
    const Timings &timings() const noexcept { return m_timings; }

signals:
    void connectedChanged(bool connected);

private:
    friend class RealtimeChannel;

    void ensureConnected();
    void disconnectSocket();
    bool hasWantedChannels() const;
    void onConnected();
    void onSocketDown();
    void onTextMessage(const QString &text);
    void sendHeartbeat();
    void scheduleReconnect();
    // Sends at once when connected; false (nothing sent) otherwise.
    bool push(const realtime::Frame &frame);
    QString nextRef();

    BackendConfig m_config;
    Timings m_timings;
    QString m_accessToken;
    QWebSocket *m_socket = nullptr; // child; replaced on every reconnect
    bool m_connected = false;
    quint64 m_ref = 0;
    std::optional<QString> m_pendingHeartbeat;
    int m_reconnectAttempts = 0;
    QTimer m_heartbeatTimer;
    QTimer m_reconnectTimer;
    QList<QPointer<RealtimeChannel>> m_channels;
};

} // namespace tavrin
