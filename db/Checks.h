#pragma once
// Checks a save makes before it writes: a count statement, and the refusal when it finds a row.
#include "db/Params.h"
#include "db/Statement.h"

#include <QString>

namespace db {

class Connection;

// Runs a count statement whose column is cnt, with its named parameters bound; answers the count.
qint64 CountOf(Connection& conn, const Statement& sql, const Params& params = Params());
// Refuses (db::Refused with message) when the count statement counts any row.
void RefuseIfExists(Connection& conn, const Statement& sql, const Params& params, const QString& message);

}  // namespace db
