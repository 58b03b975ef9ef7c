#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QPromise>
#include <deque>
#include <memory>

namespace tavrin::server {

// Lets each caller have at most `share` jobs on the database at once; the rest of a caller's
// requests wait their turn in order, so that one caller's slow work cannot take every pool
// connection from the others. Event-loop thread only.
class UserShare {
public:
    explicit UserShare(int share);

    // A place of the caller named `key`, taken once enter() is awaited and given to the
    // caller's next waiting request when the turn goes (also when the request fails).
    class Turn {
    public:
        Turn(UserShare &owner, QByteArray key)
            : m_owner(owner)
            , m_key(std::move(key)) {}
        Turn(const Turn &) = delete;
        Turn &operator=(const Turn &) = delete;
        ~Turn();
        QCoro::Task<> enter();

    private:
        UserShare &m_owner;
        QByteArray m_key;
        bool m_entered = false;
    };

private:
    struct Caller {
        int running = 0;
        std::deque<std::shared_ptr<QPromise<void>>> waiting;
    };
    QCoro::Task<> enter(QByteArray key);
    void leave(const QByteArray &key);

    int m_share;
    QHash<QByteArray, Caller> m_callers;
};

} // namespace tavrin::server
