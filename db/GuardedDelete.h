#pragma once
// Deleting a reference row only while nothing uses it, in one statement, so that a use added
// by another client after the user's question still keeps the row.
#include <QString>
#include <functional>

namespace db {

class Connection;
struct Statement;

// Runs deleteUnlessUsed (deletes the row :id unless a condition of use holds) and, when it deleted
// nothing, countById (the column cnt: whether the row :id is still there). A row kept because it is
// in use is refused (db::Refused) with the text inUse gives (read after the delete found the use)
// and the caption; answers false when the row was already gone, true when it was deleted.
bool DeleteUnlessUsed(Connection& conn, const Statement& deleteUnlessUsed, const Statement& countById, qint64 id,
                      const std::function<QString()>& inUse, const QString& caption = QString());

}  // namespace db
