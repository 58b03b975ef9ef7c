#pragma once

// One realtime channel: a set of postgres_changes bindings that join together, get their ids
// from the server, and then receive the changes they match. It joins again by itself after a
// reconnect or a channel error.

#include "platform/backend/realtime_protocol.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <vector>

namespace tavrin {

class RealtimeClient;

class RealtimeChannel : public QObject {
    Q_OBJECT

public:
    enum class State { Closed, Joining, Joined, Errored, Leaving };
    enum class Status {
        Subscribed,   // the join was accepted
        ChangesLive,  // the server follows the database for this channel now
        ChannelError, // the join was refused, or the server reported an error
        TimedOut,     // no answer to the join in time; it is tried again
        Closed,       // the channel ended (left, or closed by the server)
    };
    using ChangeCallback = std::function<void(const realtime::PostgresChange &)>;
    using StatusCallback = std::function<void(Status, const QString &message)>;

    ~RealtimeChannel() override;

    // Adds a binding; only before subscribe().
    RealtimeChannel &onPostgresChanges(realtime::ChangeBinding binding, ChangeCallback callback);
    // Joins (connecting first when needed). `callback` hears of every state change.
    void subscribe(StatusCallback callback = {});

    const QString &topic() const noexcept { return m_topic; }
    State state() const noexcept { return m_state; }
    // Subscribed and neither left nor closed by the server: it joins (again) when it can.
    bool wanted() const noexcept { return m_wanted; }

private:
    friend class RealtimeClient;

    RealtimeChannel(RealtimeClient *client, QString topic);

    void onSocketOpened();
    void onSocketClosed();
    void handleFrame(const realtime::Frame &frame);
    void sendJoin();
    void scheduleRejoin();
    void leave();
    void pushAccessToken(const QString &token);
    void report(Status status, const QString &message);

    struct Binding {
        realtime::ChangeBinding binding;
        ChangeCallback callback;
        std::optional<qint64> serverId;
    };

    RealtimeClient *m_client;
    QString m_topic;
    State m_state = State::Closed;
    bool m_wanted = false; // subscribe() was called and the channel was not left since
    std::vector<Binding> m_bindings;
    StatusCallback m_statusCallback;
    std::optional<QString> m_joinRef;
    QString m_joinToken; // the token the pending join carries
    int m_rejoinAttempts = 0;
    QTimer m_joinTimer;
    QTimer m_rejoinTimer;
};

} // namespace tavrin
