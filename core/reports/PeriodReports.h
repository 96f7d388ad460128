#pragma once
// The four period reports of the reports window: "Отчет по рабочим", "Детальный отчет по рабочим",
// "Отчет по продукции" and "Детальный отчет по продукции" — their statements, their layouts on the
// band engine and one entry point for the window and the command line.
//
// A period is half-open: the first day is in, the day after the last ("по") is not. The product kind
// narrows the rows on the client (naimen=0 / naimen=1) before anything is summed.
#include "core/reports/Band.h"
#include "core/reports/ProductList.h"
#include "db/Statement.h"

#include <QDate>
#include <QString>
#include <memory>

namespace db { class Connection; class Dataset; }

namespace reports {

enum class PeriodReport { Workers, WorkersDetail, Products, ProductsDetail };

// The title line as the window sets it: "   Отчет по рабочим за период с 01.11.2026 по 30.11.2026":
// the first day and the last day of the period (the day before `to`), both with the year.
QString PeriodReportTitle(PeriodReport which, const QDate& from, const QDate& to);

// The report's statement. Parameters data1 … dataN: every odd one is the first day, every even one
// the day after the last; each pair brackets one part of the statement.
const db::Statement& PeriodReportSql(PeriodReport which);
// N of data1 … dataN.
int PeriodReportParamCount(PeriodReport which);
// Binds data1 … dataN of the report's statement.
void BindPeriod(db::Dataset& q, PeriodReport which, const QDate& from, const QDate& to);

// Money of every worker's hour records in the period, for the report footers of the worker reports:
// maintenance work (every maintenance kind) and average piecework. They do not depend on the rows
// printed (neither on the product kind nor on who has entries). Parameters data1 … data4.
const db::Statement& HourTotalsSql();
struct HourTotals {
    Decimal maintenance;  // f_sum7_all
    Decimal average;      // f_sum8_all
};
HourTotals ReadHourTotals(db::Connection& conn, const QDate& from, const QDate& to);

// The layout over the rows of PeriodReportSql(which), titled with the given line (blanks kept).
ReportDefinition PeriodReportDefinition(PeriodReport which, const QString& title, const HourTotals& totals = {});

// Reads the period (the product kind filtering the rows) and lays the report out. Database errors
// are thrown.
PreparedReport PreparePeriodReport(db::Connection& conn, PeriodReport which, const QDate& from, const QDate& to, ProductKind kind);
// The same rows, to be laid out page by page as the preview wants them.
std::shared_ptr<PageMaker> PeriodReportPages(db::Connection& conn, PeriodReport which, const QDate& from, const QDate& to,
                                             ProductKind kind);

// The prepared report written to a PDF file, for the command line. Database errors are thrown; a file
// that cannot be written is refused (db::Refused) with the reason.
void WritePeriodReportPdf(db::Connection& conn, PeriodReport which, const QDate& from, const QDate& to, ProductKind kind,
                          const QString& path);

}  // namespace reports
