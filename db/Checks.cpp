/*
 * Runs a count statement on a fresh dataset and reads its cnt column, and turns any nonzero count
 * into a db::Refused exception before a save writes.
 */
#include "db/Checks.h"
#include "db/Dataset.h"
#include "db/DbError.h"

namespace db {

qint64 CountOf(Connection& conn, const Statement& sql, const Params& params) {
    Dataset q(conn);
    q.setSql(sql);
    q.params() = params;
    q.open();
    return q.field(QStringLiteral("cnt")).asInt64();
}

void RefuseIfExists(Connection& conn, const Statement& sql, const Params& params, const QString& message) {
    if (CountOf(conn, sql, params) > 0) throw Refused(message);
}

}  // namespace db
