#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Odbc.h"

#include <vector>

namespace db {

void CheckOdbc(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char* call) {
    if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO || rc == SQL_NO_DATA) return;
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
    throw DbError(state, text, native);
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

SQLHDBC Connection::handle() const {
    if (!isOpen()) throw UsageError(QStringLiteral("Соединение с базой данных не открыто"));
    return m_dbc;
}

void Connection::open(const QString& connectionString) {
    close();
    m_connStr = connectionString;
    CheckOdbc(SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc), SQL_HANDLE_ENV, m_env, "SQLAllocHandle(DBC)");
    SQLSetConnectAttrW(m_dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(10), 0);
    SQLWCHAR out[2048];
    SQLSMALLINT outLen = 0;
    QString cs = connectionString;
    const SQLRETURN rc = SQLDriverConnectW(m_dbc, nullptr, const_cast<SQLWCHAR*>(ToSqlW(cs)), SQL_NTS, out,
                                           SQLSMALLINT(std::size(out)), &outLen, SQL_DRIVER_NOPROMPT);
    try {
        CheckOdbc(rc, SQL_HANDLE_DBC, m_dbc, "SQLDriverConnect");
    } catch (...) {
        SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
        m_dbc = nullptr;
        throw;
    }
    m_open = true;
    m_txDepth = 0;
    // Sheet and report statements with correlated sub-selects spend most of their time
    // compiling under JIT; the server's own settings are not ours to change.
    executeDirect(QStringLiteral("set jit = off"));
}

void Connection::close() {
    if (!m_dbc) return;
    if (m_open) {
        if (m_txDepth > 0) {
            SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_ROLLBACK);
            ++m_txSerial;
        }
        SQLDisconnect(m_dbc);
    }
    SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
    m_dbc = nullptr;
    m_open = false;
    m_txDepth = 0;
}

void Connection::executeDirect(const QString& sql) {
    SQLHSTMT st = nullptr;
    CheckOdbc(SQLAllocHandle(SQL_HANDLE_STMT, handle(), &st), SQL_HANDLE_DBC, m_dbc, "SQLAllocHandle(STMT)");
    const SQLRETURN rc = SQLExecDirectW(st, const_cast<SQLWCHAR*>(ToSqlW(sql)), SQL_NTS);
    try {
        CheckOdbc(rc, SQL_HANDLE_STMT, st, "SQLExecDirect");
    } catch (...) {
        SQLFreeHandle(SQL_HANDLE_STMT, st);
        throw;
    }
    SQLFreeHandle(SQL_HANDLE_STMT, st);
}

void Connection::begin() {
    if (m_txDepth++ > 0) return;
    try {
        CheckOdbc(SQLSetConnectAttrW(handle(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
                  SQL_HANDLE_DBC, m_dbc, "SQLSetConnectAttr(AUTOCOMMIT OFF)");
    } catch (...) {
        m_txDepth = 0;
        throw;
    }
}

void Connection::endTransaction(bool doCommit) {
    if (m_txDepth <= 0) throw UsageError(QStringLiteral("Транзакция не начата"));
    if (--m_txDepth > 0 && doCommit) return;  // an inner scope commits with the outer one
    m_txDepth = 0;
    ++m_txSerial;
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, m_dbc, doCommit ? SQL_COMMIT : SQL_ROLLBACK);
    SQLSetConnectAttrW(m_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    CheckOdbc(rc, SQL_HANDLE_DBC, m_dbc, doCommit ? "commit" : "rollback");
}

void Connection::commit() { endTransaction(true); }
void Connection::rollback() { endTransaction(false); }

}  // namespace db
