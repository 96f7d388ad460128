#pragma once
// The statements of the start-up and the database upgrade: the build stamp in accounts_dep.ver and the
// report the upgrade script leaves.
#include "db/Statement.h"

namespace setup {

struct Statements : db::StatementList {
    Statements();

    // The version row (bd, bt: the build's date and time).
    const db::Statement& firstVersion;
    const db::Statement& raiseVersion;
    const db::Statement& version;

    // What the upgrade script added (its temporary table), and whether the month close was there before.
    const db::Statement& upgradeReport;
    const db::Statement& hasMonthLock;
    // Whether the production calendar's table is there (n).
    const db::Statement& hasCalendar;
    // How many of the four group roles of personal accounts the server has.
    const db::Statement& groupRoles;
    // The program's tables a database lacks (column missing: one row per table, none when all are there).
    const db::Statement& missingTables;
    // Whether the version row's table is there (n), for the upgrade's version comparison.
    const db::Statement& hasVersionTable;
    // Every function, trigger and table rights of the program's schemas with a digest of its definition
    // (what, digest), for telling what an upgrade replaced.
    const db::Statement& definitions;
    // The group roles of personal accounts that the session's user is a member of.
    const db::Statement& sessionGroups;
};

const Statements& Sql();

}  // namespace setup
