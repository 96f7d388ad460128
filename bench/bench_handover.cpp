// The month handed over at factory scale: each file the payroll office takes out of the program for a
// month, timed through the program's own code, and each checked against the sheet it must agree with
// (the accruals and the payslips per worker against the salary sheet, the T-13 form's hours per worker
// and day against the sheet by shifts). A disagreement fails the run.
//   bench_handover <database> <server> [month year]
#include "Timing.h"
#include "db/ConnectionString.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "core/timesheets/Accruals.h"
#include "core/timesheets/GroupSheets.h"
#include "core/timesheets/SheetMonth.h"
#include "core/timesheets/MonthSheet.h"
#include "core/timesheets/Statements.h"
#include "core/timesheets/T13.h"
#include "core/excel/ExcelBridge.h"
#include "core/reports/Payslips.h"
#include "core/reports/T13Report.h"

#include <QGuiApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <algorithm>
#include <map>

namespace {
using bench::Line;
using bench::Ms;
using timesheets::SheetMonth;

// Per worker the salary sheet's sum, from the sheet's own statement.
std::map<qint64, db::Decimal> SalaryPerWorker(db::Connection& conn, const SheetMonth& m) {
    // Runs the salary sheet's own statement for the month and adds up sum_all per id_p, so a
    // worker who appears on several rows of the sheet gets one total; the map is ordered by worker
    // id.
    db::Dataset q(conn);
    timesheets::BindSalarySheet(q, m);
    q.open();
    std::map<qint64, db::Decimal> out;
    for (q.first(); !q.eof(); q.next()) out[q.field(QStringLiteral("id_p")).asInt64()] += db::Decimal::Of(q.field(QStringLiteral("sum_all")));
    return out;
}

// Whole kilobytes, rounded down: a file of 1500 bytes shows as "(1 KB)", and a file that is not
// there shows as "(0 KB)".
QString Size(const QString& path) { return QStringLiteral("(%1 KB)").arg(QFileInfo(path).size() / 1024); }
}  // namespace

int main(int argc, char** argv) {
    // A platform already set in the environment is kept; otherwise the offscreen one lets the
    // program run without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);  // fonts and PDF need it; no display
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_handover <database> <server> [month year]\n");
        return 2;
    }
    // Month and year are taken only when both are given (more than four arguments); with just one
    // of them it is ignored and the month is 03.2024.
    const SheetMonth m{argc > 4 ? std::atoi(argv[3]) : 3, argc > 4 ? std::atoi(argv[4]) : 2024};
    db::Connection conn;
    conn.open(app::BuildConnectionString(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2])));
    db::LongStatements longer(conn);
    QTemporaryDir out;
    int faults = 0;
    std::printf("\nthe month handed over, %02d.%d                                ms (best of 3)\n", m.month, m.year);

    // accruals: computed, then each file; the per-worker sums against the salary sheet
    timesheets::Accruals a;
    // The accruals of the last of the three runs stay in a, and the row count and the checks below
    // use them.
    Line(QStringLiteral("accruals computed"), Ms([&] { a = timesheets::ComputeAccruals(conn, m); }, 3));
    const QString csv = out.filePath(QStringLiteral("accruals.csv")), xlsx = out.filePath(QStringLiteral("accruals.xlsx"));
    for (const QString& file : {csv, xlsx}) {
        // Each timed run computes the accruals afresh and then writes them, so the line shows the
        // whole export, not the write alone; the format follows the file's suffix.
        const double ms = Ms([&] { timesheets::WriteAccruals(timesheets::ComputeAccruals(conn, m), file); }, 3);
        Line(QStringLiteral("accruals, whole %1 export (%2 rows)").arg(QFileInfo(file).suffix()).arg(a.rows.size()), ms, Size(file));
    }
    {
        std::map<qint64, db::Decimal> got;
        for (const auto& r : a.rows) got[r.workerId] += r.amount;
        const auto sheet = SalaryPerWorker(conn, m);
        db::Decimal total;
        for (const auto& [w, sum] : sheet) {
            total += sum;
            // got[w] adds a zero sum for a sheet worker who has no accrual rows, so that worker is
            // reported here, and the size check below then catches accrual workers who are not on
            // the sheet.
            if (got[w] != sum) {
                ++faults;
                std::printf("FAULT accruals of worker %lld: %s, salary sheet %s\n", w, qPrintable(got[w].toString()), qPrintable(sum.toString()));
            }
        }
        // The grand total of the accruals must also equal the sum of the sheet's per-worker sums.
        if (got.size() != sheet.size() || a.amount != total) {
            ++faults;
            std::printf("FAULT accruals total %s over %zu workers, salary sheet %s over %zu\n", qPrintable(a.amount.toString()),
                        got.size(), qPrintable(total.toString()), sheet.size());
        }
        std::printf("accruals = salary sheet for %zu workers, total %s\n", sheet.size(), qPrintable(total.toString(u",", 2)));
    }

    // payslips: all of the month in one PDF; each slip's amount against the salary sheet
    {
        const auto sheet = SalaryPerWorker(conn, m);
        reports::Payslips slips;
        // Computed and written once each, so the whole-export line is the sum of the two single
        // timings.
        const double compute = Ms([&] { slips = reports::ComputePayslips(conn, m); });
        Line(QStringLiteral("payslips computed (%1 workers)").arg(slips.slips.size()), compute, QStringLiteral("(one run)"));
        const QString pdf = out.filePath(QStringLiteral("payslips.pdf"));
        const double write = Ms([&] { reports::WritePayslipsPdf(slips, pdf); });
        Line(QStringLiteral("payslips, PDF of all"), write, Size(pdf));
        Line(QStringLiteral("payslips, whole export"), compute + write);
        // The worker with the largest sheet sum, or 0 when the sheet is empty; when several share
        // the largest sum, max_element returns the first, which is the lowest id.
        const qint64 busiest = sheet.empty() ? 0 : std::max_element(sheet.begin(), sheet.end(), [](const auto& x, const auto& y) {
                                                     return x.second < y.second;
                                                 })->first;
        // Each run writes the one-worker slip over payslips.pdf; the size printed above was taken
        // from the PDF of all workers, before this.
        Line(QStringLiteral("payslip of one worker, computed and printed"),
             Ms([&] { reports::WritePayslipsPdf(reports::ComputePayslips(conn, m, busiest), pdf); }, 3));
        // Each slip must match a sheet worker with an equal amount; the count check after the loop
        // catches sheet workers who have no slip.
        for (const auto& slip : slips.slips) {
            const auto it = sheet.find(slip.workerId);
            if (it == sheet.end() || it->second != slip.amount) {
                ++faults;
                std::printf("FAULT payslip of worker %lld: %s\n", slip.workerId, qPrintable(slip.amount.toString()));
            }
        }
        if (slips.slips.size() != sheet.size()) {
            ++faults;
            std::printf("FAULT %zu payslips for %zu workers of the salary sheet\n", slips.slips.size(), sheet.size());
        }
        std::printf("payslips = salary sheet for %zu workers\n", slips.slips.size());
    }

    // the T-13 form: workbook and PDF; each worker's day hours against the sheet by shifts
    {
        timesheets::T13Form form;
        Line(QStringLiteral("T-13 computed"), Ms([&] { form = timesheets::ComputeT13(conn, m); }, 3));
        excel::SetExportDir(out.path());
        // The open-file hook is replaced by one that does nothing and answers true for any path.
        excel::SetOpenFileHook([](const QString&) { return true; });
        QString book;
        // book ends up holding the workbook path of the last of the three runs, and that is the
        // file whose size is printed.
        const double xlsx = Ms([&] {
            excel::ExcelRef xl;
            timesheets::ExportT13(conn, m, xl);
            book = xl.filePath();
        }, 3);
        Line(QStringLiteral("T-13, whole workbook export (%1 workers)").arg(form.workers.size()), xlsx, Size(book));
        const QString pdf = out.filePath(QStringLiteral("t13.pdf"));
        const double print = Ms([&] { reports::PrintT13Pdf(conn, m, pdf); }, 3);
        Line(QStringLiteral("T-13, whole PDF"), print, Size(pdf));
        std::map<qint64, const timesheets::T13Worker*> byId;
        for (const auto& w : form.workers) byId[w.id] = &w;
        db::Dataset q(conn);
        // The shift-month statement gets person.id as pid in its select list, so each sheet row
        // can be matched with a T-13 worker; the replacement works only when the statement
        // contains exactly this text.
        q.setSql(timesheets::ReadingOf(conn, m).sql(QString(timesheets::ShiftMonthSql().sql).replace(
            QStringLiteral("select person.s_caption fio,"), QStringLiteral("select person.id as pid, person.s_caption fio,"))));
        q.setParam(QStringLiteral("mnth"), m.month);
        q.setParam(QStringLiteral("yea"), m.year);
        q.open();
        int compared = 0;
        for (q.first(); !q.eof(); q.next()) {
            const qint64 id = q.field(QStringLiteral("pid")).asInt64();
            const auto it = byId.find(id);
            int sheetHours = 0;
            // Columns sd1 to sdN are read for the month's days; for 31 days that is sd1..sd31. A
            // day is compared only when the worker is on the form, and the month's sum is still
            // added up either way.
            for (int d = 1; d <= m.days(); ++d) {
                const int h = q.field(QStringLiteral("sd%1").arg(d)).asInteger();
                sheetHours += h;
                if (it != byId.end() && it->second->days[size_t(d - 1)].total != h) {
                    ++faults;
                    std::printf("FAULT T-13 worker %lld day %d: %d hours, sheet by shifts %d\n", id, d,
                                it->second->days[size_t(d - 1)].total, h);
                }
            }
            // A sheet row whose worker is not on the form counts as a fault here.
            if (it == byId.end() || it->second->totalHours() != sheetHours) {
                ++faults;
                std::printf("FAULT T-13 worker %lld: month hours differ from the sheet by shifts (%d)\n", id, sheetHours);
            }
            ++compared;
        }
        // compared counts the sheet's rows, so form workers that are missing from the sheet show
        // up as a difference in the count.
        if (compared != int(form.workers.size())) {
            ++faults;
            std::printf("FAULT T-13 has %zu workers, the sheet by shifts %d\n", form.workers.size(), compared);
        }
        std::printf("T-13 hours = sheet by shifts for %d workers, every day\n", compared);
    }
    // Exit 1 when any comparison failed, even if every export worked.
    return faults ? 1 : 0;
}
