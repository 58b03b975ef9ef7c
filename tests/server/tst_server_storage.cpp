// The storage endpoint against the real server: upload without overwrite, owner-only access,
// signed URLs that need no headers, removal, and keys that try to leave their folder.
#include "backend_client.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QUuid>

using namespace tavrin::test;
using namespace Qt::StringLiterals;

namespace {

// Builds the request path for one object in the bookmark-files bucket by appending the key's UTF-8
// bytes unchanged, so a key such as "ID/name.txt" becomes
// "/storage/v1/object/bookmark-files/ID/name.txt".
QByteArray objectPath(const QString &key) {
    return "/storage/v1/object/bookmark-files/" + key.toUtf8();
}

// The order of these four headers is relied on elsewhere: front() is Authorization, [1] is
// Content-Type and back() is x-upsert, which the upsert and sniffing tests overwrite in place.
// With x-upsert "false", a second upload to the same key must fail.
Headers uploadHeaders(const QByteArray &token) {
    return {{"Authorization", "Bearer " + token},
            {"Content-Type", "text/plain"},
            {"cache-control", "max-age=3600"},
            {"x-upsert", "false"}};
}

// Returns the named member only when the reply body is a JSON object holding it as a string; a
// missing member, a non-string value or a non-object body all give an empty string. That is why
// status codes inside bodies are compared as strings such as "409".
std::string field(const Reply &reply, const char *name) {
    const Json json = reply.json();
    return json.is_object() && json.contains(name) && json[name].is_string() ? json[name].get<std::string>()
                                                                             : "";
}

} // namespace

class TstServerStorage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void uploadSignDownloadRemove();
    void ownerOnly();
    void signedUrlChecks_data();
    void signedUrlChecks();
    void keysThatLeaveTheFolder_data();
    void keysThatLeaveTheFolder();
    void upsertReplacesOwnObject();
    void downloadsAreNeverSniffed_data();
    void downloadsAreNeverSniffed();
    void signedUrlLifetime_data();
    void signedUrlLifetime();
    void multipartUploads_data();
    void multipartUploads();
    void signedUrlOfAKeyWithReservedCharacters();

private:
    // Each call gives a new key inside the user's own folder, the user id, a slash, a 36-character
    // UUID and ".txt", so no test collides with an object left by another test or an earlier run.
    QString freshKey(const TestUser &user) const {
        return user.id + u"/"_s + QUuid::createUuid().toString(QUuid::WithoutBraces) + u".txt"_s;
    }

    std::unique_ptr<BackendClient> m_client;
    TestUser m_owner;
    TestUser m_other;
};

// Runs once before every test; the second user exists only to be refused access to the first
// user's objects.
void TstServerStorage::initTestCase() {
    m_client = std::make_unique<BackendClient>(BackendEnv::load());
    m_owner = signUp(*m_client, u"files"_s);
    m_other = signUp(*m_client, u"files-other"_s);
}

void TstServerStorage::uploadSignDownloadRemove() {
    const QString key = freshKey(m_owner);
    const Reply uploaded =
        m_client->send("POST", objectPath(key), uploadHeaders(m_owner.accessToken), "hello");
    QCOMPARE(uploaded.status, 200);
    QCOMPARE(field(uploaded, "Key"), (u"bookmark-files/"_s + key).toStdString());
    QVERIFY(!field(uploaded, "Id").empty());

    // Same key without upsert: the HTTP status is 400 while the body carries statusCode "409" and
    // the Duplicate error.
    const Reply duplicate =
        m_client->send("POST", objectPath(key), uploadHeaders(m_owner.accessToken), "again");
    QCOMPARE(duplicate.status, 400);
    QCOMPARE(field(duplicate, "statusCode"), std::string("409"));
    QCOMPARE(field(duplicate, "error"), std::string("Duplicate"));
    QCOMPARE(field(duplicate, "message"), std::string("The resource already exists"));

    const Reply downloaded =
        m_client->send("GET", objectPath(key), {{"Authorization", "Bearer " + m_owner.accessToken}});
    QCOMPARE(downloaded.status, 200);
    QCOMPARE(downloaded.body, QByteArray("hello"));
    QCOMPARE(downloaded.header("content-type"), QByteArray("text/plain"));

    // The signed URL is relative to /storage/v1 and carries its token in the query, so the later
    // GET adds that prefix and sends no headers at all.
    const Reply signedUrl = m_client->send("POST", "/storage/v1/object/sign/bookmark-files/" + key.toUtf8(),
                                           m_client->auth(m_owner.accessToken), R"({"expiresIn":60})");
    QCOMPARE(signedUrl.status, 200);
    const QByteArray url = QByteArray::fromStdString(field(signedUrl, "signedURL"));
    QVERIFY(url.startsWith("/object/sign/bookmark-files/" + key.toUtf8() + "?token="));
    // The download parameter sets the file name the server puts into content-disposition, both in
    // filename and in the UTF-8 filename* form.
    const Reply plain =
        m_client->send("GET", "/storage/v1" + url + "&download=" + q(u"отчёт 1.txt"_s), {}, {}, false);
    QCOMPARE(plain.status, 200);
    QCOMPARE(plain.body, QByteArray("hello"));
    QVERIFY(!plain.header("expires").isEmpty());
    QCOMPARE(plain.header("content-disposition"), "attachment; filename=" + q(u"отчёт 1.txt"_s) +
                                                      "; filename*=UTF-8''" + q(u"отчёт 1.txt"_s) + ";");

    // Removal takes a list of keys; "missing.txt" is not stored, so the reply lists only the one
    // object actually removed.
    const QByteArray prefixes =
        QByteArray::fromStdString(Json{{"prefixes", {key.toStdString(), "missing.txt"}}}.dump());
    const Reply removed = m_client->send("DELETE", "/storage/v1/object/bookmark-files",
                                         m_client->auth(m_owner.accessToken), prefixes);
    QCOMPARE(removed.status, 200);
    QCOMPARE(removed.json().size(), size_t(1));
    QCOMPARE(removed.json()[0]["name"].get<std::string>(), key.toStdString());
    // Once the object is gone, the signed URL issued earlier no longer serves it.
    QCOMPARE(field(m_client->send("GET", "/storage/v1" + url, {}, {}, false), "statusCode"),
             std::string("404"));
    // Repeating the same removal removes nothing and yields an empty JSON array rather than an
    // error.
    QCOMPARE(m_client
                 ->send("DELETE", "/storage/v1/object/bookmark-files", m_client->auth(m_owner.accessToken),
                        prefixes)
                 .body,
             QByteArray("[]"));
}

void TstServerStorage::ownerOnly() {
    const QString key = freshKey(m_owner);
    QCOMPARE(m_client->send("POST", objectPath(key), uploadHeaders(m_owner.accessToken), "mine").status, 200);
    // Another user's read gets statusCode "404", the same answer as for a key that does not exist.
    const Reply foreignRead =
        m_client->send("GET", objectPath(key), {{"Authorization", "Bearer " + m_other.accessToken}});
    QCOMPARE(field(foreignRead, "statusCode"), std::string("404"));
    const Reply foreignSign = m_client->send("POST", "/storage/v1/object/sign/bookmark-files/" + key.toUtf8(),
                                             m_client->auth(m_other.accessToken), R"({"expiresIn":60})");
    QCOMPARE(field(foreignSign, "statusCode"), std::string("404"));
    // A foreign removal removes nothing; the final GET at the end of this test confirms the object
    // still holds "mine".
    const Reply foreignRemove =
        m_client->send("DELETE", "/storage/v1/object/bookmark-files", m_client->auth(m_other.accessToken),
                       QByteArray::fromStdString(Json{{"prefixes", {key.toStdString()}}}.dump()));
    QCOMPARE(foreignRemove.body, QByteArray("[]"));
    // The key lies in the owner's folder but the token is the other user's, so the upload is
    // refused with statusCode "403" inside an HTTP 400.
    const Reply intoForeignFolder =
        m_client->send("POST", objectPath(freshKey(m_owner)), uploadHeaders(m_other.accessToken), "sneaky");
    QCOMPARE(intoForeignFolder.status, 400);
    QCOMPARE(field(intoForeignFolder, "statusCode"), std::string("403"));
    // The anonymous key used as a bearer token is refused in the same way as a foreign user.
    const Reply anonymous =
        m_client->send("POST", objectPath(freshKey(m_owner)), uploadHeaders(m_client->env().anonKey), "anon");
    QCOMPARE(field(anonymous, "statusCode"), std::string("403"));
    QCOMPARE(
        m_client->send("GET", objectPath(key), {{"Authorization", "Bearer " + m_owner.accessToken}}).body,
        QByteArray("mine"));
}

// Each row names one way to spoil a valid signed URL and the error string the server must give for
// it.
void TstServerStorage::signedUrlChecks_data() {
    QTest::addColumn<QString>("tamper");
    QTest::addColumn<std::string>("error");

    QTest::addRow("token of another object") << u"path"_s << std::string("InvalidSignature");
    QTest::addRow("garbage token") << u"token"_s << std::string("InvalidJWT");
    QTest::addRow("expired token") << u"expired"_s << std::string("InvalidJWT");
}

void TstServerStorage::signedUrlChecks() {
    QFETCH(QString, tamper);
    QFETCH(std::string, error);
    const QString key = freshKey(m_owner);
    QCOMPARE(m_client->send("POST", objectPath(key), uploadHeaders(m_owner.accessToken), "x").status, 200);
    const Reply signedUrl = m_client->send("POST", "/storage/v1/object/sign/bookmark-files/" + key.toUtf8(),
                                           m_client->auth(m_owner.accessToken), R"({"expiresIn":60})");
    QByteArray url = QByteArray::fromStdString(field(signedUrl, "signedURL"));
    // Adding 6, the length of "token=", makes the slice start just past the equals sign, so
    // "...?token=abc" yields "abc".
    const QByteArray token = url.mid(url.indexOf("token=") + 6);
    if (tamper == u"path"_s) {
        // Reuses a genuine token on a different object's path; the token itself is sound, so the
        // failure must come from the signature not matching that path.
        url = "/object/sign/bookmark-files/" + freshKey(m_owner).toUtf8() + "?token=" + token;
    } else if (tamper == u"token"_s) {
        url = url.left(url.indexOf("token=") + 6) + "x.y.z";
    } else {
        const Json claims = {{"url", (u"bookmark-files/"_s + key).toStdString()}, {"iat", 1}, {"exp", 2}};
        // The claims name the right object and are signed with the environment's secret, but iat 1
        // and exp 2 lie at the very start of the Unix epoch, so only the expiry is wrong.
        url = url.left(url.indexOf("token=") + 6) + makeJwt(claims, m_client->env().jwtSecret);
    }
    const Reply reply = m_client->send("GET", "/storage/v1" + url, {}, {}, false);
    QCOMPARE(reply.status, 400);
    QCOMPARE(field(reply, "error"), error);
}

// Each path is appended after /storage/v1/object/; OWNER is a placeholder replaced at run time
// with the owner's id. Only the bucket row expects "404" in the body; all others expect "400".
void TstServerStorage::keysThatLeaveTheFolder_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<std::string>("statusCode");

    QTest::addRow("parent segment") << QByteArray("bookmark-files/../escape.txt") << std::string("400");
    QTest::addRow("encoded parent segment")
        << QByteArray("bookmark-files/%2E%2E/escape.txt") << std::string("400");
    QTest::addRow("climbing out of the own folder")
        << QByteArray("bookmark-files/OWNER/%2E%2E/%2E%2E/escape.txt") << std::string("400");
    QTest::addRow("current segment") << QByteArray("bookmark-files/OWNER/%2E/escape.txt")
                                     << std::string("400");
    QTest::addRow("empty segment") << QByteArray("bookmark-files/OWNER//escape.txt") << std::string("400");
    QTest::addRow("encoded slash and dots")
        << QByteArray("bookmark-files/OWNER%2F%2E%2E%2F%2E%2E%2Fescape.txt") << std::string("400");
    QTest::addRow("non-ASCII name") << "bookmark-files/OWNER/" + q(u"файл.txt"_s) << std::string("400");
    QTest::addRow("backslash") << QByteArray("bookmark-files/OWNER/%5C..%5Cescape.txt") << std::string("400");
    QTest::addRow("bucket that climbs") << QByteArray("%2E%2E/escape.txt") << std::string("404");
}

// Whatever the body says, the HTTP status must be 400, and no file named escape.txt may appear in
// the data directory, its storage folder or the bucket folder.
void TstServerStorage::keysThatLeaveTheFolder() {
    QFETCH(QByteArray, path);
    QFETCH(std::string, statusCode);
    path.replace("OWNER", m_owner.id.toUtf8());
    const Reply reply =
        m_client->sendRaw("POST", "/storage/v1/object/" + path, uploadHeaders(m_owner.accessToken), "escape");
    QCOMPARE(reply.status, 400);
    QCOMPARE(field(reply, "statusCode"), statusCode);
    // The data directory is taken to be the "data" folder beside the file that TAVRIN_BACKEND_ENV
    // names.
    const QString dataDir = QFileInfo(qEnvironmentVariable("TAVRIN_BACKEND_ENV")).absolutePath() + u"/data"_s;
    QVERIFY(!QFileInfo::exists(dataDir + u"/escape.txt"_s));
    QVERIFY(!QFileInfo::exists(dataDir + u"/storage/escape.txt"_s));
    QVERIFY(!QFileInfo::exists(dataDir + u"/storage/bookmark-files/escape.txt"_s));
}

void TstServerStorage::upsertReplacesOwnObject() {
    const QString key = freshKey(m_owner);
    QCOMPARE(m_client->send("POST", objectPath(key), uploadHeaders(m_owner.accessToken), "first").status,
             200);
    // Copies the normal upload headers and flips only x-upsert, the last entry, to "true".
    Headers upsert = uploadHeaders(m_owner.accessToken);
    upsert.back().second = "true";
    const Reply replaced = m_client->send("POST", objectPath(key), upsert, "second");
    QVERIFY2(replaced.status == 200, replaced.body.constData());
    // PUT with x-upsert "false" also replaces the object, so the stored body ends as "third".
    QCOMPARE(m_client->send("PUT", objectPath(key), uploadHeaders(m_owner.accessToken), "third").status, 200);
    QCOMPARE(
        m_client->send("GET", objectPath(key), {{"Authorization", "Bearer " + m_owner.accessToken}}).body,
        QByteArray("third"));
    // Someone else's folder stays closed to an upsert.
    upsert.front().second = "Bearer " + m_other.accessToken;
    // Even with upsert on, a foreign token is refused with "403", and the owner still reads
    // "third" afterwards.
    const Reply foreign = m_client->send("POST", objectPath(key), upsert, "hijack");
    QCOMPARE(field(foreign, "statusCode"), std::string("403"));
    QCOMPARE(
        m_client->send("GET", objectPath(key), {{"Authorization", "Bearer " + m_owner.accessToken}}).body,
        QByteArray("third"));
}

// HTML-like types, whatever their case, must be served as attachments; plain text and images must
// not be.
void TstServerStorage::downloadsAreNeverSniffed_data() {
    QTest::addColumn<QByteArray>("mime");
    QTest::addColumn<bool>("attachment");

    QTest::addRow("page") << QByteArray("text/html; charset=utf-8") << true;
    QTest::addRow("page in capitals") << QByteArray("TEXT/HTML") << true;
    QTest::addRow("xhtml") << QByteArray("application/xhtml+xml") << true;
    QTest::addRow("text") << QByteArray("text/plain") << false;
    QTest::addRow("picture") << QByteArray("image/png") << false;
}

void TstServerStorage::downloadsAreNeverSniffed() {
    QFETCH(QByteArray, mime);
    QFETCH(bool, attachment);
    const QString key = freshKey(m_owner);
    Headers headers = uploadHeaders(m_owner.accessToken);
    // Index 1 is Content-Type in uploadHeaders, so only the stored media type changes between
    // rows.
    headers[1].second = mime;
    QCOMPARE(m_client->send("POST", objectPath(key), headers, "<script>alert(1)</script>").status, 200);
    const Reply direct =
        m_client->send("GET", objectPath(key), {{"Authorization", "Bearer " + m_owner.accessToken}});
    const Reply signedUrl = m_client->send("POST", "/storage/v1/object/sign/bookmark-files/" + key.toUtf8(),
                                           m_client->auth(m_owner.accessToken), R"({"expiresIn":60})");
    const Reply viaLink = m_client->send(
        "GET", "/storage/v1" + QByteArray::fromStdString(field(signedUrl, "signedURL")), {}, {}, false);
    // The same rules are checked on the authenticated download and on the header-less signed link,
    // so neither route differs in how it serves the body.
    for (const Reply &reply : {direct, viaLink}) {
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.header("x-content-type-options"), QByteArray("nosniff"));
        QCOMPARE(reply.header("content-disposition").startsWith("attachment"), attachment);
    }
}

// 604800 seconds is exactly seven days (7 × 24 × 3600) and is the longest lifetime accepted;
// 604801 is one second over. The last value is 807 below the largest signed 64-bit integer.
void TstServerStorage::signedUrlLifetime_data() {
    QTest::addColumn<QByteArray>("expiresIn");
    QTest::addColumn<int>("status");

    QTest::addRow("a minute") << QByteArray("60") << 200;
    QTest::addRow("a week") << QByteArray("604800") << 200;
    QTest::addRow("a week and a second") << QByteArray("604801") << 400;
    QTest::addRow("beyond 64 bits") << QByteArray("1e300") << 400;
    QTest::addRow("just below the overflow") << QByteArray("9223372036854775000") << 400;
}

void TstServerStorage::signedUrlLifetime() {
    QFETCH(QByteArray, expiresIn);
    QFETCH(int, status);
    const QString key = freshKey(m_owner);
    QCOMPARE(m_client->send("POST", objectPath(key), uploadHeaders(m_owner.accessToken), "x").status, 200);
    // expiresIn is spliced into the JSON body as a raw number, so values like 1e300 reach the
    // server unchanged.
    const Reply reply =
        m_client->send("POST", "/storage/v1/object/sign/bookmark-files/" + key.toUtf8(),
                       m_client->auth(m_owner.accessToken), R"({"expiresIn":)" + expiresIn + "}");
    QCOMPARE(reply.status, status);
    // Only accepted lifetimes give a URL to follow; it must serve the stored "x" without any
    // headers.
    if (status == 200)
        QCOMPARE(m_client
                     ->send("GET", "/storage/v1" + QByteArray::fromStdString(field(reply, "signedURL")), {},
                            {}, false)
                     .body,
                 QByteArray("x"));
}

// Each row gives a Content-Type, a multipart body and the HTTP status the upload must get.
void TstServerStorage::multipartUploads_data() {
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");

    // What the hosted service's JavaScript client sends: a cacheControl field, then the file
    // (whose bytes may look like parts of the envelope).
    const QByteArray file("\x89PNG\r\n--not-a-boundary\r\n\0\xff", 22);
    // Each delimiter line is "--" followed by the boundary, so boundary "----b7" gives "------b7"
    // lines, and the closing delimiter adds a trailing "--".
    const QByteArray form =
        "------b7\r\nContent-Disposition: form-data; name=\"cacheControl\"\r\n\r\n3600\r\n"
        "------b7\r\nContent-Disposition: form-data; name=\"\"; filename=\"blob\"\r\n"
        "Content-Type: image/png\r\n\r\n" +
        file + "\r\n------b7--\r\n";
    QTest::addRow("file and cacheControl")
        << QByteArray("multipart/form-data; boundary=----b7") << form << 200;
    QTest::addRow("quoted boundary") << QByteArray("multipart/form-data; boundary=\"----b7\"") << form << 200;
    // Dropping the last 12 bytes removes exactly "------b7--\r\n", the closing delimiter with its
    // line break.
    QTest::addRow("no closing delimiter")
        << QByteArray("multipart/form-data; boundary=----b7") << form.left(form.size() - 12) << 400;
    QTest::addRow("no boundary") << QByteArray("multipart/form-data") << form << 400;
    // The header names a boundary that never appears in the body, so no part can be found.
    QTest::addRow("another boundary") << QByteArray("multipart/form-data; boundary=other") << form << 400;
    QTest::addRow("no file part") << QByteArray("multipart/form-data; boundary=----b7")
                                  << QByteArray("------b7\r\nContent-Disposition: form-data; "
                                                "name=\"cacheControl\"\r\n\r\n3600\r\n------b7--\r\n")
                                  << 400;
    // A part that has no headers cannot name itself as the file, so the upload fails.
    QTest::addRow("part without headers") << QByteArray("multipart/form-data; boundary=----b7")
                                          << QByteArray("------b7\r\n\r\nxyz\r\n------b7--\r\n") << 400;
}

void TstServerStorage::multipartUploads() {
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    const QString key = freshKey(m_owner);
    // Only Authorization and the multipart Content-Type are sent; the stored media type and
    // cache-control must come from inside the form.
    const Reply uploaded = m_client->send(
        "POST", objectPath(key),
        {{"Authorization", "Bearer " + m_owner.accessToken}, {"Content-Type", contentType}}, body);
    QCOMPARE(uploaded.status, status);
    const Reply downloaded =
        m_client->send("GET", objectPath(key), {{"Authorization", "Bearer " + m_owner.accessToken}});
    // A refused upload must leave nothing behind, so the GET for the same key gets "404".
    if (status != 200) {
        QCOMPARE(field(uploaded, "statusCode"), std::string("400"));
        QCOMPARE(field(downloaded, "statusCode"), std::string("404"));
        return;
    }
    // The stored bytes equal the file part alone, with the envelope and the cacheControl field
    // stripped.
    QCOMPARE(downloaded.body, QByteArray("\x89PNG\r\n--not-a-boundary\r\n\0\xff", 22));
    QCOMPARE(downloaded.header("content-type"), QByteArray("image/png"));
    // The cacheControl field value 3600 is turned into the max-age response header.
    QCOMPARE(downloaded.header("cache-control"), QByteArray("max-age=3600"));
}

void TstServerStorage::signedUrlOfAKeyWithReservedCharacters() {
    // Runs on a separate server instance with its own client and user, apart from the shared
    // m_client.
    ExtraServer server({});
    BackendClient client(server.env());
    const TestUser user = signUp(client, u"reserved-key"_s);
    // The name holds ?, &, = and spaces, each of which would otherwise cut the path short or be
    // read as part of the query.
    const QString name = u"what? a&b=c +d.txt"_s;
    const QByteArray escapedKey = user.id.toUtf8() + '/' + q(name);
    const Reply uploaded = client.send("POST", "/storage/v1/object/bookmark-files/" + escapedKey,
                                       uploadHeaders(user.accessToken), "hello");
    QCOMPARE(uploaded.status, 200);
    // The returned Key holds the name unescaped, while the signed URL below must carry the escaped
    // form that q produced.
    QCOMPARE(field(uploaded, "Key"), (u"bookmark-files/"_s + user.id + u'/' + name).toStdString());
    const Reply signedUrl = client.send("POST", "/storage/v1/object/sign/bookmark-files/" + escapedKey,
                                        client.auth(user.accessToken), R"({"expiresIn":60})");
    QCOMPARE(signedUrl.status, 200);
    const QByteArray url = QByteArray::fromStdString(field(signedUrl, "signedURL"));
    // The key in the signed URL must match the escaped request path, so the token query starts
    // only after the whole key.
    QVERIFY2(url.startsWith("/object/sign/bookmark-files/" + escapedKey + "?token="), url.constData());
    const Reply plain = client.send("GET", "/storage/v1" + url, {}, {}, false);
    QCOMPARE(plain.status, 200);
    QCOMPARE(plain.body, QByteArray("hello"));
}

QTEST_GUILESS_MAIN(TstServerStorage)
#include "tst_server_storage.moc"
