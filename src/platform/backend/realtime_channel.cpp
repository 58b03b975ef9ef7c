/*
 * A channel is created by RealtimeClient, which is its QObject parent and hands it frames and
 * socket open/close events. subscribe() marks it wanted and sends phx_join with all bindings and
 * the current token. The reply to that join is matched by its ref and gives each binding a server
 * id, and postgres_changes frames are then delivered to the bindings whose ids they name. A
 * refusal, a timeout or phx_error schedules a rejoin, and every callback runs queued.
 */
#include "platform/backend/realtime_channel.h"

#include "platform/backend/realtime_client.h"

#include <QLoggingCategory>
#include <algorithm>

namespace tavrin {

// The category is defined in realtime_client.cpp; this only declares it.
Q_DECLARE_LOGGING_CATEGORY(lcRealtime)

RealtimeChannel::RealtimeChannel(RealtimeClient *client, QString topic)
    : QObject(client)
    , m_client(client)
    , m_topic(std::move(topic)) {
    m_joinTimer.setSingleShot(true);
    // If no reply arrives in time, the channel is marked errored and a rejoin is scheduled; a late
    // reply no longer matches because the state is not Joining.
    connect(&m_joinTimer, &QTimer::timeout, this, [this] {
        m_state = State::Errored;
        report(Status::TimedOut, QStringLiteral("no answer to the join"));
        scheduleRejoin();
    });
    m_rejoinTimer.setSingleShot(true);
    connect(&m_rejoinTimer, &QTimer::timeout, this, [this] {
        // When not connected, the rejoin is skipped; onSocketOpened joins again once the client
        // connects.
        if (m_wanted && m_client->isConnected()) {
            sendJoin();
        }
    });
}

RealtimeChannel::~RealtimeChannel() = default;

RealtimeChannel &RealtimeChannel::onPostgresChanges(realtime::ChangeBinding binding,
                                                    ChangeCallback callback) {
    // The join payload carries the binding list and server ids are assigned by position, so
    // bindings are fixed once the channel is subscribed.
    if (m_wanted) {
        qCWarning(lcRealtime) << "bindings must be added before subscribing; ignored for" << m_topic;
        return *this;
    }
    m_bindings.push_back(Binding{std::move(binding), std::move(callback), std::nullopt});
    return *this;
}

void RealtimeChannel::subscribe(StatusCallback callback) {
    // A second subscribe is ignored and the first callback is kept.
    if (m_wanted) {
        return;
    }
    m_wanted = true;
    m_statusCallback = std::move(callback);
    m_state = State::Joining;
    if (m_client->isConnected()) {
        sendJoin();
    } else {
        // The client calls onSocketOpened on each wanted channel when it connects, and that sends
        // the join.
        m_client->ensureConnected();
    }
}

void RealtimeChannel::sendJoin() {
    std::vector<realtime::ChangeBinding> bindings;
    bindings.reserve(m_bindings.size());
    for (const Binding &binding : m_bindings) {
        bindings.push_back(binding.binding);
    }
    // The same ref serves as ref and join ref. Replies, close and error frames are checked against
    // m_joinRef, so answers to any earlier join are ignored.
    const QString ref = m_client->nextRef();
    m_joinRef = ref;
    m_state = State::Joining;
    // The token is recorded so that a change during the join can be detected once the reply comes.
    m_joinToken = m_client->accessToken();
    const realtime::Frame frame{m_topic, QStringLiteral("phx_join"),
                                realtime::joinPayload(bindings, m_joinToken), ref, ref};
    // push fails while disconnected. No timer is started then; the channel stays Joining until
    // onSocketOpened sends the join again.
    if (m_client->push(frame)) {
        m_joinTimer.start(m_client->timings().joinTimeout);
    }
}

void RealtimeChannel::onSocketOpened() {
    if (m_wanted) {
        m_rejoinTimer.stop();
        sendJoin();
    }
}

void RealtimeChannel::onSocketClosed() {
    m_joinTimer.stop();
    m_rejoinTimer.stop();
    if (m_wanted) {
        // m_joinRef is kept; the next sendJoin replaces it.
        m_state = State::Errored; // joins again once the connection is back
    }
}

void RealtimeChannel::handleFrame(const realtime::Frame &frame) {
    const nlohmann::ordered_json &payload = frame.payload;
    if (frame.event == QLatin1String("phx_reply")) {
        // A reply is only taken while the latest join is pending.
        if (!m_joinRef || frame.ref != m_joinRef || m_state != State::Joining) {
            return; // the answer to a leave or a token push, or to an older join
        }
        m_joinTimer.stop();
        // A payload that is not an object gives an empty status and counts as a refusal.
        const std::string status =
            payload.is_object() ? payload.value("status", std::string()) : std::string();
        const nlohmann::ordered_json response =
            payload.is_object() ? payload.value("response", nlohmann::ordered_json::object())
                                : nlohmann::ordered_json();
        if (status != "ok") {
            QString reason = QStringLiteral("the join was refused");
            if (response.is_object() && response.contains("reason") && response["reason"].is_string()) {
                reason = QString::fromStdString(response["reason"].get<std::string>());
            }
            m_state = State::Errored;
            report(Status::ChannelError, reason);
            scheduleRejoin();
            return;
        }
        std::vector<realtime::ChangeBinding> bindings;
        for (const Binding &binding : m_bindings) {
            bindings.push_back(binding.binding);
        }
        // The ids are read back by position into m_bindings below.
        const auto ids = realtime::bindingIds(bindings, response);
        if (!ids) {
            // The server would deliver changes we cannot attribute: better none at all.
            leave();
            report(Status::ChannelError, QStringLiteral("mismatch between server and client bindings"));
            return;
        }
        for (std::size_t i = 0; i < m_bindings.size(); ++i) {
            m_bindings[i].serverId = (*ids)[i];
        }
        m_state = State::Joined;
        // A successful join resets the rejoin backoff.
        m_rejoinAttempts = 0;
        // The token changed while the join was on its way: the channel must not keep the old one.
        if (m_client->accessToken() != m_joinToken) {
            pushAccessToken(m_client->accessToken());
        }
        report(Status::Subscribed, {});
    } else if (frame.event == QLatin1String("postgres_changes")) {
        if (m_state != State::Joined) {
            return;
        }
        const auto parsed = realtime::parseChange(payload);
        if (!parsed) {
            return;
        }
        const auto &[change, ids] = *parsed;
        for (const Binding &binding : m_bindings) {
            // A binding receives a change only if its server id is among the ids the change names
            // and its event matches. A binding without an id gets nothing.
            const bool addressed =
                binding.serverId && std::find(ids.begin(), ids.end(), *binding.serverId) != ids.end();
            if (addressed && binding.callback &&
                realtime::eventMatches(binding.binding.event, change.eventType)) {
                // Queued: a callback may remove this channel, and none runs once it is gone.
                QMetaObject::invokeMethod(
                    this, [callback = binding.callback, change = change] { callback(change); },
                    Qt::QueuedConnection);
            }
        }
    } else if (frame.event == QLatin1String("system")) {
        const std::string status =
            payload.is_object() ? payload.value("status", std::string()) : std::string();
        const QString message = QString::fromStdString(
            payload.is_object() ? payload.value("message", std::string()) : std::string());
        // Status "ok" means changes are live; any other status, including a missing one, is
        // reported as a channel error with the server's message.
        report(status == "ok" ? Status::ChangesLive : Status::ChannelError, message);
    } else if (frame.event == QLatin1String("phx_close")) {
        // A close without a ref applies to this channel. A close from the server ends the wish to
        // be joined, so no rejoin follows.
        if (frame.ref && frame.ref != m_joinRef) {
            return; // about an older join
        }
        m_joinTimer.stop();
        m_rejoinTimer.stop();
        // Nothing is reported when the channel was not wanted, for instance after leave().
        const bool wasWanted = m_wanted;
        m_wanted = false;
        m_state = State::Closed;
        if (wasWanted) {
            report(Status::Closed, QStringLiteral("closed by the server"));
        }
    } else if (frame.event == QLatin1String("phx_error")) {
        // The channel rejoins only if it is still wanted, and scheduleRejoin checks that.
        if (frame.ref && frame.ref != m_joinRef) {
            return;
        }
        m_joinTimer.stop();
        m_state = State::Errored;
        report(Status::ChannelError, QStringLiteral("channel error"));
        scheduleRejoin();
    }
    // Anything else (presence, broadcast) is not for us.
}

void RealtimeChannel::scheduleRejoin() {
    if (!m_wanted) {
        return;
    }
    // The attempt count rises with each failure until a join succeeds, and the delay is taken from
    // it.
    ++m_rejoinAttempts;
    m_rejoinTimer.start(realtime::reconnectDelay(m_rejoinAttempts));
}

void RealtimeChannel::leave() {
    // Read before the state changes below.
    const bool joinedOrJoining = m_state == State::Joined || m_state == State::Joining;
    m_wanted = false;
    m_joinTimer.stop();
    m_rejoinTimer.stop();
    if (joinedOrJoining && m_joinRef) {
        m_state = State::Leaving;
        // The leave carries the join ref so that the server ties it to that join. Its reply is
        // dropped because the state is no longer Joining.
        m_client->push(realtime::Frame{m_topic, QStringLiteral("phx_leave"), nlohmann::ordered_json::object(),
                                       m_client->nextRef(), m_joinRef});
    }
    // Leaving lasts only while the frame is pushed; the channel always ends Closed.
    m_state = State::Closed;
}

void RealtimeChannel::pushAccessToken(const QString &token) {
    // sendJoin reads the client's current token, so a channel that is not joined gets the new one
    // at its next join.
    if (m_state != State::Joined) {
        return; // the next join carries it
    }
    m_client->push(realtime::Frame{m_topic, QStringLiteral("access_token"),
                                   nlohmann::ordered_json{{"access_token", token.toStdString()}},
                                   m_client->nextRef(), m_joinRef});
}

void RealtimeChannel::report(Status status, const QString &message) {
    if (!m_statusCallback) {
        return;
    }
    // The callback is copied into a queued call with this as context. It runs after the current
    // handler, and not at all if the channel is deleted first.
    QMetaObject::invokeMethod(
        this, [callback = m_statusCallback, status, message] { callback(status, message); },
        Qt::QueuedConnection);
}

} // namespace tavrin
