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

namespace {

// Text parameters end at the first NUL on the wire; such a value would arrive cut short.
void refuseNul(const PgParams &params) {
    for (const auto &p : params)
        if (p && p->contains('\0'))
            throw PgError("22021", "invalid byte sequence for encoding \"UTF8\": 0x00");
}

struct WireParams {
    std::vector<const char *> values;
    std::vector<int> lengths;

    explicit WireParams(const PgParams &params) {
        values.reserve(params.size());
        lengths.reserve(params.size());
        for (const auto &p : params) {
            values.push_back(p ? p->constData() : nullptr);
            lengths.push_back(p ? int(p->size()) : 0);
        }
    }
};

PgError errorOf(pg_conn *conn, const PGresult *result) {
    if (!result || PQstatus(conn) != CONNECTION_OK)
        return PgError("08006", QByteArray(PQerrorMessage(conn)).trimmed());
    auto field = [result](int code) { return QByteArray(PQresultErrorField(result, code)); };
    return PgError(field(PG_DIAG_SQLSTATE), field(PG_DIAG_MESSAGE_PRIMARY), field(PG_DIAG_MESSAGE_DETAIL),
                   field(PG_DIAG_MESSAGE_HINT));
}

PgRows rowsOf(const PGresult *result) {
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
    rows.affected = QByteArray(PQcmdTuples(const_cast<PGresult *>(result))).toLongLong();
    return rows;
}

using ResultGuard = std::unique_ptr<PGresult, decltype(&PQclear)>;

} // namespace

PgRows PgConnection::exec(const QByteArray &sql, const PgParams &params) {
    refuseNul(params);
    ensureConnected();
    const WireParams wire(params);
    PGresult *result = PQexecParams(m_conn, sql.constData(), int(params.size()), nullptr, wire.values.data(),
                                    wire.lengths.data(), nullptr, 0);
    const ResultGuard guard(result, &PQclear);
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw errorOf(m_conn, result);
    return rowsOf(result);
}

std::vector<PgRows> PgConnection::execPipeline(const std::vector<Step> &steps) {
    for (const Step &step : steps)
        refuseNul(step.params);
    ensureConnected();
    if (!PQenterPipelineMode(m_conn))
        throw PgError("08006", QByteArray(PQerrorMessage(m_conn)).trimmed());
    // Leaves pipeline mode whatever happens, so the connection stays usable one by one; one
    // left with answers still pending (it broke mid-way) is dropped and made anew next time.
    struct Leave {
        pg_conn *&conn;
        ~Leave() {
            if (conn && !PQexitPipelineMode(conn)) {
                PQfinish(conn);
                conn = nullptr;
            }
        }
    } leave{m_conn};
    for (const Step &step : steps) {
        const WireParams wire(step.params);
        if (!PQsendQueryParams(m_conn, step.sql.constData(), int(step.params.size()), nullptr,
                               wire.values.data(), wire.lengths.data(), nullptr, 0))
            throw PgError("08006", QByteArray(PQerrorMessage(m_conn)).trimmed());
    }
    if (!PQpipelineSync(m_conn))
        throw PgError("08006", QByteArray(PQerrorMessage(m_conn)).trimmed());

    std::vector<PgRows> out;
    out.reserve(steps.size());
    std::optional<PgError> failure;
    // Each statement answers with its result and then a null; the sync ends the batch.
    for (;;) {
        PGresult *result = PQgetResult(m_conn);
        if (!result) {
            if (PQstatus(m_conn) != CONNECTION_OK)
                throw PgError("08006", QByteArray(PQerrorMessage(m_conn)).trimmed());
            continue;
        }
        const ResultGuard guard(result, &PQclear);
        const ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_PIPELINE_SYNC)
            break;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
            out.push_back(rowsOf(result));
        else if (status != PGRES_PIPELINE_ABORTED && !failure)
            failure = errorOf(m_conn, result);
        if (status == PGRES_FATAL_ERROR && PQstatus(m_conn) != CONNECTION_OK)
            throw errorOf(m_conn, result);
    }
    if (failure)
        throw *failure;
    return out;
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
