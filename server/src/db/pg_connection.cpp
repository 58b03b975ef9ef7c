#include "db/pg_connection.h"

#include <libpq-fe.h>
#include <memory>

namespace tavrin::server {

PgValue PgRows::scalar() const {
    if (rows.empty() || rows.front().empty())
        return std::nullopt;
    return rows.front().front();
}

PgConnection::PgConnection(QByteArray conninfo)
    : m_conninfo(std::move(conninfo)) {}

PgConnection::~PgConnection() {
    if (m_conn)
        PQfinish(m_conn);
}

void PgConnection::ensureConnected() {
    if (m_conn && PQstatus(m_conn) == CONNECTION_OK)
        return;
    if (m_conn) {
        PQreset(m_conn);
        if (PQstatus(m_conn) == CONNECTION_OK)
            return;
        PQfinish(m_conn);
        m_conn = nullptr;
    }
    m_conn = PQconnectdb(m_conninfo.constData());
    if (PQstatus(m_conn) != CONNECTION_OK) {
        const QByteArray message = QByteArray(PQerrorMessage(m_conn)).trimmed();
        PQfinish(m_conn);
        m_conn = nullptr;
        throw PgError("08006", "Database connection error: " + message);
    }
}

PgRows PgConnection::exec(const QByteArray &sql, const PgParams &params) {
    // Text parameters end at the first NUL on the wire; such a value would arrive cut short.
    for (const auto &p : params)
        if (p && p->contains('\0'))
            throw PgError("22021", "invalid byte sequence for encoding \"UTF8\": 0x00");
    ensureConnected();
    std::vector<const char *> values;
    values.reserve(params.size());
    std::vector<int> lengths;
    lengths.reserve(params.size());
    for (const auto &p : params) {
        values.push_back(p ? p->constData() : nullptr);
        lengths.push_back(p ? int(p->size()) : 0);
    }
    PGresult *result = PQexecParams(m_conn, sql.constData(), int(params.size()), nullptr, values.data(),
                                    lengths.data(), nullptr, 0);
    const std::unique_ptr<PGresult, decltype(&PQclear)> guard(result, &PQclear);
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        if (!result || PQstatus(m_conn) != CONNECTION_OK)
            throw PgError("08006", QByteArray(PQerrorMessage(m_conn)).trimmed());
        auto field = [result](int code) { return QByteArray(PQresultErrorField(result, code)); };
        throw PgError(field(PG_DIAG_SQLSTATE), field(PG_DIAG_MESSAGE_PRIMARY), field(PG_DIAG_MESSAGE_DETAIL),
                      field(PG_DIAG_MESSAGE_HINT));
    }
    PgRows rows;
    const int columnCount = PQnfields(result);
    const int rowCount = PQntuples(result);
    rows.columns.reserve(size_t(columnCount));
    for (int c = 0; c < columnCount; ++c)
        rows.columns.emplace_back(PQfname(result, c));
    rows.rows.reserve(size_t(rowCount));
    for (int r = 0; r < rowCount; ++r) {
        std::vector<PgValue> row;
        row.reserve(size_t(columnCount));
        for (int c = 0; c < columnCount; ++c) {
            if (PQgetisnull(result, r, c))
                row.emplace_back(std::nullopt);
            else
                row.emplace_back(QByteArray(PQgetvalue(result, r, c), PQgetlength(result, r, c)));
        }
        rows.rows.push_back(std::move(row));
    }
    rows.affected = QByteArray(PQcmdTuples(result)).toLongLong();
    return rows;
}

void PgConnection::rollbackQuietly() {
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK)
        return;
    if (PQtransactionStatus(m_conn) == PQTRANS_IDLE)
        return;
    PGresult *result = PQexec(m_conn, "ROLLBACK");
    PQclear(result);
}

std::function<void()> PgConnection::interrupter() {
    ensureConnected();
    std::shared_ptr<PGcancel> handle(PQgetCancel(m_conn), &PQfreeCancel);
    if (!handle)
        return {};
    return [handle] {
        char error[256];
        PQcancel(handle.get(), error, int(sizeof error));
    };
}

} // namespace tavrin::server
