#include "app/links/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

namespace tavrin {

namespace {

// The answer that tells a later start its link was taken.
constexpr char takenReply = '+';
// How long a later start may take to send its link.
constexpr int messageDeadlineMs = 3000;

} // namespace

QString SingleInstance::nameFor(const QString &preferencesFile) {
    // The home folder keeps users apart (local sockets of all users share one folder), the
    // preference file keeps apart runs that keep their own preferences.
    const QString file =
        preferencesFile.isEmpty() ? QString() : QFileInfo(preferencesFile).absoluteFilePath();
    const QByteArray key = (QDir::homePath() + u'\n' + file).toUtf8();
    return QStringLiteral("tavrin-") +
           QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24));
}

bool SingleInstance::handOver(const QString &name, const QString &link, std::chrono::milliseconds wait) {
    QLocalSocket socket;
    socket.connectToServer(name);
    const int waitMs = static_cast<int>(wait.count());
    if (!socket.waitForConnected(waitMs)) {
        return false;
    }
    socket.write(link.toUtf8().left(maxMessageBytes - 1) + '\n');
    if (!socket.waitForBytesWritten(waitMs)) {
        return false;
    }
    while (socket.bytesAvailable() == 0) {
        if (!socket.waitForReadyRead(waitMs)) {
            return false;
        }
    }
    char reply = 0;
    return socket.getChar(&reply) && reply == takenReply;
}

SingleInstance::SingleInstance(QString name, QObject *parent)
    : QObject(parent)
    , m_name(std::move(name))
    , m_server(new QLocalServer(this)) {
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::listen() {
    if (m_server->listen(m_name)) {
        return true;
    }
    // Nobody answered on the name (the caller asked first): the socket is left from a run that
    // ended without removing it.
    QLocalServer::removeServer(m_name);
    return m_server->listen(m_name);
}

void SingleInstance::accept() {
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        // A start that never finishes its message is not waited for.
        QTimer::singleShot(messageDeadlineMs, socket, [socket] { socket->abort(); });
    }
}

void SingleInstance::read(QLocalSocket *socket) {
    if (socket->property("taken").toBool()) {
        return;
    }
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() >= maxMessageBytes) {
            socket->abort();
        }
        return;
    }
    const QByteArray line = socket->readLine(maxMessageBytes).trimmed();
    socket->setProperty("taken", true);
    socket->putChar(takenReply);
    socket->flush();
    emit received(QString::fromUtf8(line));
}

} // namespace tavrin
