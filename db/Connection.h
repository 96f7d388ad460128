#pragma once
// One ODBC connection, opened with a full connection string and never prompting.
#include <QString>
#include <sql.h>

namespace db {

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Connects with the string as given; on success switches JIT off for this session.
    void open(const QString& connectionString);
    void close();
    bool isOpen() const { return m_dbc != nullptr && m_open; }
    const QString& connectionString() const { return m_connStr; }

    // Runs a statement without parameters and without a result (SET, DDL).
    void executeDirect(const QString& sql);

    // Transactions: used through db::Transaction, which nests and rolls back unless committed.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return m_txDepth > 0; }
    // Counts the transactions that have ended, so a scope can tell that its unit is over.
    quint64 transactionSerial() const { return m_txSerial; }

    SQLHDBC handle() const;

private:
    friend class Transaction;
    void endTransaction(bool commit);
    SQLHENV m_env = nullptr;
    SQLHDBC m_dbc = nullptr;
    bool m_open = false;
    int m_txDepth = 0;
    quint64 m_txSerial = 0;
    QString m_connStr;
};

}  // namespace db
