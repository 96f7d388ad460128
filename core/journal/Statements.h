#pragma once
// The statements of the shift journal: the journal's views of a day, the entry and its team, the hour
// records, the painting pay, the time-sheet day rewrite and the locks.
#include "db/Statement.h"

namespace journal {

struct DayRowFamily;

// The two statements that rewrite the touched days of one family of time-sheet rows (arrays bound as
// texts: :w, one per key, :d).
struct DayStatements {
    const db::Statement& over;     // the first day whose total does not fit a cell
    const db::Statement& rewrite;  // the touched days updated or inserted, the rows left empty deleted
};

struct Statements : db::StatementList {
    Statements();

    // The entries of one view of a day (data; ok: the status never listed), with the worker known by his
    // id or his ERP code, the product kind's name and the money to kopecks.
    const db::Statement& view1;
    const db::Statement& view2;
    const db::Statement& view3;
    const db::Statement& view4;

    // Entries.
    const db::Statement& insertEntry;     // every column; answers cur_id (today null: the moment of entry)
    const db::Statement& updateEntry;     // the entry :id rewritten from the editor's values
    const db::Statement& duplicates;      // entries like the draft other than :self
    const db::Statement& erpWorkerCount;  // persons with id :w or ERP code :code
    const db::Statement& setStatus;       // the acceptance status :ok of entry :id
    const db::Statement& deleteEntry;
    const db::Statement& productWorkers;  // the workers with entries of product :id
    const db::Statement& deleteProductEntries;

    // The team of an entry, staged before it is written.
    const db::Statement& stageMember;
    const db::Statement& stagedMembers;  // with the worker's reference row, in staging order
    const db::Statement& entryWorker;    // the worker of entry :id (no row: the entry is gone)
    const db::Statement& stagedCount;
    const db::Statement& dropOrphans;    // staging rows whose worker was deleted
    const db::Statement& dropStagedById;
    const db::Statement& dropStaged;     // an entry's whole team
    const db::Statement& dropStagedRow;  // one row of the owner

    // Hour records.
    const db::Statement& hoursList;     // the records of day d_date with names, amount and marks
    const db::Statement& hourKinds;     // the kinds with their hourly rates, summ = price × cnt
    const db::Statement& workerCount;   // reference-book workers with id :w
    const db::Statement& addHours;
    const db::Statement& changeHours;
    const db::Statement& deleteHours;
    const db::Statement& averageRate;   // the month's average-piecework rates (first, next, m, y)

    // Painting pay.
    const db::Statement& operationChoice;  // the day's entries per worker, kind and colour (i_smena, d_date)
    const db::Statement& composition;
    const db::Statement& compositionTotals;
    const db::Statement& addPaintingItem;
    const db::Statement& dropPaintingItem;
    const db::Statement& dropComposition;        // all of the owner's
    const db::Statement& dropWorkerComposition;  // the owner's for worker :p_id

    // Locks.
    const db::Statement& lockMonthShared;
    const db::Statement& lockMonth;

    // The production calendar: the kind of day :d (no row: the day is not in the calendar), the kinds of
    // the days of year :y in date order, and an administrator's change of one day's kind.
    const db::Statement& dayKind;
    const db::Statement& yearKinds;
    const db::Statement& setDayKind;

    // The day rewrites of the shift rows and of the hour rows.
    const DayStatements shiftDays;
    const DayStatements hourDays;
    // The rewrite statements of a family (ShiftRows() or HourRows()).
    const DayStatements& daysOf(const DayRowFamily& family) const;
};

const Statements& Sql();

}  // namespace journal
