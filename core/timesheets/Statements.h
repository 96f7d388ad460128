#pragma once
// The statements of the time sheets: the sheets' years, the monthly sheet in its four modes and its
// footer sums, the sheet by shifts, the salary sheet and the sheets by nomenclature group, the month
// rebuilds of the time-sheet rows and their refusals.
#include "db/Statement.h"

namespace timesheets {

struct Statements : db::StatementList {
    Statements();

    const db::Statement& years;  // y: the year offered even without rows

    // The monthly sheet (d_date1 … d_date6, d_date8 in the general mode; i_year, i_month).
    const db::Statement& piecework;
    const db::Statement& maintenance;
    const db::Statement& average;
    const db::Statement& general;
    // Its footer sums (d_date1, d_date2; the total also d_date3, d_date4).
    const db::Statement& pieceworkTotal;
    const db::Statement& maintenanceTotal;
    const db::Statement& averageTotal;
    const db::Statement& allTotal;

    // The sheet by shifts: the rows of shift 1, 2 and 3 with the worker's month money (mnth, yea, date1,
    // date2), and the month's hours per worker and day over all his rows (mnth, yea).
    const db::Statement& shift1;
    const db::Statement& shift2;
    const db::Statement& shift3;
    const db::Statement& shiftMonth;

    // The salary sheet (data1 … data4) and the sheets by group (d_date1 … d_date8, i_year, i_month).
    const db::Statement& salary;
    const db::Statement& groupsMaintenance;
    const db::Statement& groupsAverage;

    // The accruals handed to accounting: the kinds and columns as the accountant set them, the workers'
    // personnel numbers, and the money, hours and days per worker, group, accrual kind and day of a
    // period (first, next; first2, next2), read as the salary sheet reads them.
    const db::Statement& accrualKinds;
    const db::Statement& accrualColumns;
    const db::Statement& accrualPersons;
    const db::Statement& accrualDays;
    // The columns as stored, every row, and the settings' updates (kind or field; code, name, title,
    // position).
    const db::Statement& accrualColumnSettings;
    const db::Statement& updateAccrualKind;
    const db::Statement& updateAccrualColumn;

    // The unified time-sheet form: the month's time-sheet rows per worker with his personnel number,
    // name and position, each row's shift and night flag (mnth, yea); the organisation's name.
    const db::Statement& t13Rows;
    const db::Statement& t13Organisation;

    // The month rebuilds (month, year, first, next) and the rows they write (first, next).
    const db::Statement& deleteShiftRows;
    const db::Statement& shiftRows;
    const db::Statement& insertShiftRows;
    const db::Statement& deleteHourRows;
    const db::Statement& hourRows;
    const db::Statement& insertHourRows;
    // Why a rebuild was refused: a day too large for its cell, an hour record that cannot be placed.
    const db::Statement& oversizedShiftDay;
    const db::Statement& unplacedHourRecord;
    const db::Statement& oversizedHourDay;
};

const Statements& Sql();

}  // namespace timesheets
