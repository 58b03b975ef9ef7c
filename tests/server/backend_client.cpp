/*
 * Test helpers that reach a running backend from outside. BackendEnv::load reads URLs and keys
 * from the file named by TAVRIN_BACKEND_ENV, and BackendClient uses them to send blocking HTTP
 * requests, either through Qt's network manager or byte for byte over a socket. signUp builds on
 * send to make a fresh user. ExtraServer starts a second server from the fixture's server.ini with
 * settings replaced and learns its URL from its output. The free functions sign tokens, encode
 * query values, read outbox mail and measure process memory.
 */
#include "backend_client.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUuid>

namespace tavrin::test {

// Reads KEY=value lines, skipping lines without '=' and unknown keys; a repeated key keeps its
// last value. Values are trimmed, dropping a trailing '\r', but keys are not, so "KEY =" would not
// match. A missing or unreadable file aborts the run.
BackendEnv BackendEnv::load() {
    BackendEnv env;
    const QString path = qEnvironmentVariable("TAVRIN_BACKEND_ENV");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read TAVRIN_BACKEND_ENV (%s)", qPrintable(path));
    for (const QByteArray &line : file.readAll().split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray key = line.left(eq);
        const QByteArray value = line.mid(eq + 1).trimmed();
        if (key == "TAVRIN_BACKEND_URL")
            env.url = QString::fromUtf8(value);
        else if (key == "TAVRIN_ANON_KEY")
            env.anonKey = value;
        else if (key == "TAVRIN_SERVICE_KEY")
            env.serviceKey = value;
        else if (key == "TAVRIN_JWT_SECRET")
            env.jwtSecret = value;
        else if (key == "TAVRIN_OUTBOX")
            env.outbox = QString::fromUtf8(value);
        else if (key == "TAVRIN_PG_HOST")
            env.pgHost = value;
        else if (key == "TAVRIN_PG_PORT")
            env.pgPort = value;
        else if (key == "TAVRIN_AI_URL")
            env.aiUrl = QString::fromUtf8(value);
        else if (key == "TAVRIN_AI_TOKEN")
            env.aiToken = value;
        else if (key == "TAVRIN_CONVERTER_URL")
            env.converterUrl = QString::fromUtf8(value);
        else if (key == "TAVRIN_CONVERTER_TOKEN")
            env.converterToken = value;
    }
    return env;
}

// An empty or non-JSON body gives a discarded value rather than an exception.
Json Reply::json() const {
    return Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
}

BackendClient::BackendClient(BackendEnv env)
    : m_env(std::move(env)) {
    // Redirects are not followed, so a test sees the 3xx reply and its Location header itself.
    m_nam.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

Headers BackendClient::auth(const QByteArray &token) const {
    // An empty token means the anon key. The apikey header is added by send or sendRaw, not here.
    return {{"Authorization", "Bearer " + (token.isEmpty() ? m_env.anonKey : token)},
            {"Content-Type", "application/json"}};
}

Reply BackendClient::send(const QByteArray &verb, const QByteArray &pathAndQuery, const Headers &headers,
                          const QByteArray &body, bool withApiKey) {
    // fromEncoded in StrictMode keeps the caller's percent-encoding as written.
    QNetworkRequest request(QUrl::fromEncoded(m_env.url.toUtf8() + pathAndQuery, QUrl::StrictMode));
    if (withApiKey)
        request.setRawHeader("apikey", m_env.anonKey);
    // Caller headers are set after apikey, so one passed with that name replaces it.
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    QNetworkReply *reply = m_nam.sendCustomRequest(request, verb, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Whichever comes first ends the wait: the reply finishing, or 30 seconds. After a time-out
    // the status attribute is empty and reads as 0.
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    Reply out;
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.body = reply->readAll();
    for (const auto &[name, value] : reply->rawHeaderPairs())
        out.headers.insert(name.toLower(), value);
    reply->deleteLater();
    return out;
}

Reply BackendClient::sendRaw(const QByteArray &verb, const QByteArray &pathAndQuery, const Headers &headers,
                             const QByteArray &body) {
    const QUrl base(m_env.url);
    QTcpSocket socket;
    socket.connectToHost(base.host(), quint16(base.port()));
    // A connection not made within 10 seconds gives an empty Reply with status 0.
    if (!socket.waitForConnected(10000))
        return {};
    // "Connection: close" makes the server end the stream after one response, which is what the
    // read loop below waits for.
    QByteArray request = verb + ' ' + pathAndQuery + " HTTP/1.1\r\nHost: " + base.host().toUtf8() +
                         "\r\nConnection: close\r\napikey: " + m_env.anonKey + "\r\n";
    for (const auto &[name, value] : headers)
        request += name + ": " + value + "\r\n";
    // Content-Length is always sent, 0 for an empty body.
    request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    socket.write(request);
    QByteArray response;
    // Reads until the server closes or 10 seconds pass with no new data. The readAll after the
    // loop picks up bytes that arrived together with the close.
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(10000))
        response += socket.readAll();
    response += socket.readAll();
    Reply out;
    const qsizetype split = response.indexOf("\r\n\r\n");
    const QList<QByteArray> lines = response.left(split).split('\n');
    // From a status line such as "HTTP/1.1 404 Not Found", the second space-separated word gives
    // 404.
    out.status = lines.value(0).split(' ').value(1).toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // After splitting on "\n", each line still ends in "\r"; the trims remove it.
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            out.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    // The body is the bytes after the first blank line, as sent, with no chunked or compressed
    // content decoded. With no blank line, the body is empty.
    out.body = split < 0 ? QByteArray() : response.mid(split + 4);
    return out;
}

QString uniqueEmail(const QString &label) {
    // Id128 gives the UUID's 32 hex digits with no braces or dashes. The first 12 keep addresses
    // apart between runs, while the label shows which test made the user.
    return label + QLatin1Char('.') + QUuid::createUuid().toString(QUuid::Id128).left(12) +
           QStringLiteral("@example.test");
}

TestUser signUp(BackendClient &client, const QString &label) {
    TestUser user;
    user.email = uniqueEmail(label);
    user.password = QStringLiteral("correct horse 1");
    const Json body = {{"email", user.email.toStdString()},
                       {"password", user.password.toStdString()},
                       {"data", Json{{"display_name", label.toStdString()}}}};
    // Signed up with the anon key as bearer; the label also becomes the display name.
    const Reply reply =
        client.send("POST", "/auth/v1/signup", client.auth(), QByteArray::fromStdString(body.dump()));
    const Json session = reply.json();
    // Any failure to get a session aborts the run, so callers can use the returned user without
    // checking it.
    if (reply.status != 200 || !session.contains("access_token"))
        qFatal("sign-up failed: %d %s", reply.status, reply.body.constData());
    user.id = QString::fromStdString(session["user"]["id"].get<std::string>());
    user.accessToken = QByteArray::fromStdString(session["access_token"].get<std::string>());
    user.refreshToken = QString::fromStdString(session["refresh_token"].get<std::string>());
    return user;
}

ExtraServer::ExtraServer(const QHash<QString, QString> &overrides)
    : m_env(BackendEnv::load()) {
    // The fixture's files sit beside the env file.
    const QString fixtureDir = QFileInfo(qEnvironmentVariable("TAVRIN_BACKEND_ENV")).absolutePath();
    QFile base(fixtureDir + QStringLiteral("/server.ini"));
    if (!base.open(QIODevice::ReadOnly))
        qFatal("cannot read the fixture's server.ini");
    QStringList lines;
    for (const QString &line : QString::fromUtf8(base.readAll()).split(QLatin1Char('\n'))) {
        const QString key = line.section(QLatin1Char('='), 0, 0).trimmed();
        // The key is the text before the first '=', trimmed, so "port = 8080" is caught. The base
        // port and every overridden key are left out, so each appears once, from the lines added
        // below.
        if (key == QLatin1String("port") || overrides.contains(key))
            continue;
        lines << line;
    }
    // With port 0, the server's real address has to be read from its output below.
    lines << QStringLiteral("port = 0");
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
        lines << it.key() + QStringLiteral(" = ") + it.value();
    // A fresh file name per instance, so several extra servers can run at once.
    m_configPath = fixtureDir + QStringLiteral("/extra-") + QUuid::createUuid().toString(QUuid::Id128) +
                   QStringLiteral(".ini");
    QFile config(m_configPath);
    if (!config.open(QIODevice::WriteOnly) || config.write(lines.join(QLatin1Char('\n')).toUtf8()) < 0)
        qFatal("cannot write %s", qPrintable(m_configPath));
    config.close();
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    m_process->start(qEnvironmentVariable("TAVRIN_SERVER_BIN"), {QStringLiteral("--config"), m_configPath});
    if (!m_process->waitForStarted(10000))
        qFatal("cannot start the extra server");
    QByteArray output;
    while (!output.contains('\n') && m_process->waitForReadyRead(15000))
        output += m_process->readAllStandardOutput();
    const qsizetype at = output.indexOf("http://");
    if (at < 0)
        qFatal("extra server did not start: %s %s", output.constData(),
               m_process->readAllStandardError().constData());
    // The rest of the env (keys, outbox) stays the fixture's, so the same client setup works
    // against this server.
    m_env.url = QString::fromUtf8(output.mid(at).trimmed());
}

qint64 ExtraServer::pid() const {
    // Qt returns 0 when the process is not running.
    return m_process->processId();
}

std::unique_ptr<QTcpSocket> connectTo(const BackendEnv &env) {
    const QUrl base(env.url);
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(base.host(), quint16(base.port()));
    // The result of the wait is not checked here; callers look at the socket's state.
    socket->waitForConnected(10000);
    return socket;
}

qint64 residentBytes(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // A line reads like "VmRSS:   10240 kB". The number after the 6-character label is in kB, so
    // 10240 becomes 10485760 bytes. Where /proc does not exist, the result is -1.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLongLong() * 1024;
    return -1;
}

ExtraServer::~ExtraServer() {
    // Asks the process to stop, waits up to 5 seconds, then removes its config file.
    m_process->terminate();
    m_process->waitForFinished(5000);
    QFile::remove(m_configPath);
}

QByteArray q(const QString &value) {
    // With no include or exclude list, only letters, digits and "-._~" stay unencoded.
    return QUrl::toPercentEncoding(value);
}

QByteArray runawayFilter() {
    QString tree = QStringLiteral("(");
    // Thirty alternatives joined by commas; the index suffix makes each regular expression a
    // different text.
    for (int i = 0; i < 30; ++i)
        tree += (i ? QStringLiteral(",") : QString()) +
                QStringLiteral("title.match.\"((a{1,40}){1,40}){1,40}b%1\"").arg(i);
    return "or=" + q(tree + QStringLiteral(")"));
}

QByteArray makeJwt(const Json &claims, const QByteArray &secret) {
    const auto encode = [](const QByteArray &data) {
        // JWT parts use base64url without "=" padding.
        return data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    // ordered_json keeps the claims in the order given when dumped.
    const QByteArray input =
        encode(R"({"alg":"HS256","typ":"JWT"})") + '.' + encode(QByteArray::fromStdString(claims.dump()));
    // The HMAC-SHA256 signature covers "header.payload" exactly as encoded.
    return input + '.' + encode(QMessageAuthenticationCode::hash(input, secret, QCryptographicHash::Sha256));
}

QString latestMailTo(const QString &outbox, const QString &address) {
    const QDir dir(outbox);
    // Sorted by name, last first, so "newest" means the file name that sorts last.
    const QStringList files =
        dir.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name | QDir::Reversed);
    for (const QString &name : files) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        // The address must match exactly inside "To: <...>"; unreadable files are skipped.
        if (text.contains(QStringLiteral("To: <") + address + QLatin1Char('>')))
            return text;
    }
    return {};
}

} // namespace tavrin::test
