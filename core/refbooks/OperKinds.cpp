/*
 * Implements the operation-kind statements: the reserved-id tests, a name count compared in the
 * program rather than on the server, and adding, renaming and guarded deletion of a kind, each run
 * as one statement on the given connection.
 */
#include "core/refbooks/OperKinds.h"
#include "core/refbooks/Statements.h"
#include "db/ReservedCodes.h"
#include "db/Command.h"
#include "db/Dataset.h"
#include "db/GuardedDelete.h"
#include "db/Transaction.h"


namespace refbooks {

bool IsLockedReserved(qint64 id) { return db::IsOneOf(id, db::kHourKinds); }

bool IsUndeletableReserved(qint64 id) {
    return db::IsOneOf(id, {db::kMaintenanceWork, db::kAveragePiecework, db::kMaintenanceWork2});
}

qint64 CountKindsNamed(db::Connection& conn, const QString& name, qint64 excludeId) {
    db::Dataset q(conn, Sql().kindNames);
    q.setParam(QStringLiteral("exclude"), excludeId);
    q.open();
    // Both sides are upper-cased here with Qt, so "Сварка" and "СВАРКА" count as the same name
    // whatever the server's collation.
    const QString wanted = name.toUpper();
    qint64 n = 0;
    for (q.first(); !q.eof(); q.next())
        if (q.field(QStringLiteral("vid")).asString().toUpper() == wanted) ++n;
    return n;
}

qint64 AddKind(db::Connection& conn, const QString& name) {
    db::Dataset q(conn, Sql().addKind);
    q.setParam(QStringLiteral("vid"), name);
    q.open();
    return q.field(QStringLiteral("id")).asInt64();
}

void RenameKind(db::Connection& conn, qint64 id, const QString& name) {
    db::Command c(conn, Sql().renameKind);
    c.setParam(QStringLiteral("vid"), name);
    c.setParam(QStringLiteral("id"), id);
    c.execute();
}

bool DeleteKind(db::Connection& conn, qint64 id) {
    // A kind still referenced stays; the lambda supplies the message of that refusal.
    return db::DeleteUnlessUsed(conn, Sql().deleteUnusedKind, Sql().kindExists, id, [] {
        return QStringLiteral("Этот вид операции используется в операциях, его нельзя удалить.");
    });
}

}  // namespace refbooks
