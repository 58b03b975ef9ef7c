#include "data/retry/network_retry.h"

#include "platform/backend/backend_errors.h"

#include <QCoro/QCoroTimer>
#include <QTimer>
#include <array>
#include <string_view>

namespace tavrin {

namespace {

// Case-sensitive, as the words come from transport texts (ours and the platform's), not from
// whatever a server writes into an error body.
constexpr std::array<std::string_view, 4> retryMarkers{
    "SocketException",
    "ClientException",
    "Connection closed",
    "Failed host lookup",
};

} // namespace

bool isNetworkFailure(const std::exception &error) {
    if (const auto *network = dynamic_cast<const NetworkException *>(&error)) {
        return network->kind() != NetworkException::Kind::Tls;
    }
    const char *const what = error.what();
    const std::string_view text = what != nullptr ? std::string_view(what) : std::string_view();
    for (const std::string_view marker : retryMarkers) {
        if (text.find(marker) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

QCoro::Task<> sleepPrecisely(std::chrono::milliseconds duration) {
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    timer.start(duration);
    co_await timer;
}

} // namespace tavrin
