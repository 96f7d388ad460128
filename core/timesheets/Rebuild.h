#pragma once
// The month rebuilds of the time-sheet rows (accounts_dep.h_tabel): each family of rows of a month is
// deleted and written anew from its source by two set-based statements in one transaction, under the
// month's exclusive lock, so that a rebuild never meets another rebuild or an editing window's day
// write half-way. A failed rebuild leaves the month as it was.
#include "core/timesheets/SheetMonth.h"

#include <QString>

namespace db { class Connection; }

namespace timesheets {

// The shift rows (smena > 0) from the shift entries: per worker and shift, each day the sum of the hours
// of his entries of that shift and day (0 when they have none), days without entries empty. Entries of
// another month and the rows of hour records are not touched. A day whose sum does not fit its cell is
// refused (db::Refused) and nothing changes.
void RebuildShiftRows(db::Connection& conn, const SheetMonth& m);

// The rows of hour records (smena 0) from accounts_dep.fatigue: per worker, kind, night flag and
// nomenclature group, each day the sum of the records' hours. Records without a group keep a row of
// their own with an empty group; records without a worker, kind or night flag cannot be placed and are
// refused (db::Refused) with the first of them named, as is a day that does not fit its cell.
void RebuildHourRows(db::Connection& conn, const SheetMonth& m);

// The statements (timesheets::Sql(): deleteShiftRows, insertShiftRows, deleteHourRows, insertHourRows) take
// the month, the year and the month's half-open range first … next. The rows a rebuild writes are also
// selects of their own (shiftRows, hourRows; first and next only), so that the month's rows can be
// compared with them. Shift rows: smena, w_id, d1 … d31. Rows of hour records: i_type, w_id, i_night,
// id_nom, d1 … d31.

}  // namespace timesheets
