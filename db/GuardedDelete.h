#pragma once
// Deleting a reference row only while nothing uses it, in one statement, so that a use added
// by another client after the user's question still keeps the row.
#include <QString>
#include <functional>

namespace db {

class Connection;

// Deletes the row of table whose id is :id unless the condition usedWhen (an SQL condition that
// may name :id) holds. A row kept because it is in use is refused (db::Refused) with the text inUse
// gives (read after the delete found the use) and the caption; answers false when it was already gone.
bool DeleteUnlessUsed(Connection& conn, const QString& table, const QString& usedWhen, qint64 id,
                      const std::function<QString()>& inUse, const QString& caption = QString());

}  // namespace db
