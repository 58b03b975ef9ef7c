#pragma once

// Keeps credentials out of texts that may be shown or logged: error messages built from server
// answers, Qt's transport error strings (which can quote a whole URL) and debug lines.

#include <QString>
#include <QStringList>
#include <string>

namespace tavrin {

// Replaces every JSON Web Token, every `token=`/`apikey=` query value and every text of
// `secrets` (non-empty entries only) by "<redacted>".
QString redactSecrets(QString text, const QStringList &secrets = {});
std::string redactSecrets(const std::string &text, const QStringList &secrets = {});

} // namespace tavrin
