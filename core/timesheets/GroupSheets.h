#pragma once
// The sheets grouped by nomenclature group: the salary sheet (the month's money of every worker in
// each group, with and without the regional coefficient) and the maintenance and average-piecework
// hours by group; their statements and their workbooks with group and grand totals summed exactly.
#include "core/timesheets/SheetMonth.h"
#include "db/ReservedCodes.h"
#include "db/Statement.h"

#include <QString>
#include <functional>

namespace db {
class Connection;
class Dataset;
}  // namespace db
namespace excel { class ExcelRef; }

namespace timesheets {

// The kinds of the sheet by groups: maintenance works and average piecework.
inline constexpr int kGroupsMaintenance = db::kMaintenanceWork;
inline constexpr int kGroupsAverage = db::kAveragePiecework;

// Called after each exported record: records written, records in all.
using ExportProgress = std::function<void(int done, int total)>;

// The salary sheet: per group and worker sum_all (hour-record money and piecework money of the
// month) and sum_all_12 (the same without the regional coefficient, / 1.2), both to kopecks; fields
// fio, s_nom, id_nom, sum_all, sum_all_12; ordered by group name, then worker. Parameters data1 …
// data4 (BindSalarySheet, which also sets the statement as the month reads it).
const db::Statement& SalarySheetSql();
void BindSalarySheet(db::Dataset& q, const SheetMonth& m);

// The sheet by groups of a kind (7777 maintenance, 7778 average piecework): per group, worker, kind and
// day or night one row with the day hours (d1 … d31 from the time-sheet rows), i_time, f_price,
// average_price and the group's month money f_price_nom. Parameters d_date1 … d_date8, i_year,
// i_month (BindGroupSheet, which also sets the kind's statement as the month reads it). Any kind but
// maintenance counts as average piecework.
const db::Statement& GroupSheetSql(int kind);
void BindGroupSheet(db::Dataset& q, int kind, const SheetMonth& m);
// "ХОЗ. РАБОТЫ" or "СР. СДЕЛЬНАЯ"
QString GroupSheetHeading(int kind);

// The workbooks. Each reads the month anew and writes it through the bridge; the Write… forms write
// the rows of an open dataset (a window's own), leaving its position alone. A workbook that cannot be
// opened or saved is refused (db::Refused). Database errors are thrown before a workbook is opened.
void ExportSalarySheet(db::Connection& conn, const SheetMonth& m, excel::ExcelRef& xl,
                      const ExportProgress& progress = {});
void WriteSalarySheet(const db::Dataset& rows, const SheetMonth& m, excel::ExcelRef& xl,
                     const ExportProgress& progress = {});
void ExportGroupSheet(db::Connection& conn, int kind, const SheetMonth& m, excel::ExcelRef& xl,
                     const ExportProgress& progress = {});
void WriteGroupSheet(const db::Dataset& rows, int kind, const SheetMonth& m, excel::ExcelRef& xl,
                    const ExportProgress& progress = {});

}  // namespace timesheets
