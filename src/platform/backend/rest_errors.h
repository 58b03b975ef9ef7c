#pragma once

// Turns an error answer of the REST interface into a BackendException: the PostgREST body
// {code, message, details, hint}, the gateway's {message, hint}, or any other text.

#include "platform/backend/backend_errors.h"

#include <QByteArray>
#include <QStringList>
#include <nlohmann/json.hpp>

namespace tavrin {

// `secrets` are redacted from every text taken over from the answer.
BackendException restErrorFromResponse(int status, const QByteArray &body, const QStringList &secrets = {});

// A JSON value as error text: strings as they are, null as empty, anything else as JSON.
std::string jsonText(const nlohmann::ordered_json &value);

} // namespace tavrin
