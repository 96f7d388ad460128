#pragma once
// The printed month time sheet: A4 landscape, one line per worker with his hours of the 31 days of
// the month summed over all his time-sheet rows (every shift) and their total. No grand total.
#include "core/reports/Band.h"
#include "core/timesheets/SheetMonth.h"

#include <QString>
#include <memory>

namespace db { class Connection; }

namespace reports {

// The bands: the header (the month "Март 2024 г.", the day numbers 1 to 31 between dotted lines,
// "Итого"), a line per worker (the name, the 31 day figures, the bold total), the page number.
// The rows are those of timesheets::ShiftMonthSql: fio, sd1 … sd31. A day without any figure prints
// blank and counts 0 in the total.
ReportDefinition TimesheetDefinition(const timesheets::SheetMonth& m);

// Reads the month (bound parameters mnth and yea; one line per worker, also for two workers of the
// same name) and lays it out. Database errors are thrown.
PreparedReport PrepareTimesheet(db::Connection& conn, const timesheets::SheetMonth& m);
// The same lines, to be laid out page by page as the preview wants them.
std::shared_ptr<PageMaker> TimesheetPages(db::Connection& conn, const timesheets::SheetMonth& m);

// The printed month sheet as a PDF file, for the command line. Database errors are thrown; a file that
// cannot be written is refused (db::Refused) with the reason.
void PrintTimesheetPdf(db::Connection& conn, const timesheets::SheetMonth& m, const QString& path);

}  // namespace reports
