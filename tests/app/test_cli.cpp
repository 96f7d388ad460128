// The command line for month-end scripts, run as the built program: exports of every sheet, rebuilds,
// and the refusals, with no window and no display.
#include "../support/Fixture.h"
#include "../support/Program.h"
#include "../support/TestDb.h"
#include "../support/Workbook.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QtTest>

using testsupport::Fixture;
using testsupport::TestDb;
using testsupport::Workbook;

namespace {
using Run = testsupport::ProgramRun;
// Every run in this file goes through this one wrapper around testsupport::RunProgram, which runs
// the built program with the given arguments; the checks read its exit code, standard output and
// standard error from the returned Run.
Run Program(const QStringList& args) { return testsupport::RunProgram(args); }
}  // namespace

// Drives the built program only through its command line, against one test database seeded once in
// initTestCase. The test functions run in the order they are declared and share that data, so
// later checks depend on the rows set up here.
class TestCli : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    // Filled by Fixture::Create; the tests take the workers' ids (ivanov, petrov) and the group
    // from it.
    Fixture m_fx;
    // Holds every output file the tests write; the folder is removed when the test object is
    // destroyed.
    QTemporaryDir m_dir;

    // Appended to the arguments of each run so that the program uses the test database rather than
    // its default one.
    QStringList Db() const { return m_db->args(); }
    // Runs a query that returns one value and gives it back as text, so comparisons are against
    // strings such as "0" or "1".
    QString Q(const QString& sql) const { return m_db->scalar(sql); }

private slots:
    // The seed is what the later tests expect to find: two entries on 7 and 8 April 2026, and two
    // hour records on 9 and 10 April.
    void initTestCase() {
        m_db = std::make_unique<TestDb>();
        m_fx = Fixture::Create(*m_db);
        // The check in checkAndExplain looks for this day, printed as 07.04.2026.
        const QDate day(2026, 4, 7);
        // The rebuild test expects this entry as a row for ivanov with smena 1 and 8 in the column
        // of day 7. The next entry is expected as petrov, smena 2, and 9 on day 8.
        m_fx.addEntry(*m_db, m_fx.ivanov, day, 1, 10, 2, 1.255, 8);
        m_fx.addEntry(*m_db, m_fx.petrov, day.addDays(1), 2, 20, 0, 1.5, 9);
        // Two hour records. The hours rebuild is expected to carry id_o into i_type, cnt into the
        // column of the day, and i_night through unchanged: 7777 gives 3 on day 9 with i_night 0,
        // and 7778 gives 5 on day 10 with i_night 1.
        m_db->exec(QStringLiteral("insert into accounts_dep.fatigue(id_nom, id_o, id_p, d_date, i_mnth, i_year, i_smena, cnt, price, i_holiday, i_night) "
                                  "values (%1, 7777, %2, '2026-04-09', 4, 2026, 1, 3, 150, 0, 0), (%1, 7778, %3, '2026-04-10', 4, 2026, 1, 5, 210.5, 0, 1)")
                       .arg(m_fx.group).arg(m_fx.ivanov).arg(m_fx.petrov));
    }
    // Drops the database object once every test function has run.
    void cleanupTestCase() { m_db.reset(); }

    void help() {
        const Run r = Program({QStringLiteral("--help")});
        QCOMPARE(r.code, 0);
        // Each mode, option and name in this list must appear in the help text; the failure
        // message names the first one that is missing.
        for (const char* mode : {"--export", "--rebuild", "--report", "--print-timesheet", "--upgrade-db", "--version", "--check", "--explain", "--worker", "--from", "--kind",
                                 "--month", "--year", "--out", "groups-average", "products-detail", "--add-user", "--role", "--set-password",
                                 "--drop-user", "--list-users", "--user", "PGPASSFILE"})
            QVERIFY2(r.out.contains(QLatin1String(mode)), mode);
    }

    // The version and the moment of the build, without a database.
    void version() {
        const Run r = Program({QStringLiteral("--version")});
        QCOMPARE(r.code, 0);
        // The pattern is anchored at both ends and allows exactly one trailing newline. It takes a
        // three-part version and a build moment of the form dd.MM.yyyy hh:mm:ss, so any extra
        // output fails the check.
        QVERIFY2(QRegularExpression(QStringLiteral("^tabel \\d+\\.\\d+\\.\\d+ \\(сборка \\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d\\)\n$"))
                     .match(r.out)
                     .hasMatch(),
                 qPrintable(r.out));
    }

    // The rebuilds write the month's rows from the entries and the hour records, in the chosen year.
    void rebuild() {
        // The table is emptied first, so the comparisons below see only the rows that the rebuilds
        // themselves write.
        m_db->exec(QStringLiteral("delete from accounts_dep.h_tabel"));
        Run r = Program(QStringList{QStringLiteral("--rebuild"), QStringLiteral("shifts"), QStringLiteral("--month"), QStringLiteral("4"),
                                    QStringLiteral("--year"), QStringLiteral("2026")} + Db());
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // The rows are joined in w_id order as w_id:smena:d7:d8, with missing days shown as 0.
        // This gives one fixed string to compare against.
        QCOMPARE(Q("select string_agg(w_id||':'||smena||':'||coalesce(d7,0)||':'||coalesce(d8,0), ',' order by w_id) from accounts_dep.h_tabel"),
                 QStringLiteral("%1:1:8:0,%2:2:0:9").arg(m_fx.ivanov).arg(m_fx.petrov));
        r = Program(QStringList{QStringLiteral("--rebuild"), QStringLiteral("hours"), QStringLiteral("--month"), QStringLiteral("4"),
                                QStringLiteral("--year"), QStringLiteral("2026")} + Db());
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // The filter smena=0 keeps the shift rows written above out of the result. What remains
        // are the rows built from the hour records, ordered by i_type.
        QCOMPARE(Q("select string_agg(i_type||':'||i_night||':'||coalesce(d9,0)||':'||coalesce(d10,0), ',' order by i_type) "
                   "from accounts_dep.h_tabel where smena=0"),
                 QStringLiteral("7777:0:3:0,7778:1:0:5"));
    }

    // Every sheet exports to the file named, titled with its month; the workbook opens.
    void exportEverySheet_data() {
        QTest::addColumn<QString>("sheet");
        // One data row for each sheet, named after it. Each one reaches exportEverySheet as the
        // sheet argument and as the output file's base name.
        for (const char* s : {"shifts", "piecework", "maintenance", "average", "general", "salary", "groups-maintenance", "groups-average"})
            QTest::newRow(s) << QString::fromLatin1(s);
    }
    void exportEverySheet() {
        QFETCH(QString, sheet);
        const QString out = m_dir.filePath(sheet + QStringLiteral(".xlsx"));
        // Removes the file left by an earlier run, so the workbook read below is the one this run
        // wrote.
        QFile::remove(out);
        const Run r = Program(QStringList{QStringLiteral("--export"), sheet, QStringLiteral("--month"), QStringLiteral("4"),
                                          QStringLiteral("--year"), QStringLiteral("2026"), QStringLiteral("--out"), out} + Db());
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(r.err.isEmpty());
        const Workbook wb(out);
        QVERIFY2(wb.ok(), qPrintable(wb.error()));
        // The first cell carries the month's title, here April 2026.
        QCOMPARE(wb.cell(QStringLiteral("A1")).value.toString(), QStringLiteral("Апрель 2026"));
        QVERIFY(wb.maxRow() >= 3);
        // Any entry in the output folder matching .tabel*, hidden ones included, fails the test.
        // The named file must be the only thing the export leaves.
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral(".tabel*")}, QDir::AllEntries | QDir::Hidden).size(), 0);
    }

    // The accruals of a month or of a period go to the file named, in the form its suffix says, with the
    // control total last; nothing is left beside it.
    void exportAccruals_data() {
        QTest::addColumn<QStringList>("period");
        QTest::addColumn<QString>("file");
        // The suffix of the output file selects its form: a month written as CSV here, a period
        // written as a workbook on the next row.
        QTest::newRow("month, CSV") << QStringList{"--month", "4", "--year", "2026"} << "accruals.csv";
        QTest::newRow("advance, workbook") << QStringList{"--from", "01.04.2026", "--to", "16.04.2026"} << "advance.xlsx";
    }
    void exportAccruals() {
        QFETCH(QStringList, period);
        QFETCH(QString, file);
        const QString out = m_dir.filePath(file);
        // The same file names are used each time the test runs, so a stale copy is deleted first.
        QFile::remove(out);
        const Run r = Program(QStringList{QStringLiteral("--export"), QStringLiteral("accruals")} + period +
                              QStringList{QStringLiteral("--out"), out} + Db());
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(r.err.isEmpty());
        if (file.endsWith(QLatin1String(".csv"))) {
            QFile f(out);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            QVERIFY(bytes.startsWith("\xEF\xBB\xBF\xD0\xA2"));  // the mark, then "Табельный номер"
            // The last non-blank line, split on CRLF, must start with an empty first field
            // followed by the total label. This places the control total last, in the second
            // column.
            QVERIFY(QString::fromUtf8(bytes).trimmed().section(QStringLiteral("\r\n"), -1).startsWith(QStringLiteral(";ИТОГО;")));
        } else {
            const Workbook wb(out);
            QVERIFY2(wb.ok(), qPrintable(wb.error()));
            // The workbook counterpart of the CSV check: column B of the last used row holds the
            // total label.
            QCOMPARE(wb.cell(QStringLiteral("B") + QString::number(wb.maxRow())).value.toString(), QStringLiteral("ИТОГО"));
        }
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral(".tabel*")}, QDir::AllEntries | QDir::Hidden).size(), 0);
    }

    // The period reports and the printed month sheet go to PDF files that read back with their titles.
    void printToPdf_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("title");
        // The period ends on 01.05.2026, but the expected title for the workers report ends on
        // 30.04.2026. With these dates, the printed period stops at the day before --to.
        const QStringList period{QStringLiteral("--from"), QStringLiteral("01.04.2026"), QStringLiteral("--to"), QStringLiteral("01.05.2026")};
        QTest::newRow("workers") << (QStringList{"--report", "workers"} + period) << "Отчет по рабочим за период с 01.04.2026 по 30.04.2026";
        QTest::newRow("workers in detail") << (QStringList{"--report", "workers-detail"} + period) << "Детальный отчет по рабочим";
        QTest::newRow("products, finished") << (QStringList{"--report", "products", "--kind", "finished"} + period) << "Отчет по продукции";
        QTest::newRow("products in detail, blanks") << (QStringList{"--report", "products-detail", "--kind", "blanks"} + period)
                                                    << "Детальный отчет по продукции";
        QTest::newRow("month sheet") << QStringList{"--print-timesheet", "--month", "4", "--year", "2026"} << "Апрель 2026 г.";
    }
    void printToPdf() {
        QFETCH(QStringList, args);
        QFETCH(QString, title);
        // All rows write to the same PDF, so the file from the previous row is removed before the
        // run.
        const QString out = m_dir.filePath(QStringLiteral("report.pdf"));
        QFile::remove(out);
        const Run r = Program(args + QStringList{QStringLiteral("--out"), out} + Db());
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        QProcess text;
        // The PDF is read back with pdftotext, which must be on the PATH. It writes UTF-8 text to
        // standard output, as asked by the "-" argument.
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), out, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        const QString body = QString::fromUtf8(text.readAllStandardOutput());
        // On failure, the first 300 characters of the extracted text are shown.
        QVERIFY2(body.contains(title), qPrintable(body.left(300)));
    }

    // The month's check: the fixture's entries are not accepted yet, so April has findings (exit 1) and
    // an empty month has none (exit 0); the explanation of a worker's month as text and as a workbook.
    void checkAndExplain() {
        const Run april = Program(QStringList{"--check", "--month", "4", "--year", "2026"} + Db());
        // Exit code 1 means the check has findings. The fixture's entries are not accepted yet, so
        // April has at least one, naming Иванов.
        QCOMPARE(april.code, 1);
        QVERIFY2(april.out.contains(QStringLiteral("Иванов")), qPrintable(april.out));
        // January 2026 has no entries in the seed, so its check is expected to pass with exit 0.
        const Run empty = Program(QStringList{"--check", "--month", "1", "--year", "2026"} + Db());
        QVERIFY2(empty.code == 0, qPrintable(empty.out + empty.err));

        const QStringList explain{"--explain", "--worker", QString::number(m_fx.ivanov), "--month", "4", "--year", "2026"};
        const Run text = Program(explain + Db());
        QVERIFY2(text.code == 0, qPrintable(text.err));
        QVERIFY2(text.out.contains(QStringLiteral("Иванов")) && text.out.contains(QStringLiteral("07.04.2026")), qPrintable(text.out));
        const QString out = m_dir.filePath(QStringLiteral("explain.xlsx"));
        const Run book = Program(explain + QStringList{QStringLiteral("--out"), out} + Db());
        QVERIFY2(book.code == 0, qPrintable(book.err));
        QVERIFY(Workbook(out).ok());
        // the worker by his name as the sheets write it: the same explanation
        const Run named = Program(QStringList{"--explain", "--worker", "Иванов И.И.", "--month", "4", "--year", "2026"} + Db());
        QVERIFY2(named.code == 0, qPrintable(named.err));
        QCOMPARE(named.out, text.out);
    }

    // Wrong arguments, a folder that cannot be written, a database out of reach: a one-line reason on
    // standard error, a non-zero exit code, and no file.
    void refusals_data() {
        QTest::addColumn<QStringList>("args");  // the test database is added unless a server is named
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("says");
        const QStringList month{QStringLiteral("--month"), QStringLiteral("4"), QStringLiteral("--year"), QStringLiteral("2026")};
        const QString out = QStringLiteral("--out");
        // Across these rows, argument errors exit with 2, failures at run time (no such worker, a
        // folder that cannot be written) exit with 1, and an unreachable database exits with 3.
        QTest::newRow("unknown sheet") << (QStringList{"--export", "wages"} + month + QStringList{out, "/tmp/x.xlsx"}) << 2 << "wages";
        QTest::newRow("month 13") << QStringList{"--rebuild", "shifts", "--month", "13", "--year", "2026"} << 2 << "13";
        QTest::newRow("no month") << QStringList{"--rebuild", "hours", "--year", "2026"} << 2 << "--month";
        QTest::newRow("no file") << (QStringList{"--export", "salary"} + month) << 2 << "--out";
        QTest::newRow("unknown option") << QStringList{"--exprot", "salary"} << 2 << "--exprot";
        QTest::newRow("explain without a worker") << QStringList{"--explain", "--month", "4", "--year", "2026"} << 2 << "--worker";
        QTest::newRow("a name no sheet of the month writes") << QStringList{"--explain", "--worker", "Иванов", "--month", "4", "--year", "2026"}
                                                            << 1 << "нет работника «Иванов»";
        QTest::newRow("a worker neither number nor name") << QStringList{"--explain", "--worker", " ", "--month", "4", "--year", "2026"}
                                                          << 2 << "--worker";
        QTest::newRow("check without a year") << QStringList{"--check", "--month", "4"} << 2 << "--year";
        QTest::newRow("unknown report") << QStringList{"--report", "wages", "--from", "01.04.2026", "--to", "01.05.2026", "--out", "/tmp/x.pdf"}
                                        << 2 << "wages";
        QTest::newRow("a day that is not") << QStringList{"--report", "workers", "--from", "31.04.2026", "--to", "01.05.2026", "--out", "/tmp/x.pdf"}
                                           << 2 << "31.04.2026";
        QTest::newRow("unknown kind") << QStringList{"--report", "products", "--kind", "paint", "--from", "01.04.2026", "--to", "01.05.2026",
                                                    "--out", "/tmp/x.pdf"}
                                      << 2 << "paint";
        QTest::newRow("a person without a mode") << QStringList{"--user", "ivanov"} << 2 << "--user";
        QTest::newRow("a person with an empty name") << QStringList{"--list-users", "--user", ""} << 2 << "--user";
        QTest::newRow("an account with a month") << QStringList{"--list-users", "--month", "4"} << 2 << "учётные записи";
        QTest::newRow("two modes") << QStringList{"--list-users", "--drop-user", "x"} << 2 << "один режим";
        // With --from equal to --to the period is empty, which agrees with --to being excluded
        // from the period.
        QTest::newRow("an empty period") << QStringList{"--report", "workers", "--from", "01.05.2026", "--to", "01.05.2026", "--out", "/tmp/never.pdf"}
                                         << 2 << "период пуст";
        QTest::newRow("a period backwards") << QStringList{"--report", "workers", "--from", "02.05.2026", "--to", "01.05.2026", "--out", "/tmp/never.pdf"}
                                            << 2 << "--from 02.05.2026";
        // The extra argument names a database without a server, so no other database is added by
        // refusals(). The program must reject naming one without the other.
        QTest::newRow("a database without its server") << (QStringList{"--check"} + month + QStringList{"vemra_erp"}) << 2 << "и базу, и сервер";
        QTest::newRow("force without a close") << (QStringList{"--check", "--force"} + month) << 2 << "--force";
        QTest::newRow("close without a year") << QStringList{"--close", "--month", "4"} << 2 << "--year";
        QTest::newRow("explain of nobody") << QStringList{"--explain", "--worker", "999999", "--month", "4", "--year", "2026"} << 1
                                           << "tabel: нет работника 999999";
        // The /proc folder is used as a place where creating a file fails, so the export reaches
        // its writing step and fails there with code 1.
        QTest::newRow("folder not writable") << (QStringList{"--export", "piecework"} + month + QStringList{out, "/proc/tabel.xlsx"}) << 1
                                             << "/proc";
        QTest::newRow("accruals by month and by period") << (QStringList{"--export", "accruals", "--from", "01.04.2026", "--to", "16.04.2026"} +
                                                             month + QStringList{out, "/tmp/never.csv"}) << 2 << "либо";
        QTest::newRow("accruals to a text file") << (QStringList{"--export", "accruals"} + month + QStringList{out, "/tmp/never.txt"}) << 2
                                                 << "ФАЙЛ.csv";
        QTest::newRow("accruals of an empty period") << QStringList{"--export", "accruals", "--from", "16.04.2026", "--to", "16.04.2026",
                                                                    "--out", "/tmp/never.csv"} << 2 << "период пуст";
        QTest::newRow("accruals where nothing can be written") << (QStringList{"--export", "accruals"} + month + QStringList{out, "/proc/tabel.csv"})
                                                               << 1 << "/proc";
        // Names a database and a server socket that does not exist. Code 3 is kept for a database
        // that cannot be reached.
        QTest::newRow("no database") << (QStringList{"--export", "piecework"} + month +
                                         QStringList{out, "/tmp/never.xlsx", "vemra_erp", "/nonexistent-socket"})
                                     << 3 << "/nonexistent-socket";
    }
    void refusals() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, says);
        // a row that names its own database (and maybe server) gets no other
        if (!args.contains(QStringLiteral("/nonexistent-socket")) && !args.contains(QStringLiteral("vemra_erp"))) args += Db();
        const Run r = Program(args);
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(says), qPrintable(r.err));
        // Once surrounding whitespace is trimmed, the error text must contain no newline, which
        // makes the reason a single line.
        QCOMPARE(r.err.trimmed().count(QLatin1Char('\n')), 0);  // one line
        QVERIFY(r.out.isEmpty());
        // Only the never.* paths are checked here. The rows that write to /tmp/x.* never reach a
        // point where they could create their file.
        QVERIFY(!QFile::exists(QStringLiteral("/tmp/never.xlsx")) && !QFile::exists(QStringLiteral("/tmp/never.pdf")) &&
                !QFile::exists(QStringLiteral("/tmp/never.csv")) && !QFile::exists(QStringLiteral("/tmp/never.txt")));
    }

    // The window of a program older than the one the database has seen ends at its start (the message's
    // timer ends it when nobody answers) with the code of a version that does not fit, not 0.
    void windowOfAnOlderProgram() {
        // A version date this far ahead makes the database look as if a newer program has used it.
        // The guard on the next line resets it when the function returns, whether the checks pass
        // or fail.
        m_db->exec(QStringLiteral("update accounts_dep.ver set d = 29991231, t = 0"));
        const auto restore = qScopeGuard([&] { m_db->exec(QStringLiteral("update accounts_dep.ver set d = 0, t = 0")); });
        testsupport::ProgramInput in;
        // With no mode argument the program opens its window. The offscreen platform lets it do so
        // with no display.
        in.env << QStringLiteral("QT_QPA_PLATFORM=offscreen");
        // Exit code 3 is expected, the same code as an unreachable database, rather than 0 from a
        // window that closed normally.
        QCOMPARE(testsupport::RunProgram(Db(), in).code, 3);
    }

    // Closing from a script: findings keep the month open (listed on standard output, exit 1) unless
    // --force; the month then refuses writes; --open opens it again.
    void closeAndOpen() {
        const QStringList april{"--month", "4", "--year", "2026"};
        // Counts the lock rows for April 2026: "1" means the month is closed and "0" means it is
        // open.
        const auto closed = [&] { return m_db->scalar(QStringLiteral("select count(*) from accounts_dep.month_lock where i_year = 2026 and i_mnth = 4")); };
        // Without --force, the findings from the April seed keep the month open. They are listed
        // on standard output and the exit code is 1.
        const Run refused = Program(QStringList{"--close"} + april + Db());
        QCOMPARE(refused.code, 1);
        QVERIFY2(refused.out.contains(QStringLiteral("Иванов")) && refused.out.contains(QStringLiteral("месяц не закрыт")), qPrintable(refused.out));
        QCOMPARE(closed(), QStringLiteral("0"));
        // --force closes the month despite the findings, which are still listed, and exits with 0.
        const Run forced = Program(QStringList{"--close", "--force"} + april + Db());
        QVERIFY2(forced.code == 0, qPrintable(forced.err));
        QVERIFY(forced.out.contains(QStringLiteral("Иванов")));
        QCOMPARE(closed(), QStringLiteral("1"));
        const Run opened = Program(QStringList{"--open"} + april + Db());
        QVERIFY2(opened.code == 0, qPrintable(opened.err));
        QCOMPARE(closed(), QStringLiteral("0"));
        // January has no findings, so it closes with exit 0 and prints nothing. The next line
        // opens it again, leaving no lock row behind.
        const Run empty = Program(QStringList{"--close", "--month", "1", "--year", "2026"} + Db());
        QVERIFY2(empty.code == 0 && empty.out.isEmpty(), qPrintable(empty.out + empty.err));
        QVERIFY(Program(QStringList{"--open", "--month", "1", "--year", "2026"} + Db()).code == 0);
    }
};

QTEST_MAIN(TestCli)
#include "test_cli.moc"
