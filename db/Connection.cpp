#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Odbc.h"

#include <QRegularExpression>
#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

namespace db {

namespace {
DbError Diagnostics(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char* call) {
    QString state, text;
    int native = 0;
    if (handle) {
        for (SQLSMALLINT rec = 1;; ++rec) {
            SQLWCHAR st[6] = {};
            SQLINTEGER nat = 0;
            SQLSMALLINT len = 0;
            std::vector<SQLWCHAR> buf(4096);
            const SQLRETURN r = SQLGetDiagRecW(handleType, handle, rec, st, &nat, buf.data(),
                                               SQLSMALLINT(buf.size()), &len);
            if (r != SQL_SUCCESS && r != SQL_SUCCESS_WITH_INFO) break;
            if (rec == 1) {
                state = FromSqlW(st, 5);
                native = int(nat);
            }
            if (!text.isEmpty()) text += QLatin1Char('\n');
            text += FromSqlW(buf.data(), qMin<qsizetype>(len, qsizetype(buf.size()) - 1));
        }
    }
    if (text.isEmpty()) text = QStringLiteral("%1 failed (%2)").arg(QLatin1String(call)).arg(rc);
    if (state.isEmpty()) state = QStringLiteral("HY000");
    return DbError(state, text, native);
}

bool Failed(SQLRETURN rc) { return rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO && rc != SQL_NO_DATA; }
}  // namespace

void CheckOdbc(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char* call) {
    if (Failed(rc)) throw Diagnostics(rc, handleType, handle, call);
}

Connection::Connection() {
    CheckOdbc(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env), SQL_HANDLE_ENV, nullptr, "SQLAllocHandle(ENV)");
    CheckOdbc(SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
              SQL_HANDLE_ENV, m_env, "SQLSetEnvAttr");
}

Connection::~Connection() {
    try { close(); } catch (...) {}
    if (m_env) SQLFreeHandle(SQL_HANDLE_ENV, m_env);
}

void Connection::open(const QString& connectionString) {
    close();
    m_connStr = connectionString;
    connect();
    m_wanted = true;
}

void Connection::connect() {
    dropSession();
    CheckOdbc(SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc), SQL_HANDLE_ENV, m_env, "SQLAllocHandle(DBC)");
    SQLSetConnectAttrW(m_dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(10), 0);
    SQLWCHAR out[2048];
    SQLSMALLINT outLen = 0;
    const QString cs = m_connStr;
    SQLRETURN rc;
    {
        // the session's socket is the one server socket that the connect added; connects of this
        // process take turns so that two of them cannot take each other's socket
        static std::mutex connecting;
        std::lock_guard lock(connecting);
        static const QRegularExpression portKey(QStringLiteral("(?:^|;)\\s*PORT\\s*=\\s*(\\d+)"),
                                                QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = portKey.match(cs);
        const int port = m.hasMatch() ? m.captured(1).toInt() : 5432;
        std::vector<int> before = ServerSockets(port);
        rc = SQLDriverConnectW(m_dbc, nullptr, const_cast<SQLWCHAR*>(ToSqlW(cs)), SQL_NTS, out, SQLSMALLINT(std::size(out)),
                               &outLen, SQL_DRIVER_NOPROMPT);
        std::vector<int> added;
        if (!Failed(rc))
            for (const int fd : ServerSockets(port))
                if (std::find(before.begin(), before.end(), fd) == before.end()) added.push_back(fd);
        m_socket = added.size() == 1 ? added.front() : -1;
    }
    m_cut = false;
    if (Failed(rc)) {
        const DbError e = Diagnostics(rc, SQL_HANDLE_DBC, m_dbc, "SQLDriverConnect");
        SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
        m_dbc = nullptr;
        throw e;
    }
    m_lost = false;
    applySettings();
}

void Connection::dropSession() {
    m_socket = -1;
    if (!m_dbc) return;
    if (!m_lost) {
        if (m_txDepth > 0 && !m_txBroken) SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_ROLLBACK);
        SQLDisconnect(m_dbc);
    } else {
        SQLDisconnect(m_dbc);  // the driver's side of a dead session
    }
    SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
    m_dbc = nullptr;
}

void Connection::close() {
    if (m_txDepth > 0) ++m_txSerial;
    dropSession();
    m_wanted = false;
    m_lost = false;
    m_txBroken = false;
    m_txDepth = 0;
}

bool Connection::tryExecute(const QString& sql) {
    SQLHSTMT st = nullptr;
    if (Failed(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &st))) return false;
    const WatchdogGuard guard = watch();
    const SQLRETURN rc = SQLExecDirectW(st, const_cast<SQLWCHAR*>(ToSqlW(sql)), SQL_NTS);
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    return !Failed(rc);
}

void Connection::applySettings() {
    // All in one round trip first (every start-up and reconnect waits for it); when the server refuses
    // that, each on its own and best-effort: a server before PostgreSQL 11 has no jit, an old one no
    // lock_timeout, and a restricted role may be refused a setting; none of that keeps a user out.
    // Sheet and report statements with correlated sub-selects spend most of their time
    // compiling under JIT; the server's own settings are not ours to change.
    m_statementTimeoutMs = m_settings.statementTimeoutMs;  // bounds these settings' own calls too
    QString all = QStringLiteral("select set_config('jit', 'off', false), set_config('standard_conforming_strings', 'on', false), "
                                 "set_config('lock_timeout', '%1', false), set_config('statement_timeout', '%2', false)")
                      .arg(m_settings.lockTimeoutMs)
                      .arg(m_settings.statementTimeoutMs);
    if (!m_appName.isEmpty()) all += QStringLiteral(", set_config('application_name', '%1', false)").arg(m_appName);
    if (tryExecute(all)) return;
    tryExecute(QStringLiteral("set jit = off"));
    // quotes doubled are the only escape in every literal the program writes, also on a legacy
    // database that still has backslash escapes on
    tryExecute(QStringLiteral("set standard_conforming_strings = on"));
    tryExecute(QStringLiteral("set lock_timeout = %1").arg(m_settings.lockTimeoutMs));
    tryExecute(QStringLiteral("set statement_timeout = %1").arg(m_settings.statementTimeoutMs));
    if (!m_appName.isEmpty()) tryExecute(QStringLiteral("set application_name = '%1'").arg(m_appName));
}

void Connection::setSessionSettings(const SessionSettings& s) {
    m_settings = s;
    if (isConnected()) applySettings();
}

void Connection::setApplicationName(const QString& name) {
    // a name the program makes itself; kept to plain characters so it can be written into SET
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9 _():.-]"));
    m_appName = QString(name).remove(unsafe).left(60);
    if (isConnected()) tryExecute(QStringLiteral("set application_name = '%1'").arg(m_appName));
}

void Connection::setStatementTimeout(int ms) {
    executeDirect(QStringLiteral("set statement_timeout = %1").arg(qMax(0, ms)));
    m_statementTimeoutMs = qMax(0, ms);
}

std::chrono::milliseconds Connection::watchLimit() const {
    if (m_statementTimeoutMs <= 0) return std::chrono::milliseconds(0);
    return std::chrono::milliseconds(qint64(m_statementTimeoutMs) + qMax(0, m_settings.watchdogMarginMs));
}

SQLHDBC Connection::handle() {
    if (!m_wanted) throw UsageError(QStringLiteral("Соединение с базой данных не открыто"));
    if (m_dbc && !m_lost) return m_dbc;
    if (m_txDepth > 0)  // the unit lost its session: it must never go on in a new one
        throw ConnectionLost(ConnectionLost::Kind::Lost, QStringLiteral("08003"),
                             QStringLiteral("The connection has been lost; the transaction was rolled back"));
    try {
        connect();
    } catch (const DbError& e) {
        dropSession();
        m_lost = true;
        throw ConnectionLost(ConnectionLost::Kind::CannotReconnect, e.sqlState(), e.message());
    }
    ++m_reconnects;
    return m_dbc;
}

bool Connection::isLoss(const DbError& e) const {
    if (m_cut || IsConnectionLoss(e.sqlState(), e.message())) return true;
    // the driver's own texts vary: a session that went while a transaction was idle is first met
    // by the driver's internal savepoint ("internal SAVEPOINT failed", HY000); the driver knows
    if (!m_dbc) return false;
    SQLUINTEGER dead = SQL_CD_FALSE;
    const SQLRETURN rc = SQLGetConnectAttrW(m_dbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
    return !Failed(rc) && dead == SQL_CD_TRUE;
}

void Connection::noteFailure(const DbError& e) {
    if (dynamic_cast<const ConnectionLost*>(&e)) return;  // already noted where it was raised
    if (!isLoss(e)) return;
    m_lost = true;
    if (m_txDepth > 0) m_txBroken = true;
    dropSession();
    throw ConnectionLost(ConnectionLost::Kind::Lost, e.sqlState(), e.message());
}

void Connection::executeDirect(const QString& sql) {
    if (m_trace) m_trace(sql, nullptr);
    SQLHDBC dbc = handle();
    SQLHSTMT st = nullptr;
    try {
        CheckOdbc(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st), SQL_HANDLE_DBC, dbc, "SQLAllocHandle(STMT)");
        const WatchdogGuard guard = watch();
        const RunningStatement running(*this, st);
        const SQLRETURN rc = SQLExecDirectW(st, const_cast<SQLWCHAR*>(ToSqlW(sql)), SQL_NTS);
        CheckOdbc(rc, SQL_HANDLE_STMT, st, "SQLExecDirect");
    } catch (const DbError& e) {
        if (st) SQLFreeHandle(SQL_HANDLE_STMT, st);
        noteFailure(e);
        throw;
    }
    SQLFreeHandle(SQL_HANDLE_STMT, st);
}

void Connection::begin() {
    if (m_txDepth > 0) {
        ++m_txDepth;
        return;
    }
    // a session lost between units is connected again before the unit starts (counting the unit
    // as open first would make handle() take it for a unit that lost its session)
    SQLHDBC dbc = handle();
    m_txDepth = 1;
    try {
        CheckOdbc(SQLSetConnectAttrW(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
                  SQL_HANDLE_DBC, dbc, "SQLSetConnectAttr(AUTOCOMMIT OFF)");
    } catch (const DbError& e) {
        m_txDepth = 0;
        noteFailure(e);
        throw;
    }
}

void Connection::endTransaction(bool doCommit) {
    if (m_txDepth <= 0) throw UsageError(QStringLiteral("Транзакция не начата"));
    if (m_txBroken) {
        // the server rolled the unit back when the session went; nothing to end on this side
        m_txDepth = 0;
        m_txBroken = false;
        ++m_txSerial;
        if (doCommit)
            throw ConnectionLost(ConnectionLost::Kind::Lost, QStringLiteral("08003"),
                                 QStringLiteral("The connection has been lost; the transaction was rolled back"));
        return;
    }
    if (--m_txDepth > 0 && doCommit) return;  // an inner scope commits with the outer one
    m_txDepth = 0;
    ++m_txSerial;
    SQLRETURN rc;
    {
        const WatchdogGuard guard = watch();
        rc = SQLEndTran(SQL_HANDLE_DBC, m_dbc, doCommit ? SQL_COMMIT : SQL_ROLLBACK);
    }
    // read before the next call on the handle, which clears them
    std::optional<DbError> failure;
    if (Failed(rc)) failure = Diagnostics(rc, SQL_HANDLE_DBC, m_dbc, doCommit ? "commit" : "rollback");
    SQLSetConnectAttrW(m_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    if (!failure) return;
    const DbError e = *failure;
    if (isLoss(e)) {
        m_lost = true;
        dropSession();
        // a rollback is done by the server when the session ends; a commit may or may not have landed
        if (!doCommit) return;
        throw ConnectionLost(ConnectionLost::Kind::LostAtCommit, e.sqlState(), e.message());
    }
    throw e;
}

void Connection::commit() { endTransaction(true); }
void Connection::rollback() { endTransaction(false); }

void Connection::setRunning(SQLHSTMT st) {
    std::lock_guard lock(m_runningMutex);
    m_running = st;
}

void Connection::cancel() {
    m_cancelled = true;
    std::lock_guard lock(m_runningMutex);
    if (m_running) SQLCancel(m_running);  // the driver sends the server's cancel request
}

void Connection::allowCalls() { m_cancelled = false; }

RunningStatement::RunningStatement(Connection& conn, SQLHSTMT st) : m_conn(conn) {
    if (conn.cancelled()) throw DbError(QStringLiteral("57014"), QStringLiteral("ERROR: canceling statement due to user request"));
    conn.setRunning(st);
}

RunningStatement::~RunningStatement() { m_conn.setRunning(nullptr); }

LongStatements::LongStatements(Connection& conn, int ms) : m_conn(conn) { m_conn.setStatementTimeout(ms); }

LongStatements::~LongStatements() {
    try {
        m_conn.setStatementTimeout(m_conn.sessionSettings().statementTimeoutMs);
    } catch (...) {
    }
}

}  // namespace db
