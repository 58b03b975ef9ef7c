#pragma once

#include "db/pg_connection.h"
#include "db/query_canceller.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace tavrin::server {

template <typename R> struct DbResult {
    std::optional<R> value;
    std::optional<PgError> error;
};

// A few connections, each used by one worker thread at a time. A job is a whole unit of
// database work (usually one transaction) that runs on a worker; the caller awaits its
// result, so the event loop never waits on the database.
class PgPool {
public:
    // keptStatements: how many reusable statements each connection keeps prepared (0: none).
    PgPool(QByteArray conninfo, int size, size_t keptStatements = 0);
    ~PgPool();
    PgPool(const PgPool &) = delete;
    PgPool &operator=(const PgPool &) = delete;

    template <typename R> QCoro::Task<DbResult<R>> run(std::function<R(PgConnection &)> job) {
        QFuture<DbResult<R>> future = QtConcurrent::run(
            &m_threads, [this, job = std::move(job)]() { return execute<R>(job, nullptr); });
        DbResult<R> result = co_await future;
        co_return result;
    }

    // The same for a request whose client may go away: cancelling stops the statement that
    // runs for it (or keeps the job from starting), and the job fails with 57014.
    template <typename R>
    QCoro::Task<DbResult<R>> run(std::function<R(PgConnection &)> job, CancelHandle cancel) {
        QFuture<DbResult<R>> future = QtConcurrent::run(
            &m_threads, [this, job = std::move(job), cancel]() { return execute<R>(job, cancel.get()); });
        DbResult<R> result = co_await future;
        co_return result;
    }

private:
    template <typename R>
    DbResult<R> execute(const std::function<R(PgConnection &)> &job, QueryCanceller *cancel) {
        DbResult<R> result;
        if (cancel && cancel->cancelled()) {
            result.error = PgError("57014", "canceling statement due to user request");
            return result;
        }
        PgConnection &connection = acquire();
        try {
            if (cancel && !cancel->setInterrupt(connection.interrupter()))
                throw PgError("57014", "canceling statement due to user request");
            result.value = job(connection);
        } catch (const PgError &e) {
            result.error = e;
        } catch (const std::exception &e) {
            result.error = PgError("XX000", QByteArray("internal error: ") + e.what());
        } catch (...) {
            result.error = PgError("XX000", "internal error");
        }
        if (cancel)
            cancel->setInterrupt({});
        connection.rollbackQuietly();
        release(connection);
        return result;
    }

    PgConnection &acquire();
    void release(PgConnection &connection);

    QThreadPool m_threads;
    std::mutex m_mutex;
    std::condition_variable m_available;
    std::vector<std::unique_ptr<PgConnection>> m_all;
    std::vector<PgConnection *> m_idle;
};

} // namespace tavrin::server
