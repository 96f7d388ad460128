#pragma once
// The month sheets without windows: the statements of the sheet by shifts and of the monthly sheet in
// its four modes (piecework, maintenance work, average piecework, general), the footer sums, and the
// workbook exports that the windows and the command line share.
#include "core/timesheets/SheetMonth.h"

#include "db/Statement.h"

#include <QString>
#include <functional>
#include <optional>

namespace db { class Connection; class Dataset; }
namespace excel { class ExcelRef; }

namespace timesheets {

// The modes of the monthly sheet.
inline constexpr int kPieceworkMode = 9;
inline constexpr int kMaintenanceMode = 14;
inline constexpr int kAverageMode = 15;
inline constexpr int kGeneralMode = 17;
bool IsSheetMode(int mode);

// The statement of a mode: H_Tabel0, H_Tabel7777, H_Tabel7778, H_Tabel_all. Parameters d_date1 … d_date6
// (d_date8 in mode 17) and i_year, i_month.
const db::Statement& SheetSql(int mode);
// The window title of a mode: "Табель сделка (27)" …
QString SheetTitle(int mode);
// Sets a mode's statement as the month reads it (a closed month its frozen reference rows) and binds
// its parameters: odd d_date the next month's first day, even the first day. Without a reading the
// month is asked for one through the dataset's connection. Rows the dataset shows stay until it is
// read again (the Bind… functions all do so).
void BindSheet(db::Dataset& q, int mode, const SheetMonth& m);
void BindSheet(db::Dataset& q, int mode, const SheetMonth& m, const db::MonthReading& reading);

// The footer sums: "Сделка:", "Хоз. работы:", "Ср. сдел.:" and "Итого:" (all_price: the entries' money
// and the hour records' money of every kind; the sum of the parts that exist, empty only when the
// month has neither).
struct SheetFooter {
    std::optional<db::Decimal> piecework, maintenance, average, total;  // empty: nothing in the month
};
SheetFooter ReadFooter(db::Connection& conn, const SheetMonth& m);

// The sheet by shifts: one shift's (1 … 3; any other counts as 1) month rows with the worker's month
// money (H_Tabel_1 … H_Tabel_3 of the data module), parameters mnth, yea, date1, date2.
// BindShiftSheet sets the statement of the dataset's shift as the month reads it.
const db::Statement& ShiftSheetSql(int smena);
void BindShiftSheet(db::Dataset& q, int smena, const SheetMonth& m);
// The month's hours per worker and day over all his rows (shifts and hour records), parameters mnth and
// yea: fio, sd1 … sd31. One line per worker, also for two workers of the same name.
const db::Statement& ShiftMonthSql();

// Export progress: rows written and rows in all, after the header and after every row.
using ExportProgress = std::function<void(int done, int total)>;

// The sheet by shifts into a new workbook: the title, "Фамилия И.О.", the day numbers and "Итого", then
// per worker his hours of each day and their total. A workbook that cannot be opened or saved is
// refused (db::Refused). Database errors are thrown before the workbook is opened.
void ExportShiftSheet(db::Connection& conn, const SheetMonth& m, excel::ExcelRef& xl, const ExportProgress& progress);
// A monthly sheet (mode 9, 14, 15 or 17) into a new workbook: the title, the headers (all 31 day
// numbers), then one line per row of the mode's statement.
void ExportMonthSheet(db::Connection& conn, int mode, const SheetMonth& m, excel::ExcelRef& xl,
                     const ExportProgress& progress);
// The same from rows already read (an open dataset of the mode's statement), as a window shows them.
void ExportMonthRows(const db::Dataset& rows, int mode, const SheetMonth& m, excel::ExcelRef& xl,
                    const ExportProgress& progress);

}  // namespace timesheets
