#pragma once

// Where the client keeps secrets: the operating system's credential store in the application,
// something else where a test needs to take the store away.

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

namespace tavrin {

struct SecretRead {
    enum class Status {
        Found,
        NotFound,    // the store answered: no such entry
        Unavailable, // no store could be reached (or it refused); nothing is known
    };
    Status status = Status::Unavailable;
    QByteArray value;
};

class SecretStore {
public:
    virtual ~SecretStore() = default;

    // None of these throws; a store that cannot be reached reads as Unavailable and makes
    // writes and removals return false.
    virtual QCoro::Task<SecretRead> read(QString key) = 0;
    virtual QCoro::Task<bool> write(QString key, QByteArray value) = 0;
    // True also when there was nothing to remove.
    virtual QCoro::Task<bool> remove(QString key) = 0;
};

} // namespace tavrin
