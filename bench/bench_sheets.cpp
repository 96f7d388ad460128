// Timings of the month sheets at factory scale, in one run: each set-based rebuild beside the day-by-day
// loop it replaces, each sheet's opening (statement and reading every row), each workbook export of a
// full month. Every rebuild runs in a transaction that is rolled back, so the data stays as generated.
//   bench_sheets <database> <server> [month year]
#include "../tests/support/DayByDay.h"
#include "Timing.h"
#include "db/ConnectionString.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/Transaction.h"
#include "core/excel/ExcelBridge.h"
#include "core/timesheets/GroupSheets.h"
#include "core/timesheets/MonthSheet.h"
#include "core/timesheets/Rebuild.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

namespace {
using bench::Line;
using bench::Ms;
using timesheets::SheetMonth;
}  // namespace

// Runs each measurement once in order and prints one line per result; the day-by-day loops use
// Ms's default run count, while the set-based rebuilds, openings and exports are each timed with a
// count of 3.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_sheets <database> <server> [month year]\n");
        return 2;
    }
    // Month and year are read only when both are given: with just a month (four arguments), both
    // fall back to 03.2024.
    const SheetMonth m{argc > 4 ? std::atoi(argv[3]) : 3, argc > 4 ? std::atoi(argv[4]) : 2024};
    db::Connection conn;
    conn.open(app::BuildConnectionString(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2])));
    db::LongStatements longer(conn);
    std::printf("\nmonth sheets of %02d.%d                                       ms (best of runs)\n", m.month, m.year);

    // Wraps a piece of work in a transaction that is always rolled back, so every timed run of a
    // rebuild starts from the same generated rows and the loop and set-based versions see
    // identical data.
    const auto rolledBack = [&](const std::function<void()>& f) {
        return [&conn, f] {
            db::Transaction tx(conn);
            f();
            tx.rollback();
        };
    };
    const double shiftsLoop = Ms(rolledBack([&] { testsupport::DayByDayShiftRows(conn, m); }));
    const double shiftsSet = Ms(rolledBack([&] { timesheets::RebuildShiftRows(conn, m); }), 3);
    const double hoursLoop = Ms(rolledBack([&] { testsupport::DayByDayHourRows(conn, m); }));
    const double hoursSet = Ms(rolledBack([&] { timesheets::RebuildHourRows(conn, m); }), 3);
    char ratio[64];
    Line("rebuild of the shift rows, day by day", shiftsLoop);
    // The speed-up is loop time over set-based time, rounded to whole times: a 1200 ms loop beside
    // a 12 ms rebuild prints "(100 times faster)".
    std::snprintf(ratio, sizeof ratio, "(%.0f times faster)", shiftsLoop / shiftsSet);
    Line("rebuild of the shift rows, set-based", shiftsSet, ratio);
    Line("rebuild of the hour-record rows, day by day", hoursLoop);
    std::snprintf(ratio, sizeof ratio, "(%.0f times faster)", hoursLoop / hoursSet);
    Line("rebuild of the hour-record rows, set-based", hoursSet, ratio);

    // Binds the parameters once, outside the timing; each timed run closes and reopens the
    // dataset, so the statement is sent and every row read again each time. The row count shown is
    // the one from the last run.
    const auto open = [&](const char* what, const db::Statement& sql, const std::function<void(db::Dataset&)>& bind) {
        db::Dataset q(conn, sql);
        bind(q);
        int rows = 0;
        const double ms = Ms([&] {
            q.close();
            q.open();
            rows = q.recordCount();
        }, 3);
        char note[64];
        std::snprintf(note, sizeof note, "(%d rows)", rows);
        Line(what, ms, note);
    };
    // Modes 9, 14, 15 and 17 are the month sheets whose titles and statements come from SheetTitle
    // and SheetSql.
    for (const int mode : {9, 14, 15, 17})
        open(qPrintable(QStringLiteral("opening: ") + timesheets::SheetTitle(mode)), timesheets::SheetSql(mode),
             [&](db::Dataset& q) { timesheets::BindSheet(q, mode, m); });
    for (const int shift : {1, 2, 3})
        open(qPrintable(QStringLiteral("opening: по сменам, смена %1").arg(shift)), timesheets::ShiftSheetSql(shift), [&](db::Dataset& q) {
            timesheets::BindShiftSheet(q, shift, m);
        });
    open("opening: общий табель ЗП", timesheets::SalarySheetSql(), [&](db::Dataset& q) { timesheets::BindSalarySheet(q, m); });
    for (const int kind : {timesheets::kGroupsMaintenance, timesheets::kGroupsAverage})
        open(qPrintable(QStringLiteral("opening: по ном. группам %1").arg(kind)), timesheets::GroupSheetSql(kind),
             [&](db::Dataset& q) { timesheets::BindGroupSheet(q, kind, m); });
    // The footer is read on its own, apart from the sheet openings above.
    Line("opening: footer of the month", Ms([&] { timesheets::ReadFooter(conn, m); }, 3));

    QTemporaryDir dir;
    // Workbooks are written into the temporary folder, which is removed with it when main returns,
    // and the open-file hook answers true for every file.
    excel::SetExportDir(dir.path());
    excel::SetOpenFileHook([](const QString&) { return true; });
    // The progress callback ignores both counts, so no output mixes with the timing lines.
    const timesheets::ExportProgress quiet = [](int, int) {};
    // Each timed run gets a fresh ExcelRef. A failed export prints its message and the run still
    // counts, so the time shown can belong to a partial export.
    const auto exportOf = [&](const char* what, const std::function<void(excel::ExcelRef&)>& run) {
        Line(what, Ms([&] {
            excel::ExcelRef xl;
            try {
                run(xl);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "export failed: %s: %s\n", what, e.what());
            }
        }, 3));
    };
    exportOf("export: по сменам", [&](excel::ExcelRef& xl) { timesheets::ExportShiftSheet(conn, m, xl, quiet); });
    for (const int mode : {9, 14, 15, 17})
        exportOf(qPrintable(QStringLiteral("export: ") + timesheets::SheetTitle(mode)),
                 [&](excel::ExcelRef& xl) { timesheets::ExportMonthSheet(conn, mode, m, xl, quiet); });
    exportOf("export: общий табель ЗП", [&](excel::ExcelRef& xl) { timesheets::ExportSalarySheet(conn, m, xl, quiet); });
    for (const int kind : {timesheets::kGroupsMaintenance, timesheets::kGroupsAverage})
        exportOf(qPrintable(QStringLiteral("export: по ном. группам %1").arg(kind)),
                 [&](excel::ExcelRef& xl) { timesheets::ExportGroupSheet(conn, kind, m, xl, quiet); });
    return 0;
}
