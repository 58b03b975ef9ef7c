// The realtime endpoint under use that outlives or outnumbers its subscribers, each on a server
// of its own: thousands of connects and closes, anonymous subscribers beside signed-in ones,
// and sockets joining far more channels than any client needs.
#include "phoenix_socket.h"

#include <QElapsedTimer>
#include <QTest>
#include <QWebSocket>

using namespace tavrin::test;
using namespace Qt::StringLiterals;

namespace {

bool healthy(BackendClient &client) {
    return client.send("GET", "/auth/v1/health").status == 200;
}

} // namespace

class TstServerRealtimeAbuse : public QObject {
    Q_OBJECT

private slots:
    void connectsAndClosesGiveBackTheirSlots();
};

void TstServerRealtimeAbuse::connectsAndClosesGiveBackTheirSlots() {
    ExtraServer server({{u"max_connections_per_address"_s, u"64"_s}});
    BackendClient client(server.env());
    QString url = server.env().url;
    url.replace(u"http://"_s, u"ws://"_s);
    const QUrl endpoint(url + u"/realtime/v1/websocket?vsn=1.0.0&apikey="_s +
                        QString::fromUtf8(server.env().anonKey));
    constexpr int kWave = 32;
    for (int done = 0; done < 5000; done += kWave) {
        std::vector<std::unique_ptr<QWebSocket>> wave;
        int open = 0;
        for (int i = 0; i < kWave; ++i) {
            auto socket = std::make_unique<QWebSocket>();
            QObject::connect(socket.get(), &QWebSocket::connected, socket.get(), [&open] { ++open; });
            socket->open(endpoint);
            wave.push_back(std::move(socket));
        }
        QTRY_VERIFY2_WITH_TIMEOUT(
            open == kWave, qPrintable(u"%1 of %2 opened after %3 connects"_s.arg(open).arg(kWave).arg(done)),
            10000);
        int closed = 0;
        for (const auto &socket : wave) {
            QObject::connect(socket.get(), &QWebSocket::disconnected, socket.get(), [&closed] { ++closed; });
            socket->close();
        }
        QTRY_COMPARE_WITH_TIMEOUT(closed, kWave, 10000);
    }
    QVERIFY(healthy(client));
}

QTEST_GUILESS_MAIN(TstServerRealtimeAbuse)
#include "tst_server_realtime_abuse.moc"
