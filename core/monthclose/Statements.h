#pragma once
// The statements of the month close: the month's check, the drill-down of a sheet's figure, the change
// history and the closed months.
#include "db/Statement.h"

namespace monthclose {

struct Statements : db::StatementList {
    Statements();

    // The month's check (first, next, month, year).
    const db::Statement& check;

    // The drill-down. A worker's entries of the month (w, first, next) narrowed by what is not null of
    // smena, day and grp, and the norm tiers of their operations; one entry (id) and the tiers of one
    // operation (o_id).
    const db::Statement& entryLines;
    const db::Statement& entryTiers;
    const db::Statement& entry;
    const db::Statement& entryWorker;
    const db::Statement& operationTiers;
    // A worker's hour records of the month (w, first, next) narrowed by kinds (an array text, "{}" for
    // every kind) and by what is not null of night, day and grp.
    const db::Statement& hourLines;
    const db::Statement& workerName;   // id
    const db::Statement& groupName;    // id
    const db::Statement& workersNamed; // fio

    // The change history: a period (from, next) narrowed by what is not null of worker and table; one
    // entry's history (id); the names of the workers, products, operations, kinds and groups the
    // changes refer to (w, p, o, k, g: array texts); the workers the window offers.
    const db::Statement& history;
    const db::Statement& entryHistory;
    const db::Statement& historyNames;
    const db::Statement& historyWorkers;

    // Closed months (y, m).
    const db::Statement& isClosed;
    const db::Statement& close;
    const db::Statement& reopen;
    // The copy of the reference rows a closed month reads (y, m): kept by the close, dropped by the opening.
    const db::Statement& closedMonths;
};

const Statements& Sql();

}  // namespace monthclose
