#pragma once
// Test support: the salary sheet's sums per worker, read through the sheet's own statement, to check
// what is split or printed from it.
#include "core/timesheets/SheetMonth.h"
#include "db/Decimal.h"

#include <map>
#include <utility>

namespace db { class Connection; }

namespace testsupport {

// Per worker: his sum on the salary sheet and his sum without the regional coefficient.
std::map<qint64, std::pair<db::Decimal, db::Decimal>> SalarySheetPerWorker(db::Connection& conn, const timesheets::SheetMonth& m);

}  // namespace testsupport
