#include "describe_error.h"

#include "platform/backend/backend_errors.h"

#include <array>
#include <string_view>

namespace tavrin {

namespace {

// Markers of a network failure in an error's text. A repository wraps the transport failure into
// its own message ("Failed to fetch collections: ..."), so the kind is lost but the words remain.
// The test is case-sensitive: the words come from our own transport texts, and a lower-case
// "connection refused" in a server's answer is not a transport failure.
constexpr std::array<std::string_view, 8> networkMarkers{
    "SocketException",  "Failed host lookup",     "Connection closed",  "Connection refused",
    "Connection reset", "Network is unreachable", "HandshakeException", "TimeoutException",
};

struct AuthSentence {
    std::string_view code;
    const char *sentence; // UTF-8
};

// Tested in this order; the first equal code wins.
constexpr std::array<AuthSentence, 10> authSentences{{
    {"invalid_credentials", "Неверная почта или пароль."},
    {"email_not_confirmed", "Почта не подтверждена. Откройте ссылку из письма и войдите снова."},
    {"user_already_exists", "Аккаунт с такой почтой уже существует. Войдите или восстановите пароль."},
    {"email_exists", "Аккаунт с такой почтой уже существует. Войдите или восстановите пароль."},
    {"weak_password", "Пароль слишком простой. Минимум 6 символов."},
    {"user_not_found", "Аккаунт с такой почтой не найден."},
    {"same_password", "Новый пароль совпадает со старым."},
    {"over_email_send_rate_limit", "Слишком много попыток. Подождите минуту и попробуйте снова."},
    {"over_request_rate_limit", "Слишком много попыток. Подождите минуту и попробуйте снова."},
    {"validation_failed", "Проверьте правильность почты и пароля."},
}};

bool hasNetworkMarker(std::string_view text) {
    for (const std::string_view marker : networkMarkers) {
        if (text.find(marker) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

} // namespace

QString noConnectionMessage() {
    return QStringLiteral("Нет подключения к интернету. Проверьте сеть и попробуйте снова.");
}

QString refusedWriteMessage() {
    return QStringLiteral("Нет прав на это изменение: оно не сохранено.");
}

QString refusedCardsMessage(int refused, int named) {
    if (refused >= named) {
        return named == 1 ? refusedWriteMessage()
                          : QStringLiteral("Нет прав на изменение этих карточек: ничего не изменено.");
    }
    return QStringLiteral("Не изменено карточек: %1 из %2 — нет прав на изменение.").arg(refused).arg(named);
}

QString describeError(const std::exception *error, const QString &fallback) {
    if (error == nullptr) {
        return fallback;
    }
    // Every kind of transport failure (socket, time-out, TLS) reads the same.
    if (dynamic_cast<const NetworkException *>(error) != nullptr) {
        return noConnectionMessage();
    }
    const char *const what = error->what();
    const std::string_view text = what != nullptr ? std::string_view(what) : std::string_view();
    // Before the code table: a sign-in that failed on the network is wrapped into an auth error.
    if (hasNetworkMarker(text)) {
        return noConnectionMessage();
    }
    // The marker is ours (the repositories' refusal texts), never a server's words.
    if (text.find("refused by the row rules") != std::string_view::npos) {
        return refusedWriteMessage();
    }
    if (const auto *auth = dynamic_cast<const AuthException *>(error); auth != nullptr && auth->code()) {
        for (const AuthSentence &entry : authSentences) {
            if (*auth->code() == entry.code) {
                return QString::fromUtf8(entry.sentence);
            }
        }
    }
    return fallback;
}

QString describeError(const std::exception &error, const QString &fallback) {
    return describeError(&error, fallback);
}

QString describeError(const std::exception_ptr &error, const QString &fallback) {
    if (!error) {
        return fallback;
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return describeError(&e, fallback);
    } catch (...) {
        return fallback;
    }
}

} // namespace tavrin
