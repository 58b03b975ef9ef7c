#pragma once

// The failures the backend client and the other HTTP code of the application throw.
// Repositories wrap them into their own texts; describeError() recognises the kinds.

#include <optional>
#include <stdexcept>
#include <string>

namespace tavrin {

// A transport failure: no usable answer came back. The text form carries the marker words
// ("Failed host lookup", "Connection refused", ...) so that a failure wrapped into another
// error's message is still recognised as a network failure.
class NetworkException : public std::runtime_error {
public:
    enum class Kind {
        HostLookup,        // the name did not resolve
        ConnectionRefused, // nobody listens on the port
        ConnectionClosed,  // the peer closed the connection before a whole answer
        ConnectionReset,   // the peer reset the connection
        Unreachable,       // no route to the network
        Timeout,           // the total deadline ran out
        Tls,               // the TLS handshake failed
        Socket,            // any other socket-level failure
    };

    NetworkException(Kind kind, const std::string &detail)
        : std::runtime_error(textFor(kind, detail))
        , m_kind(kind) {}

    Kind kind() const noexcept { return m_kind; }

    static std::string textFor(Kind kind, const std::string &detail) {
        const std::string tail = detail.empty() ? std::string() : ": " + detail;
        switch (kind) {
        case Kind::HostLookup:
            return "SocketException: Failed host lookup" + tail;
        case Kind::ConnectionRefused:
            return "SocketException: Connection refused" + tail;
        case Kind::ConnectionClosed:
            return "SocketException: Connection closed before full answer" + tail;
        case Kind::ConnectionReset:
            return "SocketException: Connection reset by peer" + tail;
        case Kind::Unreachable:
            return "SocketException: Network is unreachable" + tail;
        case Kind::Timeout:
            return "TimeoutException: no complete answer in time" + tail;
        case Kind::Tls:
            return "HandshakeException: TLS handshake failed" + tail;
        case Kind::Socket:
            break;
        }
        return "SocketException" + tail;
    }

private:
    Kind m_kind;
};

// An error answer of the REST interface (PostgREST error body).
class BackendException : public std::runtime_error {
public:
    BackendException(std::string message, int status, std::string code = {}, std::string details = {},
                     std::string hint = {})
        : std::runtime_error(message)
        , m_message(std::move(message))
        , m_status(status)
        , m_code(std::move(code))
        , m_details(std::move(details))
        , m_hint(std::move(hint)) {}

    const std::string &message() const noexcept { return m_message; }
    int status() const noexcept { return m_status; }
    const std::string &code() const noexcept { return m_code; }
    const std::string &details() const noexcept { return m_details; }
    const std::string &hint() const noexcept { return m_hint; }

private:
    std::string m_message;
    int m_status;
    std::string m_code;
    std::string m_details;
    std::string m_hint;
};

// An error answer of the storage service. The service sends most client errors as HTTP 400 and
// carries the meaningful status as a text in the body ("statusCode":"409"); status() is that one
// when it is a number, else the HTTP status. `error` is the body's error name ("Duplicate").
class StorageException : public BackendException {
public:
    StorageException(std::string message, int status, int httpStatus, std::string error,
                     std::string code = {})
        : BackendException(std::move(message), status, std::move(code))
        , m_httpStatus(httpStatus)
        , m_error(std::move(error)) {}

    int httpStatus() const noexcept { return m_httpStatus; }
    const std::string &error() const noexcept { return m_error; }
    // The object exists already and overwriting was not asked for.
    bool isDuplicate() const noexcept { return status() == 409 || m_error == "Duplicate"; }

private:
    int m_httpStatus;
    std::string m_error;
};

// An error of the auth service. `code` is the service's error_code (for example
// "invalid_credentials"); it is empty when the answer carried none. Also thrown by the auth
// service of the application with a wrapped message ("Sign in failed: ...") and no code.
class AuthException : public std::runtime_error {
public:
    AuthException(std::string message, std::optional<int> status = std::nullopt,
                  std::optional<std::string> code = std::nullopt)
        : std::runtime_error(message)
        , m_message(std::move(message))
        , m_status(status)
        , m_code(std::move(code)) {}

    const std::string &message() const noexcept { return m_message; }
    std::optional<int> status() const noexcept { return m_status; }
    const std::optional<std::string> &code() const noexcept { return m_code; }

private:
    std::string m_message;
    std::optional<int> m_status;
    std::optional<std::string> m_code;
};

} // namespace tavrin
