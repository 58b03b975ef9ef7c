#pragma once

#include <QString>

namespace tavrin::server {

struct Mail {
    QString to;      // a validated address
    QString subject; // plain text
    QString kind;    // signup, recovery, email_change, invite
    QString text;    // plain text body
    QString html;    // HTML body; every user-supplied part already escaped
};

// Writes a mail as one .eml file into the outbox folder (atomically: a reader never sees
// half a file). Safe to call from any thread. Returns the file path, or empty on failure.
QString writeMail(const QString &outboxDir, const Mail &mail);

// Escapes text for HTML content and attribute values.
QString htmlEscape(const QString &text);

} // namespace tavrin::server
