/*
 * Opens a realtime websocket to the backend and speaks Phoenix frames over it, either as JSON
 * objects (protocol 1.0.0) or as five-element arrays (2.0.0). Each incoming text frame is kept raw
 * in rawFrames, turned into one object form by normalise() and queued; next() takes from that
 * queue, pumping events while it waits, and push() writes frames in the chosen form. Free helpers
 * build a postgres_changes join payload for membership rows and read text fields from messages.
 */
#include "phoenix_socket.h"

#include <QEventLoop>
#include <QTest>
#include <QTimer>

namespace tavrin::test {

// The constructor waits up to 5 seconds; isOpen() is true only if the connected signal came, not
// after a disconnect or the timeout.
PhoenixSocket::PhoenixSocket(const BackendEnv &env, bool arrays, const QByteArray &apikey)
    : m_arrays(arrays) {
    QString url = env.url;
    // Only http is rewritten to ws; an empty apikey falls back to the anon key.
    url.replace(QStringLiteral("http://"), QStringLiteral("ws://"));
    url += QStringLiteral("/realtime/v1/websocket?apikey=") +
           QString::fromUtf8(apikey.isEmpty() ? env.anonKey : apikey) +
           (arrays ? QStringLiteral("&vsn=2.0.0") : QStringLiteral("&vsn=1.0.0"));
    // Connected before opening, so no early frame is lost.
    QObject::connect(&m_socket, &QWebSocket::textMessageReceived, &m_socket,
                     [this](const QString &text) { m_inbox.push_back(normalise(text)); });
    QEventLoop loop;
    QObject::connect(&m_socket, &QWebSocket::connected, &loop, [this, &loop] {
        m_open = true;
        loop.quit();
    });
    QObject::connect(&m_socket, &QWebSocket::disconnected, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    m_socket.open(QUrl(url));
    loop.exec();
}

// ref is sent as a string; a joinRef of 0 sends null for join_ref. Arrays keep the order join_ref,
// ref, topic, event, payload.
void PhoenixSocket::push(const QString &topic, const QString &event, const Json &payload, int ref,
                         int joinRef) {
    const std::string r = std::to_string(ref);
    const Json join = joinRef ? Json(std::to_string(joinRef)) : Json(nullptr);
    const Json frame = m_arrays ? Json::array({join, r, topic.toStdString(), event.toStdString(), payload})
                                : Json{{"topic", topic.toStdString()},
                                       {"event", event.toStdString()},
                                       {"payload", payload},
                                       {"ref", r},
                                       {"join_ref", join}};
    m_socket.sendTextMessage(QString::fromStdString(frame.dump()));
}

// Checks every 20 ms while events run, so 5000 ms allows 250 checks; returns a null value if
// nothing arrived.
Json PhoenixSocket::next(int waitMs) {
    for (int waited = 0; waited < waitMs && m_inbox.empty(); waited += 20)
        QTest::qWait(20);
    if (m_inbox.empty())
        return Json();
    Json m = m_inbox.front();
    m_inbox.pop_front();
    return m;
}

Json PhoenixSocket::normalise(const QString &text) {
    rawFrames << text;
    const Json j = Json::parse(text.toStdString(), nullptr, false);
    // Array frames become objects; join_ref is dropped. Everything else, including text that fails
    // to parse, is queued as parsed.
    if (m_arrays && j.is_array() && j.size() == 5)
        return Json{{"topic", j[2]}, {"event", j[3]}, {"payload", j[4]}, {"ref", j[1]}};
    return j;
}

// For example column user_id and value 7 give the filter "user_id=eq.7".
Json membershipBinding(const QString &column, const QString &value) {
    return Json{{"event", "*"},
                {"schema", "public"},
                {"table", "collection_collaborators"},
                {"filter", (column + QStringLiteral("=eq.") + value).toStdString()}};
}

// Broadcast without acknowledgement or echo of its own messages, an empty presence key, public
// channel, one binding, and the token sent as access_token.
Json joinPayload(const Json &binding, const QByteArray &token) {
    return Json{{"config",
                 {{"broadcast", {{"ack", false}, {"self", false}}},
                  {"presence", {{"key", ""}}},
                  {"postgres_changes", Json::array({binding})},
                  {"private", false}}},
                {"access_token", token.toStdString()}};
}

// Empty when the key is missing or not a string.
std::string textOf(const Json &j, const char *key) {
    return j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : std::string();
}

} // namespace tavrin::test
