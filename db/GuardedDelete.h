#pragma once
// Deleting a reference row only while nothing uses it, in one statement, so that a use added
// by another client after the user's question still keeps the row.
#include <QtGlobal>

namespace db {

class Connection;
struct Statement;

enum class Deletion { Deleted, InUse, Gone };

// Runs deleteUnlessUsed (deletes the row :id unless a condition of use holds) and, when it deleted
// nothing, countById (the column cnt: whether the row :id is still there); tells whether the row was
// deleted, kept because it is in use, or already gone.
Deletion DeleteUnlessUsed(Connection& conn, const Statement& deleteUnlessUsed, const Statement& countById, qint64 id);

}  // namespace db
