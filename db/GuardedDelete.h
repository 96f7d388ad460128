#pragma once
// Deleting a reference row only while nothing uses it, in one statement, so that a use added
// by another client after the user's question still keeps the row.
#include <QString>

namespace db {

class Connection;

enum class Deletion { Deleted, InUse, Gone };

// Deletes the row of table whose id is :id unless the condition usedWhen (an SQL condition that
// may name :id) holds; tells whether it was deleted, kept because it is in use, or already gone.
Deletion DeleteUnlessUsed(Connection& conn, const QString& table, const QString& usedWhen, qint64 id);

}  // namespace db
