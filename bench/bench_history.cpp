// Cost of the change history and of the month lock at factory scale: the entry save through the
// program's own code (a change and a new entry) with the history trigger of the entries enabled and
// disabled, and the month's rebuild of the shift rows with the month-lock triggers of the time-sheet
// rows disabled, enabled while no month is closed, and enabled with another month closed.
// Leaves the data as it found it (the bench's entries, history rows and closed month are removed).
//   bench_history <database> <server> [month year]
#include "Timing.h"
#include "db/ConnectionString.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "core/journal/ShiftEntry.h"
#include "core/timesheets/Rebuild.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {
using bench::Line;
using bench::Ms;
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_history <database> <server> [month year]\n");
        return 2;
    }
    const int month = argc > 4 ? std::atoi(argv[3]) : 3, year = argc > 4 ? std::atoi(argv[4]) : 2024;
    db::Connection conn;
    conn.open(app::BuildConnectionString(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2])));
    conn.setApplicationName(QStringLiteral("tabel (bench)"));
    const auto exec = [&](const QString& sql) { conn.executeDirect(sql); };
    const auto history = [&](bool on) {
        exec(QStringLiteral("alter table accounts_dep.smena %1 trigger change_log").arg(on ? "enable" : "disable"));
    };
    const auto monthLock = [&](bool on) {
        for (const char* t : {"month_lock_ins", "month_lock_del"})
            exec(QStringLiteral("alter table accounts_dep.h_tabel %1 trigger %2").arg(on ? "enable" : "disable", t));
    };

    // an entry of the month with hours, whose save rewrites a real time-sheet day
    db::Dataset q(conn);
    q.setSql(QStringLiteral("select id, w_id, i_id, o_id, cena, kol_vo::numeric as kol_vo, brak, time, color, smena, data "
                            "from accounts_dep.smena where data >= :f and data < :n and time > 0 and brak = 0 order by id limit 1"));
    q.setParam(QStringLiteral("f"), QDate(year, month, 1));
    q.setParam(QStringLiteral("n"), QDate(year, month, 1).addMonths(1));
    q.open();
    if (q.isEmpty()) {
        std::fprintf(stderr, "no entry in %02d.%d\n", month, year);
        return 1;
    }
    const qint64 entryId = q.field(QStringLiteral("id")).asInt64();
    journal::EntryDraft d;
    d.workerId = q.field(QStringLiteral("w_id")).asInt64();
    d.productId = q.field(QStringLiteral("i_id")).asInt64();
    d.operId = q.field(QStringLiteral("o_id")).asInt64();
    d.piecePrice = db::Decimal::Of(q.field(QStringLiteral("cena")));
    const QString kolVo = q.field(QStringLiteral("kol_vo")).raw().toString();
    d.kolVo = kolVo;
    d.brak = QStringLiteral("0");
    d.hours = QString::number(q.field(QStringLiteral("time")).asInt64());
    d.color = q.field(QStringLiteral("color")).asInteger();
    d.smena = q.field(QStringLiteral("smena")).asInteger();
    d.date = q.field(QStringLiteral("data")).asDate();
    const qint64 firstLog = [&] {
        db::Dataset m(conn);
        m.setSql(QStringLiteral("select coalesce(max(id), 0) as m from accounts_dep.change_log"));
        m.open();
        return m.field(QStringLiteral("m")).asInt64();
    }();

    std::printf("\nchange history and month lock, %02d.%d                        ms (median)\n", month, year);
    // a change: the quantity toggled, so that every save changes the row; a new entry: no hours (the
    // day stays as it is) and a colour of its own, so that no save meets a duplicate
    constexpr int kRounds = 10, kPerRound = 25;
    std::vector<double> changeOn, changeOff, addOn, addOff;
    int color = 1000;
    try {
        for (int round = 0; round < kRounds; ++round) {
            for (const bool on : {true, false}) {
                history(on);
                for (int i = 0; i < kPerRound; ++i) {
                    journal::EntryDraft c = d;
                    c.kolVo = i % 2 ? kolVo : QStringLiteral("%1").arg(kolVo.toDouble() + 1);
                    (on ? changeOn : changeOff).push_back(Ms([&] { journal::SaveEntry(conn, c, entryId); }));
                    journal::EntryDraft a = d;
                    a.hours = QStringLiteral("0");
                    a.color = ++color;
                    (on ? addOn : addOff).push_back(Ms([&] { journal::SaveEntry(conn, a); }));
                }
            }
        }
        history(true);
    } catch (...) {
        history(true);
        throw;
    }
    journal::EntryDraft back = d;
    journal::SaveEntry(conn, back, entryId);
    // the change against the run without, signed ("+1.8 %", "-2.0 %"); nothing to compare with a zero
    const auto share = [](double on, double off) {
        if (off <= 0) return QString();
        const double pct = (on - off) / off * 100;
        return QStringLiteral("(%1%2 %)").arg(pct >= 0 ? QStringLiteral("+") : QString()).arg(pct, 0, 'f', 1);
    };
    Line("entry change, history off", Median(changeOff), QString(), 2);
    Line("entry change, history on", Median(changeOn), share(Median(changeOn), Median(changeOff)), 2);
    Line("new entry, history off", Median(addOff), QString(), 2);
    Line("new entry, history on", Median(addOn), share(Median(addOn), Median(addOff)), 2);

    // the month rebuild of the shift rows (deletes and writes the month's rows anew)
    const timesheets::SheetMonth m{month, year};
    std::vector<double> off, open, closedOther;
    exec(QStringLiteral("delete from accounts_dep.month_lock where i_year = 1999 and i_mnth = 1"));
    try {
        for (int round = 0; round < 5; ++round) {
            monthLock(false);
            off.push_back(Ms([&] { timesheets::RebuildShiftRows(conn, m); }));
            monthLock(true);
            open.push_back(Ms([&] { timesheets::RebuildShiftRows(conn, m); }));
            exec(QStringLiteral("insert into accounts_dep.month_lock(i_year, i_mnth) values (1999, 1)"));
            closedOther.push_back(Ms([&] { timesheets::RebuildShiftRows(conn, m); }));
            exec(QStringLiteral("delete from accounts_dep.month_lock where i_year = 1999 and i_mnth = 1"));
        }
    } catch (...) {
        monthLock(true);
        exec(QStringLiteral("delete from accounts_dep.month_lock where i_year = 1999 and i_mnth = 1"));
        throw;
    }
    db::Dataset rows(conn);
    rows.setSql(QStringLiteral("select count(*) as n from accounts_dep.h_tabel where smena > 0 and month = :m and year = :y"));
    rows.setParam(QStringLiteral("m"), month);
    rows.setParam(QStringLiteral("y"), year);
    rows.open();
    const QString n = QStringLiteral("(%1 rows)").arg(rows.field(QStringLiteral("n")).asInt64());
    Line("shift rows rebuilt, month lock off", Median(off), n, 2);
    Line("shift rows rebuilt, month lock on, no month closed", Median(open), share(Median(open), Median(off)), 2);
    Line("shift rows rebuilt, month lock on, another month closed", Median(closedOther),
         share(Median(closedOther), Median(off)), 2);

    // the bench's own entries and history rows go
    exec(QStringLiteral("delete from accounts_dep.smena where id <> %1 and w_id = %2 and data = '%3' and color between 1001 and %4 and time = 0")
             .arg(entryId).arg(d.workerId).arg(d.date.toString(Qt::ISODate)).arg(color));
    exec(QStringLiteral("delete from accounts_dep.change_log where id > %1 and app_role = 'tabel (bench)'").arg(firstLog));
    return 0;
}
