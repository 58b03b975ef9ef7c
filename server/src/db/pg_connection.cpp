/*
 * Wraps one libpq connection. exec sends a single parameterised statement; execPipeline sends a
 * batch in pipeline mode and matches the answers back in order; both turn failed results into
 * PgError. Reusable steps of a batch run as named prepared statements recorded in m_statements, a
 * use-ordered list bounded by the capacity from keepStatements. New names are prepared inside the
 * batch just ahead of first use and recorded only once the server confirms them. ensureConnected
 * runs before each call and clears the list whenever a new session starts, while m_discardAll
 * defers a DEALLOCATE ALL to the start of the next batch.
 */
#include "db/pg_connection.h"

#include <algorithm>
#include <libpq-fe.h>
#include <memory>

namespace tavrin::server {

PgValue PgRows::scalar() const {
    // No rows and a row without columns both give nullopt, as does an SQL NULL in the first cell,
    // so callers cannot tell these cases apart.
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
    // Whatever comes next is a new session, which has none of the old one's statements.
    m_statements.clear();
    // A fresh session has nothing to deallocate, so a pending DEALLOCATE ALL is dropped too.
    m_discardAll = false;
    if (m_conn) {
        // PQreset first tries the same parameters on the existing handle; only if that fails is
        // the handle freed and a new one opened.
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
        // m_conn stays null, so the next call tries to connect again; 08006 is PostgreSQL's
        // connection-failure code.
        throw PgError("08006", "Database connection error: " + message);
    }
}

void PgConnection::keepStatements(size_t capacity) {
    // Shrinking below the current count forgets every kept statement, not just the excess, and
    // later batches prepare within the new limit.
    m_capacity = capacity;
    if (m_statements.size() > capacity)
        forgetStatements();
}

void PgConnection::forgetStatements() {
    // Deallocated with the next batch, when the session is sure to be outside a transaction
    // (a failed one refuses every statement until it ends).
    m_discardAll = m_discardAll || !m_statements.empty();
    m_statements.clear();
}

bool PgConnection::isStaleStatement(const PgError &error) {
    // 26000 is PostgreSQL's code for an unknown prepared statement name; 0A000 with this message
    // means a table changed under a kept plan.
    return error.sqlstate == "26000" ||
           (error.sqlstate == "0A000" && error.message.contains("cached plan must not change result type"));
}

QByteArray PgConnection::keptName(const QByteArray &sql) {
    for (auto it = m_statements.begin(); it != m_statements.end(); ++it) {
        if (it->sql != sql)
            continue;
        // splice relinks the node without copying, so the list stays ordered by last use.
        m_statements.splice(m_statements.begin(), m_statements, it);
        return m_statements.front().name;
    }
    return {};
}

void PgConnection::dropLeastUsed(size_t room, const std::vector<QByteArray> &inUse) {
    auto it = m_statements.end();
    // Walks from the least recently used end, skipping names this batch needs. With capacity 4,
    // four kept and room 2, the two oldest unused ones go; if every one is in use, the list stays
    // over capacity.
    while (m_statements.size() + room > m_capacity && it != m_statements.begin()) {
        --it;
        if (std::find(inUse.begin(), inUse.end(), it->name) != inUse.end())
            continue;
        // Names are made here, never from outside input.
        PQclear(PQexec(m_conn, QByteArray("DEALLOCATE " + it->name).constData()));
        // erase returns the element after the removed one, and the next --it steps back from it,
        // so no element is skipped.
        it = m_statements.erase(it);
    }
}

namespace {

// Text parameters end at the first NUL on the wire; such a value would arrive cut short.
void refuseNul(const PgParams &params) {
    // Null parameters are nullopt and pass; only present values are checked.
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
            // A null pointer is how libpq sends SQL NULL; the length is then irrelevant.
            values.push_back(p ? p->constData() : nullptr);
            lengths.push_back(p ? int(p->size()) : 0);
        }
    }
};

// The connection itself failed (lost, or a message could not be sent).
PgError connectionError(pg_conn *conn) {
    return PgError("08006", QByteArray(PQerrorMessage(conn)).trimmed());
}

PgError errorOf(pg_conn *conn, const PGresult *result) {
    // Without a result, or on a dead connection, there are no server error fields to read, so the
    // connection's own message is used.
    if (!result || PQstatus(conn) != CONNECTION_OK)
        return connectionError(conn);
    // An absent field comes back as a null pointer, which becomes an empty QByteArray.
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
    // PQcmdTuples gives an empty string for commands without a row count, which toLongLong turns
    // into 0; libpq declares its parameter non-const.
    rows.affected = QByteArray(PQcmdTuples(const_cast<PGresult *>(result))).toLongLong();
    return rows;
}

using ResultGuard = std::unique_ptr<PGresult, decltype(&PQclear)>;

} // namespace

PgRows PgConnection::exec(const QByteArray &sql, const PgParams &params) {
    // Checked first, so a bad value fails without touching the session.
    refuseNul(params);
    ensureConnected();
    const WireParams wire(params);
    // Unnamed and unprepared: null types let the server infer them, and the final 0 asks for text
    // results.
    PGresult *result = PQexecParams(m_conn, sql.constData(), int(params.size()), nullptr, wire.values.data(),
                                    wire.lengths.data(), nullptr, 0);
    const ResultGuard guard(result, &PQclear);
    // A null result (lost connection or out of memory) counts as fatal.
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw errorOf(m_conn, result);
    return rowsOf(result);
}

std::vector<PgRows> PgConnection::execPipeline(const std::vector<Step> &steps) {
    for (const Step &step : steps)
        refuseNul(step.params);
    ensureConnected();
    if (m_discardAll) {
        // Sent before pipeline mode is entered; its result is ignored and the flag cleared either
        // way.
        PQclear(PQexec(m_conn, "DEALLOCATE ALL"));
        m_discardAll = false;
    }
    // The name each reusable step runs under: one kept from before, or a new one prepared in
    // this batch just ahead of its first use (the same new text twice is prepared once).
    std::vector<QByteArray> names(steps.size());
    std::vector<bool> fresh(steps.size(), false);
    // With capacity 0 every name stays empty, so each step is sent unnamed.
    if (m_capacity > 0) {
        std::vector<QByteArray> inUse;
        size_t freshCount = 0;
        for (size_t i = 0; i < steps.size(); ++i) {
            if (!steps[i].reusable)
                continue;
            // A hit also moves the statement to the front of the use order.
            names[i] = keptName(steps[i].sql);
            // For example, if steps 2 and 5 carry the same new text, step 5 takes step 2's name
            // and is not prepared twice.
            for (size_t j = 0; j < i && names[i].isEmpty(); ++j)
                if (fresh[j] && steps[j].sql == steps[i].sql)
                    names[i] = names[j];
            if (names[i].isEmpty()) {
                // The counter only grows, so a name never repeats on this connection, even after
                // the statement it named was deallocated.
                names[i] = "tavrin_" + QByteArray::number(++m_nextName);
                fresh[i] = true;
                ++freshCount;
            }
            // Kept names are listed too, so dropLeastUsed cannot deallocate a statement this batch
            // is about to run.
            inUse.push_back(names[i]);
        }
        // Room is made now, while DEALLOCATE can still run one statement at a time outside
        // pipeline mode.
        if (freshCount > 0)
            dropLeastUsed(freshCount, inUse);
    }

    if (!PQenterPipelineMode(m_conn))
        throw connectionError(m_conn);
    // Leaves pipeline mode whatever happens, so the connection stays usable one by one; one
    // left with answers still pending (it broke mid-way) is dropped and made anew next time.
    struct Leave {
        // A reference to m_conn, so nulling it here also clears the member.
        pg_conn *&conn;
        ~Leave() {
            if (conn && !PQexitPipelineMode(conn)) {
                PQfinish(conn);
                conn = nullptr;
            }
        }
    } leave{m_conn};
    // What each message sent answers: the preparation of a step (its index), or a statement.
    constexpr size_t kStatement = size_t(-1);
    // One entry per message, in send order. For steps A (fresh) and B (kept), it reads [0,
    // kStatement, kStatement].
    std::vector<size_t> answers;
    answers.reserve(steps.size() * 2);
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step &step = steps[i];
        const WireParams wire(step.params);
        bool sent = true;
        if (fresh[i]) {
            // Prepared without parameter types, so the server infers them.
            sent = PQsendPrepare(m_conn, names[i].constData(), step.sql.constData(), 0, nullptr);
            answers.push_back(i);
        }
        // A failed prepare send skips the run, and the throw below reports it.
        if (sent && !names[i].isEmpty())
            sent = PQsendQueryPrepared(m_conn, names[i].constData(), int(step.params.size()),
                                       wire.values.data(), wire.lengths.data(), nullptr, 0);
        else if (sent)
            sent = PQsendQueryParams(m_conn, step.sql.constData(), int(step.params.size()), nullptr,
                                     wire.values.data(), wire.lengths.data(), nullptr, 0);
        if (!sent)
            throw connectionError(m_conn);
        answers.push_back(kStatement);
    }
    // The sync closes the batch; after an error, the server skips every later message up to it.
    if (!PQpipelineSync(m_conn))
        throw connectionError(m_conn);

    std::vector<PgRows> out;
    out.reserve(steps.size());
    std::optional<PgError> failure;
    size_t answered = 0;
    // Each message answers with its result and then a null; the sync ends the batch.
    for (;;) {
        PGresult *result = PQgetResult(m_conn);
        if (!result) {
            if (PQstatus(m_conn) != CONNECTION_OK)
                throw connectionError(m_conn);
            // A null on a live connection only separates one message's answers from the next.
            continue;
        }
        const ResultGuard guard(result, &PQclear);
        const ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_PIPELINE_SYNC)
            break;
        // Guards against more results than messages by counting any extra as a statement.
        const size_t answer = answered < answers.size() ? answers[answered] : kStatement;
        ++answered;
        // Only a confirmed preparation is recorded, at the front; a failed one never enters the
        // list.
        if (answer != kStatement && status == PGRES_COMMAND_OK)
            m_statements.push_front(Kept{steps[answer].sql, names[answer]});
        else if (answer == kStatement && (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK))
            out.push_back(rowsOf(result));
        else if (status != PGRES_PIPELINE_ABORTED && !failure)
            failure = errorOf(m_conn, result);
        // A lost connection stops reading at once; Leave then finds answers pending and drops the
        // connection.
        if (status == PGRES_FATAL_ERROR && PQstatus(m_conn) != CONNECTION_OK)
            throw errorOf(m_conn, result);
    }
    if (failure) {
        // The retry in execTransactionBatch depends on this: the list is cleared and DEALLOCATE
        // ALL scheduled, so the resent batch prepares afresh.
        if (isStaleStatement(*failure))
            forgetStatements();
        throw *failure;
    }
    return out;
}

void PgConnection::rollbackQuietly() {
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK)
        return;
    // Idle means no transaction is open, so there is nothing to roll back.
    if (PQtransactionStatus(m_conn) == PQTRANS_IDLE)
        return;
    PGresult *result = PQexec(m_conn, "ROLLBACK");
    // The result is discarded whether the rollback worked or not.
    PQclear(result);
}

std::function<void()> PgConnection::interrupter() {
    // May connect just to get a cancel handle, and throws if it cannot.
    ensureConnected();
    // Copies of the returned function share this one handle, which is freed with the last copy.
    std::shared_ptr<PGcancel> handle(PQgetCancel(m_conn), &PQfreeCancel);
    if (!handle)
        return {};
    return [handle] {
        char error[256];
        // The error text is ignored; if the cancel request fails, the statement simply runs on.
        PQcancel(handle.get(), error, int(sizeof error));
    };
}

} // namespace tavrin::server
