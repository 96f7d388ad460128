#include "db/GuardedDelete.h"
#include "db/Command.h"
#include "db/Dataset.h"
#include "db/Transaction.h"

namespace db {

Deletion DeleteUnlessUsed(Connection& conn, const Statement& deleteUnlessUsed, const Statement& countById, qint64 id) {
    Transaction tx(conn);
    Command del(conn, deleteUnlessUsed);
    del.setParam(QStringLiteral("id"), id);
    Deletion result = Deletion::Deleted;
    if (del.execute() == 0) {
        Dataset q(conn, countById);
        q.setParam(QStringLiteral("id"), id);
        q.open();
        result = q.field(QStringLiteral("cnt")).asInt64() > 0 ? Deletion::InUse : Deletion::Gone;
    }
    tx.commit();
    return result;
}

}  // namespace db
