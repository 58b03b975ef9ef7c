// Statements kept prepared on a pooled connection: one kept statement serves every caller with
// that caller's rows only (the access rules of the role and claims that run it), values stay
// bound, the number kept stays within its bound, and a session that lost its statements, a
// table whose shape changed or a connection made anew all still answer correctly.
#include "backend_client.h"
#include "db/pg_connection.h"
#include "db/request_transaction.h"
#include "rest/rest_plan.h"

#include <QRandomGenerator>
#include <QTest>

using namespace tavrin::server;
using tavrin::test::BackendEnv;

namespace {

RequestContext contextOf(const QByteArray &role, const QByteArray &subject) {
    RequestRole identity;
    identity.role = role;
    identity.subject = subject;
    identity.claimsJson = R"({"role":")" + role + R"(","sub":")" + subject + "\"}";
    return RequestContext{identity, "GET", "/items", "{}"};
}

// One read transaction as the server sends it: begin, the caller's settings, the statement.
std::vector<PgRows> readAs(PgConnection &connection, const RequestContext &context, const QByteArray &sql,
                           const PgParams &params = {}) {
    std::vector<PgConnection::Step> steps = requestTransactionSteps(context, true);
    steps.push_back({sql, params, true});
    steps.push_back({"COMMIT", {}});
    std::vector<PgRows> results = connection.execPipeline(steps);
    connection.rollbackQuietly();
    return results;
}

QByteArrayList column(const PgRows &rows, size_t index = 0) {
    QByteArrayList out;
    for (const auto &row : rows.rows)
        out << row.at(index).value_or("<null>");
    return out;
}

qint64 preparedInSession(PgConnection &connection) {
    return connection.exec("select count(*) from pg_prepared_statements")
        .scalar()
        .value_or("-1")
        .toLongLong();
}

} // namespace

class TstServerKeptStatements : public QObject {
    Q_OBJECT

    QByteArray m_conninfo;
    QByteArray m_schema;
    std::unique_ptr<PgConnection> m_admin;

    QByteArray items() const { return m_schema + ".items"; }

    void resetTable() {
        m_admin->exec("drop table if exists " + items());
        m_admin->exec("create table " + items() + " (id int primary key, owner text not null, note text)");
        m_admin->exec("alter table " + items() + " enable row level security");
        m_admin->exec(
            "create policy items_own on " + items() +
            " for select using (owner = current_setting('request.jwt.claims', true)::json ->> 'sub')");
        m_admin->exec("grant select on " + items() + " to authenticated, service_role");
        m_admin->exec(
            "insert into " + items() +
            " values (1, 'alice', 'a1'), (2, 'bob', 'b1'), (3, 'alice', 'o''brien'), (4, 'carol', 'c1')");
    }

private slots:
    void initTestCase() {
        const BackendEnv env = BackendEnv::load();
        QVERIFY(!env.pgHost.isEmpty());
        m_conninfo = "host=" + env.pgHost + " port=" + env.pgPort + " user=postgres dbname=tavrin";
        m_admin = std::make_unique<PgConnection>(m_conninfo);
        m_schema = "kept_" + QByteArray::number(QRandomGenerator::global()->generate(), 16);
        m_admin->exec("create schema " + m_schema);
        m_admin->exec("grant usage on schema " + m_schema + " to authenticated, service_role");
    }

    void cleanupTestCase() {
        if (m_admin)
            m_admin->exec("drop schema if exists " + m_schema + " cascade");
    }

    void init() { resetTable(); }

    // Callers take turns on one connection and one kept statement; each sees exactly what its
    // own role and claims allow, including a role that bypasses the rules after ones that do not.
    void oneKeptStatementServesEveryCallerWithTheirRows() {
        PgConnection connection(m_conninfo);
        connection.keepStatements(8);
        const QByteArray sql = "select owner, note from " + items() + " order by id";
        struct Turn {
            QByteArray role, subject;
            QByteArrayList owners;
        };
        const std::vector<Turn> turns = {
            {"authenticated", "alice", {"alice", "alice"}},
            {"authenticated", "bob", {"bob"}},
            {"authenticated", "alice", {"alice", "alice"}},
            {"service_role", "", {"alice", "bob", "alice", "carol"}},
            {"authenticated", "carol", {"carol"}},
            {"authenticated", "nobody", {}},
            {"authenticated", "bob", {"bob"}},
        };
        for (int round = 0; round < 3; ++round) {
            for (const Turn &turn : turns) {
                const auto results = readAs(connection, contextOf(turn.role, turn.subject), sql);
                QCOMPARE(column(results.at(2)), turn.owners);
            }
        }
        // The caller's settings and the read itself, each prepared once.
        QCOMPARE(connection.keptStatements(), size_t(2));
        QCOMPARE(preparedInSession(connection), qint64(2));
    }

    // Values travel apart from the kept text: quotes and other values reuse the same statement.
    void valuesStayBound() {
        PgConnection connection(m_conninfo);
        connection.keepStatements(8);
        const QByteArray sql = "select id::text from " + items() + " where note = $1 order by id";
        const std::vector<std::pair<QByteArray, QByteArrayList>> cases = {
            {"o'brien", {"3"}}, {"a1", {"1"}}, {"a1' or '1'='1", {}}, {"b1", {}}};
        for (const auto &[note, ids] : cases)
            QCOMPARE(column(readAs(connection, contextOf("authenticated", "alice"), sql, {note}).at(2)), ids);
        QCOMPARE(connection.keptStatements(), size_t(2));
    }

    // A read that fails part-way rolls back; what it prepared stays usable, and the kept list
    // says exactly what the session holds.
    void aFailedReadLeavesTheConnectionUsable() {
        PgConnection connection(m_conninfo);
        connection.keepStatements(8);
        const QByteArray good = "select owner from " + items() + " order by id";
        const QByteArray bad = "select 1 / (count(*) - count(*))::int from " + items();
        std::vector<PgConnection::Step> steps =
            requestTransactionSteps(contextOf("authenticated", "bob"), true);
        steps.push_back({good, {}, true});
        steps.push_back({bad, {}, true});
        steps.push_back({good, {}, true});
        steps.push_back({"COMMIT", {}});
        try {
            connection.execPipeline(steps);
            QFAIL("a division by zero succeeded");
        } catch (const PgError &e) {
            QCOMPARE(e.sqlstate, QByteArray("22012"));
        }
        connection.rollbackQuietly();
        QCOMPARE(qint64(connection.keptStatements()), preparedInSession(connection));
        QCOMPARE(column(readAs(connection, contextOf("authenticated", "bob"), good).at(2)),
                 QByteArrayList{"bob"});
        QCOMPARE(qint64(connection.keptStatements()), preparedInSession(connection));
    }

    void staysWithinItsBound() {
        PgConnection connection(m_conninfo);
        connection.keepStatements(3);
        for (int i = 0; i < 12; ++i) {
            const QByteArray sql = "select owner from " + items() + " where id > " +
                                   QByteArray::number(i % 6) + " order by id limit 1";
            const auto results = readAs(connection, contextOf("service_role", ""), sql);
            const QByteArrayList expected =
                i % 6 < 4 ? QByteArrayList{QByteArrayList{"alice", "bob", "alice", "carol"}.at(i % 6)}
                          : QByteArrayList{};
            QCOMPARE(column(results.at(2)), expected);
            QVERIFY(connection.keptStatements() <= 3);
            QVERIFY(preparedInSession(connection) <= 3);
        }
    }

    // The session loses its statements behind the connection's back: the batch that meets it
    // fails without running anything, and the next one prepares afresh. A read through the REST
    // path does that by itself.
    void aSessionThatLostItsStatementsRecovers() {
        PgConnection connection(m_conninfo);
        connection.keepStatements(8);
        const QByteArray sql = "select owner from " + items() + " order by id";
        QCOMPARE(column(readAs(connection, contextOf("authenticated", "bob"), sql).at(2)),
                 QByteArrayList{"bob"});
        connection.exec("deallocate all");
        try {
            readAs(connection, contextOf("authenticated", "bob"), sql);
            QFAIL("a statement the session no longer has ran");
        } catch (const PgError &e) {
            QVERIFY2(PgConnection::isStaleStatement(e), e.sqlstate.constData());
        }
        connection.rollbackQuietly();
        QCOMPARE(column(readAs(connection, contextOf("authenticated", "bob"), sql).at(2)),
                 QByteArrayList{"bob"});

        RestPlan plan;
        plan.context = contextOf("authenticated", "alice");
        plan.readOnly = true;
        plan.body = RestPlan::Body::Array;
        plan.statements.push_back(Statement{
            "select count(*)::bigint, coalesce(json_agg(note order by id), '[]')::text from " + items(),
            {},
            true});
        QCOMPARE(executeRestPlan(connection, plan).body, QByteArray(R"(["a1", "o'brien"])"));
        connection.exec("deallocate all");
        const RestOutcome again = executeRestPlan(connection, plan);
        QCOMPARE(again.body, QByteArray(R"(["a1", "o'brien"])"));
        QCOMPARE(again.rows, qint64(2));
    }

    // Tables change under kept statements: the database plans them again, and a result whose
    // shape changed is read afresh instead of failing the request.
    void tablesChangingUnderKeptStatements() {
        PgConnection connection(m_conninfo);
        connection.keepStatements(8);
        RestPlan plan;
        plan.context = contextOf("authenticated", "alice");
        plan.readOnly = true;
        plan.body = RestPlan::Body::None;
        plan.statements.push_back(Statement{"select * from " + items(), {}, false});
        QCOMPARE(executeRestPlan(connection, plan).rows, qint64(2));

        m_admin->exec("alter table " + items() + " add column extra text");
        m_admin->exec("insert into " + items() + " values (5, 'alice', 'a2', 'x')");
        QCOMPARE(executeRestPlan(connection, plan).rows, qint64(3));

        resetTable(); // dropped and made anew, with new rules
        m_admin->exec("drop policy items_own on " + items());
        m_admin->exec("create policy items_notes on " + items() + " for select using (note like 'b%')");
        QCOMPARE(executeRestPlan(connection, plan).rows, qint64(1));
    }

    // A connection made anew (the old one was cut) starts with nothing kept and prepares again.
    void aNewSessionKeepsNothingFromTheOld() {
        PgConnection connection(m_conninfo);
        connection.keepStatements(8);
        const QByteArray sql = "select owner from " + items() + " order by id";
        readAs(connection, contextOf("authenticated", "carol"), sql);
        const QByteArray pid = connection.exec("select pg_backend_pid()::text").scalar().value_or("");
        m_admin->exec("select pg_terminate_backend($1::int)", {pid});
        QTRY_VERIFY(m_admin->exec("select count(*) from pg_stat_activity where pid = $1::int", {pid})
                        .scalar()
                        .value_or("1") == "0");
        try {
            readAs(connection, contextOf("authenticated", "carol"), sql);
        } catch (const PgError &) {
            // The cut may only be noticed by this batch; the next one reconnects.
        }
        QCOMPARE(column(readAs(connection, contextOf("authenticated", "carol"), sql).at(2)),
                 QByteArrayList{"carol"});
        QCOMPARE(connection.keptStatements(), size_t(2));
        QCOMPARE(preparedInSession(connection), qint64(2));
    }
};

QTEST_GUILESS_MAIN(TstServerKeptStatements)
#include "tst_server_kept_statements.moc"
