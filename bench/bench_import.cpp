// Cost of importing shift entries from a file at factory scale: a CSV of N rows (default 10,000) made
// from the database's own workers and priced operations over the working days of a month without
// entries, read, checked (dry run) and written (one transaction with the time-sheet days). Removes what
// it wrote afterwards.
//   bench_import <database> <server> [rows] [month year]
#include "Timing.h"
#include "core/import/Import.h"
#include "db/Command.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/Dataset.h"

#include <QDate>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_import <database> <server> [rows] [month year]\n");
        return 2;
    }
    // The row count is the third argument, 10000 by default.
    const int rows = argc > 3 ? std::atoi(argv[3]) : 10000;
    // Month and year are both read only when there are more than five arguments (the fourth is the
    // month, the fifth the year); otherwise the month is 03.2031.
    const QDate first(argc > 5 ? std::atoi(argv[5]) : 2031, argc > 5 ? std::atoi(argv[4]) : 3, 1);
    db::Connection conn;
    conn.open(app::BuildConnectionString(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2])));
    conn.setApplicationName(QStringLiteral("tabel (bench)"));

    db::Dataset count(conn);
    count.setSql(QStringLiteral("select count(*) as n from accounts_dep.smena where data >= :f and data < :n"));
    count.setParam(QStringLiteral("f"), first);
    count.setParam(QStringLiteral("n"), first.addMonths(1));
    count.open();
    // The cleanup at the end deletes every entry and time-sheet row of the month, so a month that
    // already holds entries is refused before anything is written.
    if (count.field(QStringLiteral("n")).asInt64() > 0) {
        std::fprintf(stderr, "the month %s already has entries\n", qPrintable(first.toString(QStringLiteral("MM.yyyy"))));
        return 1;
    }
    // workers by id, operations by id: each (worker, operation, day, shift) once
    db::Dataset w(conn), o(conn);
    w.setSql(QStringLiteral("select id from accounts_dep.person order by id"));
    // Only operations whose lowest norm price is above zero are used, and the codes 7777 to 7799
    // are left out.
    o.setSql(QStringLiteral("select o_id as id from accounts_dep.norm where o_id not between 7777 and 7799 group by o_id having min(price) > 0 order by o_id"));
    w.open();
    o.open();
    std::vector<qint64> workers, opers;
    for (w.first(); !w.eof(); w.next()) workers.push_back(w.field(QStringLiteral("id")).asInt64());
    for (o.first(); !o.eof(); o.next()) opers.push_back(o.field(QStringLiteral("id")).asInt64());
    if (workers.empty() || opers.empty()) {
        std::fprintf(stderr, "no workers or priced operations\n");
        return 1;
    }
    std::vector<QDate> days;
    // Every calendar day of the month is used, including weekends.
    for (QDate d = first; d < first.addMonths(1); d = d.addDays(1)) days.push_back(d);
    QByteArray csv = "\xEF\xBB\xBF" "Дата;Смена;Работник;Операция;Количество;Брак;Часы\r\n";
    int made = 0;
    // Index k is spread over the combinations as worker = k % W, day = (k / W) % D, shift = 1 + (k
    // / (W·D)) % 4 and operation = k / (W·D·4). With 100 workers and 31 days, k = 3100 is worker
    // 1, day 1, shift 2, so no (worker, operation, day, shift) occurs twice.
    for (size_t k = 0; made < rows; ++k) {
        const qint64 worker = workers[k % workers.size()];
        const QDate day = days[(k / workers.size()) % days.size()];
        const int smena = 1 + int(k / (workers.size() * days.size())) % 4;
        const qint64 oper = opers[(k / (workers.size() * days.size() * 4)) % opers.size()];
        // Once every combination is used the loop stops, so the file can hold fewer rows than
        // asked; made has the real count.
        if (k >= workers.size() * days.size() * 4 * opers.size()) break;
        // The quantity has a decimal comma and runs from 10,5 to 59,5 (k = 7 gives "17,5"); the
        // reject count k % 3 is 0 to 2 and the hours 1 + k % 3 are 1 to 3.
        csv += QStringLiteral("%1;%2;%3;%4;%5;%6;%7\r\n")
                   .arg(day.toString(QStringLiteral("dd.MM.yyyy")))
                   .arg(smena)
                   .arg(worker)
                   .arg(oper)
                   .arg(QStringLiteral("%1,5").arg(10 + k % 50))
                   .arg(k % 3)
                   .arg(1 + k % 3)
                   .toUtf8();
        ++made;
    }
    std::printf("rows %d, workers %zu, operations %zu, month %s, file %lld bytes\n", made, workers.size(), opers.size(),
                qPrintable(first.toString(QStringLiteral("MM.yyyy"))), static_cast<long long>(csv.size()));
    entryimport::Table table;
    bench::Line(QStringLiteral("read the CSV"), bench::Ms([&] { table = entryimport::ReadCsv(csv); }));
    entryimport::ImportResult r;
    // The dry run does every check without writing; any refusal ends the bench before the real
    // run, and only the first refusal line is shown.
    bench::Line(QStringLiteral("dry run (every check)"), bench::Ms([&] { r = entryimport::ImportEntries(conn, table, QStringLiteral("bench.csv"), true); }));
    if (!r.refusals.isEmpty()) {
        std::fprintf(stderr, "refused: %s\n", qPrintable(entryimport::RefusalLines(r.refusals).first()));
        return 1;
    }
    // The real run is timed once, because a second run would find the entries already there.
    bench::Line(QStringLiteral("real run (checks, entries, time-sheet days)"),
                bench::Ms([&] { r = entryimport::ImportEntries(conn, table, QStringLiteral("bench.csv"), false); }));
    std::printf("written %lld entries\n", static_cast<long long>(r.entries.size()));
    // leave the data as it was
    db::Command clean(conn);
    // Entries are removed by the month's date range, then the month's time-sheet rows, and then
    // the import's history rows, matched by the file name passed to ImportEntries.
    clean.setSql(QStringLiteral("delete from accounts_dep.smena where data >= :f and data < :n"));
    clean.setParam(QStringLiteral("f"), first);
    clean.setParam(QStringLiteral("n"), first.addMonths(1));
    clean.execute();
    db::Command sheet(conn);
    sheet.setSql(QStringLiteral("delete from accounts_dep.h_tabel where month = :m and year = :y"));
    sheet.setParam(QStringLiteral("m"), first.month());
    sheet.setParam(QStringLiteral("y"), first.year());
    sheet.execute();
    conn.executeDirect(QStringLiteral("delete from accounts_dep.change_log where table_name = 'entry_import' and new_values->>'file' = 'bench.csv'"));
    return 0;
}
