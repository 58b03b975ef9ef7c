#pragma once

#include "backend_client.h"

#include <QStringList>
#include <QWebSocket>
#include <deque>

namespace tavrin::test {

// A realtime socket speaking Phoenix frames; messages are normalised to
// {topic, event, payload, ref}.
class PhoenixSocket {
public:
    PhoenixSocket(const BackendEnv &env, bool arrays, const QByteArray &apikey = {});

    bool isOpen() const { return m_open; }
    void push(const QString &topic, const QString &event, const Json &payload, int ref, int joinRef = 0);
    // The next message, waiting up to `waitMs`; null when none came.
    Json next(int waitMs = 5000);
    // Messages received so far and not yet taken.
    size_t pending() const { return m_inbox.size(); }
    QWebSocket &socket() { return m_socket; }

    QStringList rawFrames;

private:
    Json normalise(const QString &text);

    bool m_arrays;
    bool m_open = false;
    QWebSocket m_socket;
    std::deque<Json> m_inbox;
};

// A postgres_changes subscription to membership rows whose `column` equals `value`.
Json membershipBinding(const QString &column, const QString &value);
Json joinPayload(const Json &binding, const QByteArray &token);
// A text field of a message, or empty.
std::string textOf(const Json &j, const char *key);

} // namespace tavrin::test
