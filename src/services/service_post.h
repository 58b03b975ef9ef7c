#pragma once

// One POST to an operator service (converter, speech-to-text) with its credential headers: a
// network access of its own, no redirect followed (it would carry the credentials along), bounded
// in time and size. None comes back when no status arrived (no connection, the deadline): the
// caller turns that into its own message, since the transport's text may name the address.

#include "platform/http/http_deadline.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QUrl>
#include <optional>
#include <utility>

namespace tavrin {

struct ServicePost {
    QUrl url;
    QByteArray contentType;
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;
};

QCoro::Task<std::optional<HttpResponse>> postToService(ServicePost post, HttpLimits limits);

} // namespace tavrin
