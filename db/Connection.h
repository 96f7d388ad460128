#pragma once
// One ODBC connection, opened with a full connection string and never prompting. A lost connection
// is noticed here, in one place: the statement that met the loss fails with ConnectionLost, and the
// next statement outside a cut-off transaction connects again with the same string and settings.
#include "db/Watchdog.h"

#include <QString>
#include <atomic>
#include <functional>
#include <mutex>
#include <sql.h>

namespace db {

class DbError;
class Params;

// Sees each statement as it is sent on a connection: its text (named parameters as written) and its
// values (none for a statement sent directly). For tracing and for the benchmark, which sends the same
// statements again over the server's own client library.
using StatementTrace = std::function<void(const QString& sql, const Params* params)>;

// The settings the program makes for its own session after every connect, each best-effort so that
// an older server or a restricted role still lets the program in.
struct SessionSettings {
    int lockTimeoutMs = 5000;         // a row or worker lock held by another client: give up after this
    int statementTimeoutMs = 60000;   // a stalled server: give up after this (LongStatements for the heavy ones)
    // A server that does not answer at all (a stopped backend, a dropped network path) cannot time a
    // statement out: the client cuts the connection this long after the statement timeout.
    int watchdogMarginMs = 15000;
};

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Connects with the string as given and applies the session settings.
    void open(const QString& connectionString);
    void close();
    // Opened by the program and not closed since (the session itself may be lost for the moment).
    bool isOpen() const { return m_wanted; }
    // A session is there now.
    bool isConnected() const { return m_dbc != nullptr && !m_lost; }
    const QString& connectionString() const { return m_connStr; }

    void setSessionSettings(const SessionSettings& s);
    const SessionSettings& sessionSettings() const { return m_settings; }
    // The name the server shows for this session (pg_stat_activity); kept across reconnects.
    void setApplicationName(const QString& name);
    const QString& applicationName() const { return m_appName; }
    // Sets the statement timeout of this session now (0 = none); kept until set again or reconnected.
    void setStatementTimeout(int ms);
    // Cancels the action running on this connection, from any thread: the server is asked to cancel
    // the statement under way, and every statement after it fails at once as cancelled (SQLSTATE
    // 57014), until allowCalls(). For a connection of its own that runs one long action.
    void cancel();
    void allowCalls();
    bool cancelled() const { return m_cancelled; }
    // The statement under way, for cancel(); set and cleared around each call (RunningStatement).
    void setRunning(SQLHSTMT st);

    // The session's socket as the watchdog knows it (-1 when not known).
    int sessionSocket() const { return m_socket; }
    // How many times the connection was made again after a loss.
    int reconnects() const { return m_reconnects; }

    // Runs a statement without parameters and without a result (SET, DDL).
    void executeDirect(const QString& sql);
    // Sets (or, with an empty function, drops) the trace of the statements sent from now on.
    void setTrace(StatementTrace trace) { m_trace = std::move(trace); }
    const StatementTrace& trace() const { return m_trace; }

    // Bounds one call to the server for as long as the guard lives (see db/Watchdog.h): the session's
    // statement timeout plus the margin, nothing while no timeout is set or the socket is unknown.
    WatchdogGuard watch() { return WatchdogGuard(m_socket, watchLimit(), &m_cut); }

    // Transactions: used through db::Transaction, which nests and rolls back unless committed.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return m_txDepth > 0; }
    // Counts the transactions that have ended, so a scope can tell that its unit is over.
    quint64 transactionSerial() const { return m_txSerial; }

    // The session's handle; connects again first when the session was lost outside a transaction.
    // Throws ConnectionLost while a transaction that lost its session is still open, or when
    // connecting again fails.
    SQLHDBC handle();

    // Every failed call on this connection passes its error here: a lost session is noted and the
    // error becomes ConnectionLost; any other error (and a ConnectionLost already noted) is left for
    // the caller to rethrow.
    void noteFailure(const DbError& e);

private:
    friend class Transaction;
    void connect();
    void dropSession();
    void applySettings();
    bool tryExecute(const QString& sql);  // false when it failed
    // The error means the session is gone: by its SQLSTATE or text, or as the driver itself says.
    bool isLoss(const DbError& e) const;
    void endTransaction(bool commit);
    std::chrono::milliseconds watchLimit() const;
    SQLHENV m_env = nullptr;
    SQLHDBC m_dbc = nullptr;
    bool m_wanted = false;
    bool m_lost = false;
    bool m_txBroken = false;  // the open transaction lost its session
    int m_txDepth = 0;
    quint64 m_txSerial = 0;
    int m_reconnects = 0;
    QString m_connStr;
    QString m_appName;
    SessionSettings m_settings;
    int m_statementTimeoutMs = 0;  // as set on the session now
    int m_socket = -1;             // the session's socket, for the watchdog; -1 when not known
    std::atomic<bool> m_cut{false};  // the watchdog cut the session
    std::atomic<bool> m_cancelled{false};
    std::mutex m_runningMutex;
    SQLHSTMT m_running = nullptr;
    StatementTrace m_trace;
};

// Marks a statement as the one under way on its connection while the guard lives, so that cancel()
// can reach it; throws the cancellation when the connection's action was cancelled already.
class RunningStatement {
public:
    RunningStatement(Connection& conn, SQLHSTMT st);
    ~RunningStatement();
    RunningStatement(const RunningStatement&) = delete;
    RunningStatement& operator=(const RunningStatement&) = delete;
private:
    Connection& m_conn;
};

// Raises the statement timeout for the heavy statements of one action (month rebuilds, reports)
// and puts the session's own back when it ends.
class LongStatements {
public:
    explicit LongStatements(Connection& conn, int ms = 600000);
    ~LongStatements();
    LongStatements(const LongStatements&) = delete;
    LongStatements& operator=(const LongStatements&) = delete;
private:
    Connection& m_conn;
};

}  // namespace db
