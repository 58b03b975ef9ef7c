/*
 * Builds a multipart/alternative mail with a plain-text part and an HTML part, and writes it as a
 * uniquely named .eml file into an outbox folder. The write goes through QSaveFile, so the file
 * appears only once complete. Header values pass through encodedWord or headerSafe before they are
 * written.
 */
#include "mail/outbox.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QUuid>

namespace tavrin::server {

namespace {

// RFC 2047 encoded word: header text can carry neither line breaks nor raw UTF-8 this way.
QByteArray encodedWord(const QString &text) {
    // For example, "Hi" becomes "=?UTF-8?B?SGk=?=".
    return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
}

// Dropping CR and LF keeps a value on its own header line, so it cannot add headers of its own.
QByteArray headerSafe(const QString &text) {
    QByteArray bytes = text.toUtf8();
    bytes.replace('\r', "").replace('\n', "");
    return bytes;
}

} // namespace

QString htmlEscape(const QString &text) {
    QString out = text.toHtmlEscaped();
    // toHtmlEscaped leaves single quotes alone; this covers attribute values quoted with them.
    out.replace(QLatin1Char('\''), QStringLiteral("&#39;"));
    return out;
}

QString writeMail(const QString &outboxDir, const Mail &mail) {
    if (!QDir().mkpath(outboxDir))
        return {};
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Names start with the creation time in milliseconds and end with a fresh UUID, so two mails
    // never share a name. An empty kind becomes "mail".
    const QString name = QStringLiteral("%1-%2-%3.eml")
                             .arg(QDateTime::currentMSecsSinceEpoch())
                             .arg(mail.kind.isEmpty() ? QStringLiteral("mail") : mail.kind, id);
    // The boundary carries the same UUID as the Message-ID.
    const QByteArray boundary = "tavrin-" + id.toLatin1();
    QByteArray data;
    data += "From: Tavrin <no-reply@localhost>\r\n";
    data += "To: <" + headerSafe(mail.to) + ">\r\n";
    data += "Subject: " + encodedWord(mail.subject) + "\r\n";
    data += "Date: " + QDateTime::currentDateTimeUtc().toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    data += "Message-ID: <" + id.toLatin1() + "@localhost>\r\n";
    data += "X-Tavrin-Mail-Kind: " + headerSafe(mail.kind) + "\r\n";
    data += "MIME-Version: 1.0\r\n";
    data += "Content-Type: multipart/alternative; boundary=\"" + boundary + "\"\r\n\r\n";
    data += "--" + boundary +
            "\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n";
    data += mail.text.toUtf8() + "\r\n";
    data += "--" + boundary +
            "\r\nContent-Type: text/html; charset=UTF-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n";
    data += mail.html.toUtf8() + "\r\n";
    // A boundary followed by "--" ends the multipart body.
    data += "--" + boundary + "--\r\n";

    const QString path = QDir(outboxDir).filePath(name);
    QSaveFile file(path);
    // On any failure the QSaveFile is never committed, so no partial file is left under path.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        return {};
    return path;
}

} // namespace tavrin::server
