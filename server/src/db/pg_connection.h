#pragma once

#include <QByteArray>
#include <QString>
#include <exception>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <vector>

struct pg_conn;

namespace tavrin::server {

// A database error with the fields the REST layer passes on.
struct PgError : std::exception {
    QByteArray sqlstate;
    QByteArray message;
    QByteArray detail;
    QByteArray hint;

    PgError(QByteArray state, QByteArray msg, QByteArray det = {}, QByteArray h = {})
        : sqlstate(std::move(state))
        , message(std::move(msg))
        , detail(std::move(det))
        , hint(std::move(h)) {}
    const char *what() const noexcept override { return message.constData(); }
};

using PgValue = std::optional<QByteArray>;
using PgParams = std::vector<PgValue>;

// Text-format result of one statement.
struct PgRows {
    std::vector<QByteArray> columns;
    std::vector<std::vector<PgValue>> rows;
    qint64 affected = 0;

    bool empty() const { return rows.empty(); }
    const PgValue &at(size_t row, size_t column) const { return rows.at(row).at(column); }
    // The first column of the first row, or nullopt.
    PgValue scalar() const;
};

// One libpq connection, used by one thread at a time. Every statement is parameterised
// (values travel apart from the SQL text) and reported errors are thrown as PgError.
class PgConnection {
public:
    explicit PgConnection(QByteArray conninfo);
    ~PgConnection();
    PgConnection(const PgConnection &) = delete;
    PgConnection &operator=(const PgConnection &) = delete;

    // Connects when not connected (or after the connection broke).
    void ensureConnected();
    PgRows exec(const QByteArray &sql, const PgParams &params = {});
    // Statements sent together and answered together (one round trip instead of one each),
    // run in order as if one by one; the results in the same order. The first failing
    // statement is thrown as PgError once every answer is in; the ones after it did not run.
    struct Step {
        QByteArray sql;
        PgParams params;
        // May run as a named statement kept on this connection (see keepStatements); never
        // for transaction control, whose text is not a plannable statement.
        bool reusable = false;
    };
    std::vector<PgRows> execPipeline(const std::vector<Step> &steps);
    // Keeps up to `capacity` reusable statements prepared on this connection, keyed by their
    // text, so that a statement sent again is bound and run without being parsed and planned
    // anew (0, the default, prepares nothing). The values still travel apart from the text.
    // PostgreSQL replans a kept statement when the tables it reads change, or when it runs as
    // another role than it was planned for, so the access rules of the role that runs it
    // always apply. A new session starts with none kept.
    void keepStatements(size_t capacity);
    size_t keptStatements() const { return m_statements.size(); }
    // Forgets the kept statements (after the session lost them); they are prepared again.
    void forgetStatements();
    // Whether `error` says a kept statement could not be used as kept (gone from the session,
    // or its result changed shape); the same work succeeds once sent afresh.
    static bool isStaleStatement(const PgError &error);
    // Runs "ROLLBACK" when a transaction is open, swallowing errors; used after failures.
    void rollbackQuietly();
    // A function that asks the server to stop the statement running on this connection;
    // safe to call from another thread while this one waits for the statement. Empty when
    // not connected.
    std::function<void()> interrupter();

private:
    struct Kept {
        QByteArray sql;
        QByteArray name;
    };
    // The name `sql` is kept under, moved to the front of the use order; empty when not kept.
    QByteArray keptName(const QByteArray &sql);
    void dropLeastUsed(size_t room, const std::vector<QByteArray> &inUse);

    QByteArray m_conninfo;
    pg_conn *m_conn = nullptr;
    size_t m_capacity = 0;
    quint64 m_nextName = 0;
    bool m_discardAll = false;
    std::list<Kept> m_statements; // most recently used first
};

} // namespace tavrin::server
