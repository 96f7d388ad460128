/*
 * Deletes a row inside a transaction; when the guarded delete removed nothing, counts the row to
 * tell a row still in use from one already gone.
 */
#include "db/GuardedDelete.h"
#include "db/Command.h"
#include "db/Dataset.h"
#include "db/DbError.h"
#include "db/Transaction.h"

namespace db {

bool DeleteUnlessUsed(Connection& conn, const Statement& deleteUnlessUsed, const Statement& countById, qint64 id,
                      const std::function<QString()>& inUse, const QString& caption) {
    Transaction tx(conn);
    Command del(conn, deleteUnlessUsed);
    del.setParam(QStringLiteral("id"), id);
    if (del.execute() == 0) {
        Dataset q(conn, countById);
        q.setParam(QStringLiteral("id"), id);
        q.open();
        if (q.field(QStringLiteral("cnt")).asInt64() == 0) return false;  // gone meanwhile
        throw Refused(inUse(), QString(), caption);
    }
    // Only an actual deletion reaches the commit.
    tx.commit();
    return true;
}

}  // namespace db
