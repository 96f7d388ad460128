#include "db/Transaction.h"
#include "db/Connection.h"
#include "db/DbError.h"

namespace db {

Transaction::Transaction(Connection& conn) : m_conn(conn) {
    m_conn.begin();
    m_serial = m_conn.transactionSerial();
}

Transaction::~Transaction() {
    if (m_done) return;
    try { rollback(); } catch (...) {}
}

void Transaction::commit() {
    if (m_done) return;
    m_done = true;
    // an inner scope rolled the unit back: committing now would report a loss as success
    if (m_conn.transactionSerial() != m_serial)
        throw UsageError(QStringLiteral("Транзакция уже отменена, изменения не сохранены"));
    m_conn.commit();
}

void Transaction::rollback() {
    if (m_done) return;
    m_done = true;
    // an inner scope's rollback already ended the whole unit
    if (m_conn.transactionSerial() == m_serial && m_conn.inTransaction()) m_conn.rollback();
}

}  // namespace db
