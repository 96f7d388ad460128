// Timings of the printed month time sheet at factory scale: the statement alone, the statement with
// the layout (what "Печать" waits for before the preview opens), the layout alone, the PDF of the
// month, and the PDF of about 50 pages (the month's lines four times over).
//   bench_reports <database> <server> [month year]
#include "Timing.h"
#include "db/ConnectionString.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "core/reports/ReportPainter.h"
#include "core/reports/TimesheetReport.h"
#include "core/timesheets/MonthSheet.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

namespace {
using bench::Line;
using bench::Ms;
}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);  // fonts and PDF need it; no display
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_reports <database> <server> [month year]\n");
        return 2;
    }
    const timesheets::SheetMonth m{argc > 4 ? std::atoi(argv[3]) : 3, argc > 4 ? std::atoi(argv[4]) : 2024};
    db::Connection conn;
    conn.open(app::BuildConnectionString(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2])));
    std::printf("\nprinted month sheet of %02d.%d                                  ms (best of 3)\n", m.month, m.year);

    db::Dataset q(conn);
    q.setSql(timesheets::ShiftMonthSql());
    q.setParam(QStringLiteral("mnth"), m.month);
    q.setParam(QStringLiteral("yea"), m.year);
    Line(QStringLiteral("statement and reading the rows"), Ms([&] {
             q.close();
             q.open();
         }, 3));
    const reports::Table rows = reports::Table::FromDataset(q);
    const reports::ReportDefinition def = reports::TimesheetDefinition(m);
    reports::PreparedReport month;
    Line(QStringLiteral("prepared: statement + layout"), Ms([&] { month = reports::PrepareTimesheet(conn, m); }, 3));
    Line(QStringLiteral("layout alone (%1 lines, %2 pages)").arg(rows.rowCount()).arg(month.pageCount()),
         Ms([&] { reports::Prepare(def, rows); }, 3));

    QTemporaryDir dir;
    const auto pdf = [&](const reports::PreparedReport& r) {
        return Ms([&] {
            try {
                reports::WritePdf(r, dir.filePath(QStringLiteral("bench.pdf")));
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s\n", e.what());
            }
        }, 3);
    };
    Line(QStringLiteral("PDF of the month (%1 pages)").arg(month.pageCount()), pdf(month));

    reports::Table four(rows.columns());
    for (int copy = 0; copy < 4; ++copy)
        for (int r = 0; r < rows.rowCount(); ++r) {
            std::vector<reports::Value> row;
            for (int c = 0; c < rows.columns().size(); ++c) row.push_back(rows.at(r, c));
            four.addRow(std::move(row));
        }
    const reports::PreparedReport big = reports::Prepare(def, four);
    Line(QStringLiteral("PDF of the month four times over (%1 pages)").arg(big.pageCount()), pdf(big));
    return 0;
}
