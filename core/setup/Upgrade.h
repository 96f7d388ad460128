#pragma once
// Brings an existing enterprise database up to what the program needs (sql/upgrade.sql, then the
// closed months and the change history of sql/month_close.sql, then the group roles of personal
// accounts and their grants of sql/roles.sql), in one transaction.
#include <QStringList>

namespace db { class Connection; }

namespace app {

// The scripts as built into the program.
QString UpgradeScript();
QString MonthCloseScript();
QString RolesScript();

// Runs the scripts in one transaction and answers what was added (empty when the database had
// everything). Rows that would break a new key stop it before anything changes: a db::DbError
// whose message lists them (SQLSTATE TB002).
QStringList UpgradeDatabase(db::Connection& conn);

}  // namespace app
