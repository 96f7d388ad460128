// The speed goals as ratios of two things timed side by side in one run (medians of interleaved runs),
// on the factory's data and on a factory five times as large:
//   G1 every sheet and report of a month under 300 ms at ×5     (project ms ÷ 300, limit 1)
//   G2 the program's reading and layout within 1.5× the server  (the same statements over libpq)
//   G3 the set-based shift-row rebuild ≥ 100× the day-by-day loop (rebuild ÷ loop, limit 0.01)
//   G4 growth for five times the data ≤ 5×                      (×5 ÷ ×1)
//   G7 the entry save and the journal's day list within 1.5× the same statements over libpq
// One line per measurement: RATIO <goal> <work> <project-ms> <floor-ms> <ratio> <limit>.
//   bench_ratios <database ×1> <database ×5> <socket folder> [runs [only]]
// (only: just the works whose name contains this text, for profiling one of them; BENCH_CPU=1 also prints
// "CPU <work> <project-cpu-ms> <floor-cpu-ms>", the processor time of this process alone, which a busy
// machine does not move; BENCH_DRIVER=1 also prints "DRIVER <work> <driver-ms> <floor-ms> <ratio>", the
// same statements through the program's connection and driver with no cell read, beside the floor, and
// "FETCH …", the same with every cell fetched by the driver into bound buffers, in the C types the program
// reads, and left there)
#include "db/LocalZone.h"
#include "../tests/support/DayByDay.h"
#include "Replay.h"
#include "Timing.h"
#include "core/journal/ShiftDay.h"
#include "core/journal/ShiftEntry.h"
#include "core/journal/Statements.h"
#include "core/monthclose/PreCloseCheck.h"
#include "core/reports/PeriodReports.h"
#include "core/reports/TimesheetReport.h"
#include "core/timesheets/GroupSheets.h"
#include "core/timesheets/MonthSheet.h"
#include "core/timesheets/Rebuild.h"
#include "db/Connection.h"
#include <ctime>
#include "db/ConnectionString.h"
#include "db/Dataset.h"
#include "db/Transaction.h"

#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

namespace {

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int g_over = 0;

void Ratio(const char* goal, const QString& work, double project, double floor, double ratio, double limit) {
    const bool over = ratio > limit;
    if (over) ++g_over;
    std::printf("RATIO %s %s %.1f %.1f %.3f %g%s\n", goal, qPrintable(work), project, floor, ratio, limit, over ? "  OVER" : "");
    std::fflush(stdout);
}

struct Scale {
    QString name;  // x1, x5
    QString database;
    std::unique_ptr<db::Connection> conn;
    std::unique_ptr<bench::Pq> pq;
};

// A piece of the program's work: what it does through its own code.
struct Work {
    QString name;
    bool sheetOrReport = false;  // G1 at ×5
    std::function<void(db::Connection&)> run;
};

// What a work leaves for the user to look at (a report stays in its preview until the preview is closed,
// and the preview lays out its other pages while the user reads the first): dropped after the timing, as
// the preview drops it later.
std::shared_ptr<void> g_shown;

const timesheets::SheetMonth kMonth{3, 2024};
const QDate kFrom(2024, 3, 1), kTo(2024, 4, 1);

std::vector<Work> ReadingWorks() {
    std::vector<Work> w;
    const auto open = [](db::Connection& c, const db::Statement& sql, const std::function<void(db::Dataset&)>& bind) {
        db::Dataset q(c, sql);
        bind(q);
        q.open();
    };
    w.push_back({QStringLiteral("sheet-by-shifts"), true, [open](db::Connection& c) {
                     for (int s = 1; s <= 3; ++s)
                         open(c, timesheets::ShiftSheetSql(s), [&](db::Dataset& q) { timesheets::BindShiftSheet(q, s, kMonth); });
                 }});
    const struct { int mode; const char* name; } modes[] = {{9, "sheet-piecework"}, {14, "sheet-maintenance"}, {15, "sheet-average"}, {17, "sheet-general"}};
    for (const auto& m : modes) {
        const int mode = m.mode;
        w.push_back({QString::fromLatin1(m.name), true, [open, mode](db::Connection& c) {
                         open(c, timesheets::SheetSql(mode), [&](db::Dataset& q) { timesheets::BindSheet(q, mode, kMonth); });
                         if (mode == 9) timesheets::ReadFooter(c, kMonth);  // the piecework sheet shows the footer
                     }});
    }
    w.push_back({QStringLiteral("sheet-salary"), true, [open](db::Connection& c) {
                     open(c, timesheets::SalarySheetSql(), [&](db::Dataset& q) { timesheets::BindSalarySheet(q, kMonth); });
                 }});
    const struct { int kind; const char* name; } groups[] = {{timesheets::kGroupsMaintenance, "sheet-groups-maintenance"},
                                                              {timesheets::kGroupsAverage, "sheet-groups-average"}};
    for (const auto& g : groups) {
        const int kind = g.kind;
        w.push_back({QString::fromLatin1(g.name), true, [open, kind](db::Connection& c) {
                         open(c, timesheets::GroupSheetSql(kind), [&](db::Dataset& q) { timesheets::BindGroupSheet(q, kind, kMonth); });
                     }});
    }
    const struct { reports::PeriodReport which; const char* name; } all[] = {
        {reports::PeriodReport::Workers, "report-workers"},
        {reports::PeriodReport::WorkersDetail, "report-workers-detail"},
        {reports::PeriodReport::Products, "report-products"},
        {reports::PeriodReport::ProductsDetail, "report-products-detail"},
    };
    for (const auto& r : all) {
        const reports::PeriodReport which = r.which;
        w.push_back({QString::fromLatin1(r.name), true, [which](db::Connection& c) {
                         // what the reports window does before the report shows: its rows read and the first
                         // pages laid out
                         auto pages = reports::PeriodReportPages(c, which, kFrom, kTo, reports::ProductKind::All);
                         pages->makePages(reports::kPagesShownFirst);
                         g_shown = pages;
                     }});
    }
    w.push_back({QStringLiteral("printed-sheet"), true, [](db::Connection& c) {
                     auto pages = reports::TimesheetPages(c, kMonth);
                     pages->makePages(reports::kPagesShownFirst);
                     g_shown = pages;
                 }});
    w.push_back({QStringLiteral("month-check"), false, [](db::Connection& c) { monthclose::CheckMonth(c, kMonth); }});
    return w;
}

// The processor time this process has used, in milliseconds.
double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Times work and its floor interleaved; answers the medians {project, floor}.
std::pair<double, double> SideBySide(Scale& s, const Work& w, int runs, bool rollback = false,
                                     const std::function<void()>& after = {}) {
    std::vector<bench::TracedStatement> statements;
    {
        bench::Recorder rec(*s.conn);
        w.run(*s.conn);  // also warms the caches of both
        statements = std::move(rec.statements);
    }
    if (after) after();
    std::vector<double> project, floor, projectCpu, floorCpu;
    for (int i = 0; i < runs; ++i) {
        double cpu = CpuMs();
        project.push_back(bench::Ms([&] { w.run(*s.conn); }));
        projectCpu.push_back(CpuMs() - cpu);
        g_shown.reset();
        if (after) after();
        cpu = CpuMs();
        floor.push_back(bench::Ms([&] { s.pq->run(statements, rollback); }));
        floorCpu.push_back(CpuMs() - cpu);
    }
    // the driver's share: the same statements through the program's connection, no cell read (reads
    // only: a write's statements are not sent again outside the program's own transaction)
    if (qEnvironmentVariableIsSet("BENCH_DRIVER") && !rollback) {
        std::vector<double> driver, fetched, again;
        for (int i = 0; i < runs; ++i) {
            driver.push_back(bench::Ms([&] { bench::RunThroughDriver(*s.conn, statements); }));
            fetched.push_back(bench::Ms([&] { bench::FetchThroughDriver(*s.conn, statements); }));
            again.push_back(bench::Ms([&] { s.pq->run(statements, rollback); }));
        }
        std::printf("DRIVER %s-%s %.1f %.1f %.3f\n", qPrintable(w.name), qPrintable(s.name), Median(driver), Median(again),
                    Median(driver) / Median(again));
        std::printf("FETCH %s-%s %.1f %.1f %.3f\n", qPrintable(w.name), qPrintable(s.name), Median(fetched), Median(again),
                    Median(fetched) / Median(again));
    }
    // the client's own processor time: what the program's side costs, whatever else the machine runs
    if (qEnvironmentVariableIsSet("BENCH_CPU"))
        std::printf("CPU %s-%s %.2f %.2f\n", qPrintable(w.name), qPrintable(s.name), Median(projectCpu), Median(floorCpu));
    return {Median(project), Median(floor)};
}

}  // namespace

int main(int argc, char** argv) {
    db::PinLocalZone();  // as the program does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);  // the report layouts measure text with the fonts
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_ratios <database x1> <database x5> <socket folder> [runs]\n");
        return 2;
    }
    const QString socket = QString::fromLocal8Bit(argv[3]);
    const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 5;
    const QString only = argc > 5 ? QString::fromLocal8Bit(argv[5]) : QString();
    const auto wanted = [&](const QString& work) { return only.isEmpty() || work.contains(only); };
    Scale scales[2];
    for (int i = 0; i < 2; ++i) {
        scales[i].name = i == 0 ? QStringLiteral("x1") : QStringLiteral("x5");
        scales[i].database = QString::fromLocal8Bit(argv[1 + i]);
        scales[i].conn = std::make_unique<db::Connection>();
        scales[i].conn->open(app::BuildConnectionString(scales[i].database, socket));
        scales[i].pq = std::make_unique<bench::Pq>(scales[i].database, socket);
    }
    std::printf("medians of %d interleaved runs, month %s\n", runs, qPrintable(kMonth.title()));

    // G1, G2, G4: the sheets, reports and the check of a month, at both scales
    std::map<QString, double> atX1;
    for (const Work& w : ReadingWorks())
        for (Scale& s : scales) {
            if (!wanted(w.name)) continue;
            db::LongStatements longer(*s.conn);
            const auto [project, floor] = SideBySide(s, w, runs);
            const QString name = w.name + QLatin1Char('-') + s.name;
            Ratio("G2", name, project, floor, project / floor, 1.5);
            if (s.name == QLatin1String("x1")) {
                atX1[w.name] = project;
            } else {
                if (w.sheetOrReport) Ratio("G1", name, project, 300, project / 300, 1);
                Ratio("G4", w.name, project, atX1[w.name], project / atX1[w.name], 5);
            }
        }

    // G7: the journal's day list (four shifts read together) and one entry's save, at the factory
    Scale& f = scales[0];
    {
        const Work day{QStringLiteral("journal-day"), false, [](db::Connection& c) {
                           std::vector<std::unique_ptr<db::Dataset>> sets;
                           std::vector<db::Dataset*> raw;
                           const db::Statement* views[] = {&journal::Sql().view1, &journal::Sql().view2, &journal::Sql().view3,
                                                           &journal::Sql().view4};
                           for (const db::Statement* v : views) {
                               sets.push_back(std::make_unique<db::Dataset>(c, *v));
                               sets.back()->setParam(QStringLiteral("data"), QDate(2024, 3, 5));
                               sets.back()->setParam(QStringLiteral("ok"), QStringLiteral("ta"));
                               raw.push_back(sets.back().get());
                           }
                           db::ReopenTogether(raw);
                       }};
        for (Scale& s : scales) {
            if (!wanted(day.name)) break;
            const auto [project, floor] = SideBySide(s, day, runs * 4);
            Ratio("G7", day.name + QLatin1Char('-') + s.name, project, floor, project / floor, 1.5);
        }
    }
    if (wanted(QStringLiteral("entry-save"))) {
        // a new entry of a worker on a day he has no entry of that operation; taken away after each run
        db::Dataset pick(*f.conn);
        pick.setSql(QStringLiteral("select p.id as w, o.id as o, o.i_id as i, (select min(n.price) from accounts_dep.norm n "
                                   "where n.o_id=o.id)::numeric(28,6)::text as price from accounts_dep.person p, accounts_dep.oper o "
                                   "where o.id >= 10000 and not exists (select 1 from accounts_dep.smena s where s.w_id=p.id "
                                   "and s.o_id=o.id and s.data='2024-03-05') order by p.id, o.id limit 1"));
        pick.open();
        journal::EntryDraft d;
        d.workerId = pick.field(QStringLiteral("w")).asInt64();
        d.operId = pick.field(QStringLiteral("o")).asInt64();
        d.productId = pick.field(QStringLiteral("i")).asInt64();
        d.piecePrice = db::Decimal::Parse(pick.field(QStringLiteral("price")).asString()).value_or(db::Decimal());
        d.kolVo = QStringLiteral("120");
        d.brak = QStringLiteral("2");
        d.hours = QStringLiteral("8");
        d.date = QDate(2024, 3, 5);
        d.smena = 2;
        qint64 saved = 0;
        const Work save{QStringLiteral("entry-save"), false, [&](db::Connection& c) { saved = journal::SaveEntry(c, d); }};
        const auto [project, floor] = SideBySide(f, save, runs * 4, true, [&] {
            if (saved) journal::DeleteEntry(*f.conn, saved);
            saved = 0;
        });
        Ratio("G7", QStringLiteral("entry-save-x1"), project, floor, project / floor, 1.5);
    }

    // G3: the set-based rebuild of a month's shift rows beside the day-by-day loop (both rolled back)
    if (wanted(QStringLiteral("shift-row-rebuild"))) {
        const auto rolledBack = [&](const std::function<void()>& g) {
            return [&f, g] {
                db::Transaction tx(*f.conn);
                g();
                tx.rollback();
            };
        };
        db::LongStatements longer(*f.conn);
        std::vector<double> loop, set;
        for (int i = 0; i < 3; ++i) {
            loop.push_back(bench::Ms(rolledBack([&] { testsupport::DayByDayShiftRows(*f.conn, kMonth); })));
            set.push_back(bench::Ms(rolledBack([&] { timesheets::RebuildShiftRows(*f.conn, kMonth); })));
        }
        const double l = Median(loop), s = Median(set);
        Ratio("G3", QStringLiteral("shift-row-rebuild-x1"), s, l, s / l, 0.01);
    }
    std::printf("%d ratio(s) over the limit\n", g_over);
    return g_over ? 1 : 0;
}
