#pragma once
// Brings an existing enterprise database up to what the program needs (sql/upgrade.sql, then the
// closed months and the change history of sql/month_close.sql, then the group roles of personal
// accounts and their grants of sql/roles.sql), in one transaction.
#include "core/setup/Version.h"
#include "db/DbError.h"

#include <QStringList>

namespace db { class Connection; }

namespace app {

// The scripts as built into the program.
QString UpgradeScript();
QString MonthCloseScript();
QString CalendarScript();
QString RolesScript();
QString AccrualsScript();
QString RevisionsScript();
QString BrigadeScript();

// What an upgrade did: the lines of what it added and of what it replaced (a function, a trigger or
// the rights on a table whose definition changed). Both empty: the database had everything.
struct UpgradeReport {
    QStringList added, replaced;
};

// The database has seen a newer program than this one: an older program must not bring its older
// functions and rules into it.
class NewerDatabase : public db::Refused {
public:
    using db::Refused::Refused;
};

// Runs the scripts in one transaction. Refuses before anything changes: a database without the
// program's tables (db::Refused listing them), one whose recorded version is newer than program
// (NewerDatabase), tables held by other sessions for longer than lockWaitMs (db::Refused). Rows that
// would break a new key stop it too: a db::DbError whose message lists them (SQLSTATE TB002).
UpgradeReport UpgradeDatabase(db::Connection& conn, BuildStamp program, int lockWaitMs = 60000);

}  // namespace app
