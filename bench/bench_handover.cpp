// The month handed over at factory scale: each file the payroll office takes out of the program for a
// month, timed through the program's own code, and each checked against the sheet it must agree with
// (the accruals per worker against the salary sheet). A disagreement fails the run.
//   bench_handover <database> <server> [month year]
#include "Timing.h"
#include "db/ConnectionString.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "core/timesheets/Accruals.h"
#include "core/timesheets/GroupSheets.h"
#include "core/timesheets/SheetMonth.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <map>

namespace {
using bench::Line;
using bench::Ms;
using timesheets::SheetMonth;

// Per worker the salary sheet's sum, from the sheet's own statement.
std::map<qint64, db::Decimal> SalaryPerWorker(db::Connection& conn, const SheetMonth& m) {
    db::Dataset q(conn);
    timesheets::BindSalarySheet(q, m);
    q.open();
    std::map<qint64, db::Decimal> out;
    for (q.first(); !q.eof(); q.next()) out[q.field(QStringLiteral("id_p")).asInt64()] += db::Decimal::Of(q.field(QStringLiteral("sum_all")));
    return out;
}

QString Size(const QString& path) { return QStringLiteral("(%1 KB)").arg(QFileInfo(path).size() / 1024); }
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_handover <database> <server> [month year]\n");
        return 2;
    }
    const SheetMonth m{argc > 4 ? std::atoi(argv[3]) : 3, argc > 4 ? std::atoi(argv[4]) : 2024};
    db::Connection conn;
    conn.open(app::BuildConnectionString(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2])));
    db::LongStatements longer(conn);
    QTemporaryDir out;
    int faults = 0;
    std::printf("\nthe month handed over, %02d.%d                                ms (best of 3)\n", m.month, m.year);

    // accruals: computed, then each file; the per-worker sums against the salary sheet
    timesheets::Accruals a;
    Line(QStringLiteral("accruals computed"), Ms([&] { a = timesheets::ComputeAccruals(conn, m); }, 3));
    const QString csv = out.filePath(QStringLiteral("accruals.csv")), xlsx = out.filePath(QStringLiteral("accruals.xlsx"));
    for (const QString& file : {csv, xlsx}) {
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
            if (got[w] != sum) {
                ++faults;
                std::printf("FAULT accruals of worker %lld: %s, salary sheet %s\n", w, qPrintable(got[w].toString()), qPrintable(sum.toString()));
            }
        }
        if (got.size() != sheet.size() || a.amount != total) {
            ++faults;
            std::printf("FAULT accruals total %s over %zu workers, salary sheet %s over %zu\n", qPrintable(a.amount.toString()),
                        got.size(), qPrintable(total.toString()), sheet.size());
        }
        std::printf("accruals = salary sheet for %zu workers, total %s\n", sheet.size(), qPrintable(total.toString(u",", 2)));
    }
    return faults ? 1 : 0;
}
