// Storage and functions of the backend client against the local backend: an upload that never
// overwrites, a signed URL any plain GET downloads, removal, and a function call with the
// user's bearer.

#include "backend_test_support.h"
#include "platform/backend/backend_errors.h"
#include "platform/backend/functions_client.h"
#include "platform/backend/storage_client.h"
#include "platform/preferences.h"
#include "support/run_to_end.h"

#include <QCoro/QCoroNetworkReply>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace tavrin;
using namespace tavrin::test;
using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

namespace {

const QString bucket = u"bookmark-files"_s;

struct Download {
    int status = 0;
    QByteArray body;
};

// A plain GET without any header of ours, as a browser or an outside service would do it.
QCoro::Task<Download> plainGet(QUrl url) {
    QNetworkAccessManager network;
    const std::unique_ptr<QNetworkReply, QScopedPointerDeleteLater> reply(network.get(QNetworkRequest(url)));
    co_await reply.get();
    Download download;
    download.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    download.body = reply->readAll();
    co_return download;
}

} // namespace

class TstStorageFunctionsE2e : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void uploadSignDownloadRemove();
    void uploadNeverOverwrites();
    void othersFoldersAreRefused();
    void functionWithTheUsersBearer();
    void functionErrorsCarryTheStatus();

private:
    QString objectPath(const QString &extension) const;

    LocalBackend m_backend;
    QTemporaryDir m_dir;
    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<BackendClient> m_client;
    QString m_userId;
};

void TstStorageFunctionsE2e::initTestCase() {
    m_backend = LocalBackend::fromEnvironment();
    m_preferences = std::make_unique<Preferences>(m_dir.filePath(u"prefs.ini"_s));
    m_client = std::make_unique<BackendClient>(clientOptions(m_backend), *m_preferences,
                                               std::make_unique<MemorySecretStore>());
    QVERIFY(runTask(m_client->initialize()).empty());
    const auto signedUp = runToEnd(m_client->auth().signUp(uniqueEmail(u"files"_s), u"secret-pass-1"_s));
    QVERIFY2(signedUp.value && signedUp.value->session, signedUp.error.c_str());
    m_userId = signedUp.value->session->user.id;
}

void TstStorageFunctionsE2e::cleanupTestCase() {
    m_client.reset();
}

QString TstStorageFunctionsE2e::objectPath(const QString &extension) const {
    return m_userId + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces) + extension;
}

// Each call yields "<user id>/<fresh uuid><extension>", for example "<id>/….pdf". The new uuid per
// call keeps objects from different tests and reruns apart, which matters because an upload to an
// existing path fails.
void TstStorageFunctionsE2e::uploadSignDownloadRemove() {
    const QString path = objectPath(u".pdf"_s);
    // The payload holds a zero byte and a 0xff byte, so the byte-for-byte comparison after
    // download shows that binary content comes back unchanged.
    const QByteArray bytes("%PDF-1.4\n\x00\x01\xff binary", 22);
    const auto uploaded = runToEnd(m_client->storage().upload(bucket, path, bytes, u"application/pdf"_s));
    QVERIFY2(uploaded.value, uploaded.error.c_str());
    QCOMPARE(uploaded.value->path, path);
    // path echoes the object key, while fullPath carries the bucket as a prefix.
    QCOMPARE(uploaded.value->fullPath, bucket + u'/' + path);

    const auto signedUrl = runToEnd(m_client->storage().createSignedUrl(bucket, path, 3600));
    QVERIFY2(signedUrl.value, signedUrl.error.c_str());
    QVERIFY(signedUrl.value->isValid());
    // The signed URL must point at the backend's own host, so the plain download below reaches the
    // same server.
    QCOMPARE(signedUrl.value->host(), m_backend.config.baseUrl.host());
    // plainGet adds no authorisation header, so a 200 here shows that the signature in the URL
    // alone grants access.
    const Download download = QCoro::waitFor(plainGet(*signedUrl.value));
    QCOMPARE(download.status, 200);
    QCOMPARE(download.body, bytes);

    // One existing and one missing path are removed together. The result lists only what was
    // removed, a single entry named after path, so a missing object is skipped and is not an
    // error.
    const auto removed = runToEnd(m_client->storage().remove(bucket, {path, m_userId + u"/missing.txt"_s}));
    QVERIFY2(removed.value, removed.error.c_str());
    QCOMPARE(removed.value->size(), std::size_t(1));
    QCOMPARE(QString::fromStdString((*removed.value)[0]["name"].get<std::string>()), path);

    const auto afterRemoval = runToEnd(m_client->storage().createSignedUrl(bucket, path, 3600));
    // Once the object is removed, signing its path fails.
    QVERIFY(!afterRemoval.value);
}

void TstStorageFunctionsE2e::uploadNeverOverwrites() {
    const QString path = objectPath(u".txt"_s);
    QVERIFY(runToEnd(m_client->storage().upload(bucket, path, "first", u"text/plain"_s)).value);
    // runToEnd yields only error text, so the probe coroutine catches the typed StorageException
    // to ask isDuplicate. It takes the storage, the path and the output slot as parameters, which
    // are copied into the coroutine frame, rather than as captures.
    std::optional<StorageException> duplicate;
    const auto probe = [](StorageClient *storage, QString path,
                          std::optional<StorageException> *out) -> QCoro::Task<> {
        try {
            co_await storage->upload(bucket, path, "second", u"text/plain"_s);
        } catch (const StorageException &error) {
            out->emplace(error);
        }
    };
    QCoro::waitFor(probe(&m_client->storage(), path, &duplicate));
    QVERIFY(duplicate);
    QVERIFY(duplicate->isDuplicate());

    // Downloading still returns "first", so the rejected second upload left the stored object as
    // it was.
    const auto signedUrl = runToEnd(m_client->storage().createSignedUrl(bucket, path, 60));
    QVERIFY2(signedUrl.value, signedUrl.error.c_str());
    QCOMPARE(QCoro::waitFor(plainGet(*signedUrl.value)).body, QByteArray("first"));
}

void TstStorageFunctionsE2e::othersFoldersAreRefused() {
    // A random uuid folder is not the user's id, so the backend refuses this path, whatever the
    // file name.
    const QString foreign = QUuid::createUuid().toString(QUuid::WithoutBraces) + u"/x.txt"_s;
    const auto uploaded = runToEnd(m_client->storage().upload(bucket, foreign, "x", u"text/plain"_s));
    QVERIFY(!uploaded.value);
}

void TstStorageFunctionsE2e::functionWithTheUsersBearer() {
    // A collection owned by the user is inserted. single() makes the result one row object, whose
    // "id" feeds the RPC below.
    const auto collection =
        runToEnd(m_client->from(u"collections"_s)
                     .insert(Json{{"user_id", m_userId.toStdString()}, {"name", "Shared"}})
                     .select(u"id"_s)
                     .single());
    QVERIFY2(collection.value, collection.error.c_str());
    const auto token =
        runToEnd(m_client
                     ->rpc(u"create_invite_link"_s, Json{{"p_collection_id", (*collection.value)["id"]},
                                                         {"p_role", "viewer"},
                                                         {"p_ttl_days", 7}})
                     .execute());
    // create_invite_link returns the invite token as a bare JSON string, which is then placed in
    // the URL that is mailed out.
    QVERIFY2(token.value && token.value->is_string(), token.error.c_str());
    const QString invitee = uniqueEmail(u"invitee"_s);
    const Json body{{"email", invitee.toStdString()},
                    {"collectionName", "Shared"},
                    {"inviteUrl", "https://site.example/invite/" + token.value->get<std::string>()}};
    const auto sent = runToEnd(m_client->functions().invoke(u"send-invite"_s, body));
    QVERIFY2(sent.value, sent.error.c_str());
    // Only a 2xx status counts as sent. Failing statuses surface as an error instead, as
    // functionErrorsCarryTheStatus shows.
    QVERIFY(sent.value->status >= 200 && sent.value->status < 300);
    // The mail may not be written by the time the function answers, so the local backend's outbox
    // directory is polled until some file names the invitee. This works only because each run's
    // invitee address is unique.
    QVERIFY(waitFor([&] {
        for (const QFileInfo &file : QDir(m_backend.outbox).entryInfoList(QDir::Files)) {
            QFile mail(file.filePath());
            if (mail.open(QIODevice::ReadOnly) && mail.readAll().contains(invitee.toUtf8())) {
                return true;
            }
        }
        return false;
    }));
}

void TstStorageFunctionsE2e::functionErrorsCarryTheStatus() {
    // A function that rejects its input and a function that does not exist both come back without
    // a value. The HTTP status is kept in the error text, as 400 and 404 here.
    const auto invalid =
        runToEnd(m_client->functions().invoke(u"send-invite"_s, Json{{"email", "not an address"}}));
    QVERIFY(!invalid.value);
    QVERIFY2(invalid.error.find("HTTP 400") != std::string::npos, invalid.error.c_str());
    const auto missing = runToEnd(m_client->functions().invoke(u"no-such-function"_s));
    QVERIFY(!missing.value);
    QVERIFY2(missing.error.find("HTTP 404") != std::string::npos, missing.error.c_str());
}

QTEST_GUILESS_MAIN(TstStorageFunctionsE2e)
#include "tst_storage_functions_e2e.moc"
