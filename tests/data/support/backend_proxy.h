#pragma once

// A TCP relay between the client under test and the local backend that can hold back or cut
// chosen requests. The backend still answers everything; the relay only decides when the
// answer reaches the client, which is what tests of overlapping and failing loads need to
// control. A request is chosen by a piece of its request line (path and query as sent).

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>
#include <chrono>

namespace tavrin::test {

class BackendProxy : public QObject {
    Q_OBJECT

public:
    struct Rule {
        QByteArray marker; // a request whose head contains this, percent-encoded as sent
        std::chrono::milliseconds delay{0};
        bool cut = false; // close the connection instead of answering (after the delay)
    };

    explicit BackendProxy(QUrl upstream, QObject *parent = nullptr);

    // http://127.0.0.1:<port>
    QUrl url() const;

    void addRule(Rule rule) { m_rules.append(std::move(rule)); }
    void clearRules() { m_rules.clear(); }
    // Request heads seen so far, oldest first.
    const QList<QByteArray> &requestHeads() const noexcept { return m_heads; }
    int countRequests(const QByteArray &marker) const;

private:
    class Relay;
    void accept();
    const Rule *ruleFor(const QByteArray &head) const;

    QUrl m_upstream;
    QTcpServer m_server;
    QList<Rule> m_rules;
    QList<QByteArray> m_heads;
};

} // namespace tavrin::test
