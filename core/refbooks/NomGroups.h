#pragma once
// Statements behind the nomenclature groups: the list, saving a group, and deleting a group only
// while no product, hour record or shift entry uses it.
#include "db/Statement.h"

#include <QString>

namespace db { class Connection; }

namespace refbooks {

// The groups list: every nomenclature group by name, with "V" in s_excl for an excluded one.
const db::Statement& GroupsListSql();

// What still uses a group: its products, the hour records booked to it and the shift entries of its products.
struct GroupUsage {
    qint64 products = 0;
    qint64 hours = 0;
    qint64 entries = 0;
    bool any() const { return products > 0 || hours > 0 || entries > 0; }
};
GroupUsage CountGroupUsage(db::Connection& conn, qint64 groupId);
// The refusal for a group in use; empty when it is not used.
QString GroupInUseMessage(const GroupUsage& usage);

// New groups are written as level-2 items of the classifier, so that the list shows them.
void AddGroup(db::Connection& conn, const QString& name, bool excluded);
void ChangeGroup(db::Connection& conn, qint64 groupId, const QString& name, bool excluded);
// Deletes the group if nothing uses it by now; a group put to use since the user's question is refused
// (db::Refused, caption "Удаление") with what uses it. Answers false when it was already gone.
bool DeleteUnusedGroup(db::Connection& conn, qint64 groupId);

// The list's search: names that begin with the text, without regard to letter case.
QString GroupsSearchFilter(const QString& text);

}  // namespace refbooks
