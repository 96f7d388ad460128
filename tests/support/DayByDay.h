#pragma once
// The day-by-day month rebuilds that the set-based ones replace, as they were first written: the
// month's rows deleted, then per day one query and, per group of that day, a count and an update or an
// insert, the values spliced into the text. The reference of the tests and of the benchmark.
#include "core/timesheets/SheetMonth.h"

namespace db { class Connection; }

namespace testsupport {

void DayByDayShiftRows(db::Connection& c, const timesheets::SheetMonth& m);
void DayByDayHourRows(db::Connection& c, const timesheets::SheetMonth& m);

}  // namespace testsupport
