// The month's check and the drill-down at factory scale, through the program's own code: the check of
// one month (its statement and the findings read), and the drill-down of the busiest worker's month
// over every sheet and of one of his day cells.
//   bench_monthclose <database> <server> [month year]
#include "Timing.h"
#include "db/ConnectionString.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "core/monthclose/Explain.h"
#include "core/monthclose/PreCloseCheck.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <cstdio>
#include <functional>

namespace {
using bench::Line;
using bench::Ms;
}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_monthclose <database> <server> [month year]\n");
        return 2;
    }
    const timesheets::SheetMonth month{argc > 4 ? std::atoi(argv[3]) : 3, argc > 4 ? std::atoi(argv[4]) : 2024};
    db::Connection conn;
    conn.open(app::BuildConnectionString(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2])));
    std::printf("\nmonth close of %02d.%d                                        ms (best of 3)\n", month.month, month.year);

    int findings = 0;
    const double check = Ms([&] { findings = int(monthclose::CheckMonth(conn, month).size()); }, 3);
    Line("pre-close check of the month", check, QStringLiteral("(%1 findings)").arg(findings));

    db::Dataset busiest(conn);
    busiest.setSql(QStringLiteral("select w_id, count(*) as n from accounts_dep.smena where data >= :first and data < :next "
                                  "group by w_id order by n desc, w_id limit 1"));
    busiest.setParam(QStringLiteral("first"), month.first());
    busiest.setParam(QStringLiteral("next"), month.next());
    busiest.open();
    if (busiest.isEmpty()) return 0;
    monthclose::Request r;
    r.worker = busiest.field(QStringLiteral("w_id")).asInt64();
    r.month = month;
    size_t lines = 0;
    const double whole = Ms([&] { lines = monthclose::Explain(conn, r).lines.size(); }, 3);
    Line("drill-down: the busiest worker's month, every sheet", whole, QStringLiteral("(%1 lines)").arg(lines));
    r.sheet = monthclose::Sheet::Piecework;
    r.figure = monthclose::Figure::Hours;
    r.day = 5;
    const double day = Ms([&] { lines = monthclose::Explain(conn, r).lines.size(); }, 3);
    Line("drill-down: one day cell of the piecework sheet", day, QStringLiteral("(%1 lines)").arg(lines));
    return 0;
}
