#include "db/GuardedDelete.h"
#include "db/Command.h"
#include "db/Dataset.h"
#include "db/Transaction.h"

namespace db {

Deletion DeleteUnlessUsed(Connection& conn, const QString& table, const QString& usedWhen, qint64 id) {
    Transaction tx(conn);
    Command del(conn, QStringLiteral("delete from ") + table + QStringLiteral(" where id=:id and not (") + usedWhen +
                          QStringLiteral(")"));
    del.setParam(QStringLiteral("id"), id);
    Deletion result = Deletion::Deleted;
    if (del.execute() == 0) {
        Dataset q(conn);
        q.setSql(QStringLiteral("select count(*) as cnt from ") + table + QStringLiteral(" where id=:id"));
        q.setParam(QStringLiteral("id"), id);
        q.open();
        result = q.field(QStringLiteral("cnt")).asInt64() > 0 ? Deletion::InUse : Deletion::Gone;
    }
    tx.commit();
    return result;
}

}  // namespace db
