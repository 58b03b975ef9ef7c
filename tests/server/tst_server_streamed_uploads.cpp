// Storage uploads are written to disk as they arrive, each on a server of its own with its
// own data folder: a large upload leaves the server's memory where it was, an upload cut off
// or refused leaves no object and no file behind, and what is stored comes back byte for byte.
// The server's resident memory is read from /proc while the body is sent; nothing is timed.
#include "backend_client.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace tavrin::test;
using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kMiB = 1024 * 1024;
// The attachment bucket's own limit.
constexpr qint64 kBucketLimit = 25 * kMiB;

QByteArray noise(qint64 size, quint32 seed) {
    QByteArray out(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    random.fillRange(reinterpret_cast<quint32 *>(out.data()), size / 4);
    for (qint64 i = size / 4 * 4; i < size; ++i)
        out[i] = char(i);
    return out;
}

// A server over the fixture's database whose stored files live in a folder of the test's.
struct UploadServer {
    explicit UploadServer(QHash<QString, QString> overrides = {})
        : server([&] {
            overrides.insert(u"data_dir"_s, folder.path());
            return overrides;
        }())
        , client(server.env()) {}

    // Every file under the storage folder, the upload folder's included.
    QStringList storedFiles() const {
        QStringList out;
        QDirIterator it(folder.path() + u"/storage"_s, QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(folder.path()).relativeFilePath(it.next());
        return out;
    }

    QTemporaryDir folder;
    ExtraServer server;
    BackendClient client;
};

QByteArray objectPath(const TestUser &user, const QString &name) {
    return "/storage/v1/object/bookmark-files/" + user.id.toUtf8() + '/' + name.toUtf8();
}

QByteArray uploadHead(const QByteArray &verb, const QByteArray &path, const TestUser &user,
                      const QByteArray &framing) {
    return verb + ' ' + path + " HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + user.accessToken +
           "\r\nContent-Type: application/octet-stream\r\n" + framing + "\r\n";
}

// A body framed in chunks of `piece` bytes, with the last chunk.
QByteArray chunkedBody(const QByteArray &body, qsizetype piece) {
    QByteArray framed;
    for (qsizetype at = 0; at < body.size(); at += piece) {
        const QByteArray part = body.mid(at, piece);
        framed += QByteArray::number(part.size(), 16) + "\r\n" + part + "\r\n";
    }
    return framed + "0\r\n\r\n";
}

// Sends `data` a piece at a time, letting the server take each; calls `between` after each.
void sendInPieces(QTcpSocket &socket, const QByteArray &data, const std::function<void()> &between = {}) {
    constexpr qsizetype kPiece = 256 * 1024;
    for (qsizetype at = 0; at < data.size() && socket.state() == QAbstractSocket::ConnectedState;
         at += kPiece) {
        socket.write(data.mid(at, kPiece));
        while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(5000)) {
        }
        if (between)
            between();
    }
}

// The answer's head and what of its body follows soon after.
QByteArray answerOf(QTcpSocket &socket) {
    QByteArray answer = socket.readAll();
    while (!answer.contains("\r\n\r\n") && socket.waitForReadyRead(20000))
        answer += socket.readAll();
    while (socket.waitForReadyRead(300))
        answer += socket.readAll();
    return answer;
}

} // namespace

class TstServerStreamedUploads : public QObject {
    Q_OBJECT

private slots:
    void largeUploadLeavesMemoryFlat();
    void uploadsComeBackWhole_data();
    void uploadsComeBackWhole();
    void cutOffUploadLeavesNothing();
    void oversizedUploadStoresNothing_data();
    void oversizedUploadStoresNothing();
    void leftoversOfAStoppedServerGo();
};

void TstServerStreamedUploads::largeUploadLeavesMemoryFlat() {
    UploadServer s;
    const TestUser user = signUp(s.client, u"big-upload"_s);
    const QByteArray content = noise(kBucketLimit, 7);
    const QByteArray path = objectPath(user, u"large.bin"_s);
    QTest::qWait(300);
    const qint64 before = residentBytes(s.server.pid());
    QVERIFY(before > 0);

    const auto socket = connectTo(s.server.env());
    socket->write(
        uploadHead("POST", path, user, "Content-Length: " + QByteArray::number(content.size()) + "\r\n"));
    qint64 peak = before;
    sendInPieces(*socket, content, [&] { peak = qMax(peak, residentBytes(s.server.pid())); });
    const QByteArray answer = answerOf(*socket);
    QVERIFY2(answer.startsWith("HTTP/1.1 200"), answer.constData());
    peak = qMax(peak, residentBytes(s.server.pid()));
    qInfo("the server grew by %.1f MiB while taking a %lld MiB upload", double(peak - before) / kMiB,
          content.size() / kMiB);
    // The whole body held in memory would be 25 MiB at least.
    QVERIFY2(peak - before < 12 * kMiB,
             qPrintable(u"the server grew by %1 MiB"_s.arg((peak - before) / kMiB)));

    const Reply back = s.client.send("GET", path, {{"Authorization", "Bearer " + user.accessToken}});
    QCOMPARE(back.status, 200);
    QVERIFY(back.body == content);
}

void TstServerStreamedUploads::uploadsComeBackWhole_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("chunked");
    QTest::addColumn<bool>("form");
    QTest::addRow("empty") << qint64(0) << false << false;
    QTest::addRow("one byte") << qint64(1) << false << false;
    QTest::addRow("past a piece, chunked") << qint64(64 * 1024 + 3) << true << false;
    QTest::addRow("5 MiB") << 5 * kMiB << false << false;
    QTest::addRow("5 MiB, chunked") << 5 * kMiB << true << false;
    QTest::addRow("5 MiB in a form") << 5 * kMiB << false << true;
}

void TstServerStreamedUploads::uploadsComeBackWhole() {
    QFETCH(qint64, size);
    QFETCH(bool, chunked);
    QFETCH(bool, form);
    UploadServer s;
    const TestUser user = signUp(s.client, u"round-trip"_s);
    const QByteArray content = noise(size, quint32(size));
    const QByteArray path = objectPath(user, u"file.bin"_s);
    QByteArray body = content;
    QByteArray type = "application/octet-stream";
    if (form) {
        type = "multipart/form-data; boundary=----b7";
        body = "------b7\r\nContent-Disposition: form-data; name=\"cacheControl\"\r\n\r\n3600\r\n"
               "------b7\r\nContent-Disposition: form-data; name=\"\"; filename=\"file.bin\"\r\n"
               "Content-Type: image/png\r\n\r\n" +
               content + "\r\n------b7--\r\n";
    }
    const auto socket = connectTo(s.server.env());
    QByteArray head = "POST " + path + " HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + user.accessToken +
                      "\r\nContent-Type: " + type + "\r\n";
    if (chunked) {
        socket->write(head + "Transfer-Encoding: chunked\r\n\r\n");
        sendInPieces(*socket, chunkedBody(body, 100000));
    } else {
        socket->write(head + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n");
        sendInPieces(*socket, body);
    }
    const QByteArray answer = answerOf(*socket);
    QVERIFY2(answer.startsWith("HTTP/1.1 200"), answer.constData());

    const Reply back = s.client.send("GET", path, {{"Authorization", "Bearer " + user.accessToken}});
    QCOMPARE(back.status, 200);
    QCOMPARE(back.body.size(), content.size());
    QVERIFY(back.body == content);
    QCOMPARE(back.header("etag"),
             '"' + QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex() + '"');
    QCOMPARE(back.header("content-type"), form ? QByteArray("image/png") : type);
    if (form)
        QCOMPARE(back.header("cache-control"), QByteArray("max-age=3600"));
    // Only the object itself is left in the storage folder.
    QCOMPARE(s.storedFiles(), QStringList{u"storage/bookmark-files/"_s + user.id + u"/file.bin"_s});
}

void TstServerStreamedUploads::cutOffUploadLeavesNothing() {
    UploadServer s;
    const TestUser user = signUp(s.client, u"cut-off"_s);
    const QByteArray fresh = objectPath(user, u"fresh.bin"_s);
    const QByteArray kept = objectPath(user, u"kept.bin"_s);
    const QByteArray original = noise(3 * kMiB, 1);
    const Headers auth = {{"Authorization", "Bearer " + user.accessToken}};
    QCOMPARE(
        s.client.send("POST", kept, {auth[0], {"Content-Type", "application/octet-stream"}}, original).status,
        200);

    // A new object and a replacement of an existing one, each cut off part way.
    for (const auto &[verb, path] :
         {std::pair{QByteArray("POST"), fresh}, std::pair{QByteArray("PUT"), kept}}) {
        const auto socket = connectTo(s.server.env());
        socket->write(
            uploadHead(verb, path, user, "Content-Length: " + QByteArray::number(20 * kMiB) + "\r\n"));
        sendInPieces(*socket, noise(5 * kMiB, 2));
        QTest::qWait(300);
        // The part received so far is on disk, not in place.
        QCOMPARE(s.storedFiles().filter(u"~uploads/"_s).size(), 1);
        socket->abort();
    }
    QTRY_COMPARE_WITH_TIMEOUT(s.storedFiles(),
                              QStringList{u"storage/bookmark-files/"_s + user.id + u"/kept.bin"_s}, 5000);
    QCOMPARE(s.client.send("GET", fresh, auth).status, 400);
    const Reply back = s.client.send("GET", kept, auth);
    QCOMPARE(back.status, 200);
    QVERIFY(back.body == original);
}

void TstServerStreamedUploads::oversizedUploadStoresNothing_data() {
    QTest::addColumn<QString>("limitMb");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("chunked");
    // Refused while it arrives: past the server's limit (and the room a form's envelope takes).
    QTest::addRow("chunked, past the server's limit") << u"1"_s << 4 * kMiB << true;
    QTest::addRow("announced past the server's limit") << u"1"_s << 4 * kMiB << false;
    // Taken whole, then refused by the bucket's own limit.
    QTest::addRow("past the bucket's limit") << u"50"_s << kBucketLimit + 1 << false;
    QTest::addRow("chunked, past the bucket's limit") << u"50"_s << kBucketLimit + 1 << true;
}

void TstServerStreamedUploads::oversizedUploadStoresNothing() {
    QFETCH(QString, limitMb);
    QFETCH(qint64, size);
    QFETCH(bool, chunked);
    UploadServer s({{u"storage_size_limit_mb"_s, limitMb}});
    const TestUser user = signUp(s.client, u"oversized"_s);
    const QByteArray path = objectPath(user, u"big.bin"_s);
    const QByteArray content = noise(size, 3);
    const auto socket = connectTo(s.server.env());
    if (chunked) {
        socket->write(uploadHead("POST", path, user, "Transfer-Encoding: chunked\r\n"));
        sendInPieces(*socket, chunkedBody(content, kMiB));
    } else {
        socket->write(uploadHead("POST", path, user, "Content-Length: " + QByteArray::number(size) + "\r\n"));
        sendInPieces(*socket, content);
    }
    const QByteArray answer = answerOf(*socket);
    // Refused by the HTTP layer (413) or by the storage service (400 carrying 413).
    QVERIFY2(answer.startsWith("HTTP/1.1 413") ||
                 (answer.startsWith("HTTP/1.1 400") && answer.contains("\"413\"")),
             answer.left(400).constData());
    QTRY_COMPARE_WITH_TIMEOUT(s.storedFiles(), QStringList(), 5000);
    QCOMPARE(s.client.send("GET", path, {{"Authorization", "Bearer " + user.accessToken}}).status, 400);
}

void TstServerStreamedUploads::leftoversOfAStoppedServerGo() {
    // What a server stopped mid-upload left, and a body another server on the same folder
    // is taking right now.
    QTemporaryDir folder;
    QVERIFY(QDir().mkpath(folder.path() + u"/storage/~uploads"_s));
    const QString stale = folder.path() + u"/storage/~uploads/stale.part"_s;
    const QString current = folder.path() + u"/storage/~uploads/current.part"_s;
    for (const QString &path : {stale, current}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("part of a body");
    }
    QFile old(stale);
    QVERIFY(old.open(QIODevice::ReadWrite));
    QVERIFY(
        old.setFileTime(QDateTime::currentDateTime().addSecs(-2 * 3600), QFileDevice::FileModificationTime));
    old.close();
    ExtraServer server({{u"data_dir"_s, folder.path()}});
    BackendClient client(server.env());
    QCOMPARE(client.send("GET", "/auth/v1/health").status, 200);
    QVERIFY(!QFile::exists(stale));
    QVERIFY(QFile::exists(current));
}

QTEST_GUILESS_MAIN(TstServerStreamedUploads)
#include "tst_server_streamed_uploads.moc"
