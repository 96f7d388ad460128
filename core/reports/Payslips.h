#pragma once
// Payslips: per worker of a month his personnel number and name, the month's days and hours (by
// shift, overtime, hour records, days off), each accrual kind with its amount, the month's amount as
// the salary sheet shows it and a compact breakdown by day; printed as a block per worker, several to
// an A4 page, a block never split over two pages when it fits on one.
#include "core/reports/Band.h"
#include "core/timesheets/Accruals.h"
#include "core/timesheets/SheetMonth.h"
#include "db/Decimal.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace db { class Connection; }

namespace reports {

// Days (distinct dates) and hours of one kind of time.
struct PayslipTime {
    int days = 0;
    qint64 hours = 0;
};

// One day of the breakdown: the day's hours and money as the salary sheet rounds them.
struct PayslipDay {
    QDate date;
    bool dayOff = false;  // an entry priced as on a day off, or an hour record of a day off
    qint64 hours = 0;
    Decimal amount;
};

struct Payslip {
    qint64 workerId = 0;
    QString personnelNumber;  // the ERP person's code, else the worker's id
    QString name;
    PayslipTime shifts[3];    // shift entries of shifts 1, 2, 3
    PayslipTime overtime;     // entries of the overtime shift
    PayslipTime hourly;       // hour records (maintenance, average piecework)
    PayslipTime dayOff;       // of all these, the days off
    PayslipTime total;
    std::vector<timesheets::AccrualRow> accruals;  // the worker's rows, in the kinds' order
    Decimal amount;           // the salary sheet's sum over the worker's groups
    Decimal withoutRegional;  // the same without the regional coefficient
    std::vector<PayslipDay> days;
    Decimal daysAmount;       // the days' money added up (the sheet's amount unless its rows are stale)
};

struct Payslips {
    timesheets::SheetMonth month;
    std::vector<Payslip> slips;  // by name and id, as the accruals list them
};

// The month's payslips of every worker of the salary sheet, or of one. Read in one snapshot. Refuses
// (db::Refused) a month without workers on the salary sheet and a worker who is not on it.
Payslips ComputePayslips(db::Connection& conn, const timesheets::SheetMonth& m, std::optional<qint64> worker = std::nullopt);

// The pages: a block per worker.
PreparedReport PreparePayslips(const Payslips& p);

// Writes the PDF (replaced whole, or left as it was). Refuses a name not ending in .pdf and a file or
// folder that cannot be written (db::Refused), before or after reading the month.
void WritePayslipsPdf(const Payslips& p, const QString& path);
void CheckPdfName(const QString& path);

}  // namespace reports
