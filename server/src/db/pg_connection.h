#pragma once

#include <QByteArray>
#include <QString>
#include <exception>
#include <functional>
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
    };
    std::vector<PgRows> execPipeline(const std::vector<Step> &steps);
    // Runs "ROLLBACK" when a transaction is open, swallowing errors; used after failures.
    void rollbackQuietly();
    // A function that asks the server to stop the statement running on this connection;
    // safe to call from another thread while this one waits for the statement. Empty when
    // not connected.
    std::function<void()> interrupter();

private:
    QByteArray m_conninfo;
    pg_conn *m_conn = nullptr;
};

} // namespace tavrin::server
