#pragma once
// The unified time-sheet form printed: A4 landscape, four lines per worker (the codes and the hours of
// each half month), the days and hours worked per half and per month, the column headings again on
// every page, the note on absences and the signature lines at the end.
#include "core/reports/Band.h"
#include "core/timesheets/T13.h"

#include <QString>

namespace db { class Connection; }

namespace reports {

ReportDefinition T13Definition(const timesheets::T13Form& form);
PreparedReport PrepareT13(const timesheets::T13Form& form);
// The form of the month as a PDF file. Database errors are thrown; a file that cannot be written is
// refused (db::Refused) with the reason.
void PrintT13Pdf(db::Connection& conn, const timesheets::SheetMonth& m, const QString& path);

}  // namespace reports
