#pragma once
// SQL scripts run by the program itself: split into statements the way psql reads them.
#include <QString>
#include <QStringList>

namespace db {

class Connection;

// The statements of a script, without their terminating semicolons. Semicolons inside quoted texts,
// quoted names, comments and dollar-quoted bodies ($$ … $$, $tag$ … $tag$) do not end a statement.
// Lines of psql's own commands (starting with a backslash outside a statement) are left out; an
// empty statement is dropped.
QStringList SplitSqlScript(const QString& script);

// Runs every statement of the script, in order, in the connection's current transaction.
void RunSqlScript(Connection& conn, const QString& script);

}  // namespace db
