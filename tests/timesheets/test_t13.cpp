// The unified time-sheet form: its hours equal the sheet by shifts per worker and day on the demo; the
// day codes of a hand-made month (day off, night shift, overtime, hour records, calendar days off);
// namesakes on lines of their own; the workbook and the PDF as the command line writes them, read back
// with their page setup, and opened by a spreadsheet program with numbers as numbers.
#include "../support/Program.h"
#include "../support/TestDb.h"
#include "../support/Workbook.h"
#include "core/timesheets/MonthSheet.h"
#include "core/timesheets/SheetMonth.h"
#include "core/timesheets/T13.h"
#include "db/Connection.h"
#include "db/Dataset.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <map>

using testsupport::TestDb;
using testsupport::Workbook;
using timesheets::SheetMonth;
using timesheets::T13Form;

namespace {

// Linear search of the form's workers by id. The returned pointer points into form.workers, so it
// is valid only while that form lives unchanged. It returns nullptr when no worker has that id,
// which callers catch with QVERIFY before dereferencing.
const timesheets::T13Worker* Find(const T13Form& f, qint64 id) {
    for (const auto& w : f.workers)
        if (w.id == id) return &w;
    return nullptr;
}

}  // namespace

// m_tmp holds the exported workbook and PDF of workbookAndPdf and is removed along with the test
// object.
class TestT13 : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;

private slots:
    // Each row gives whether the calendar day is off, the day, night and overtime hours, and the
    // expected code and hours text. Work on a working day joins codes and hours with slashes in
    // day, night, overtime order, for example 4, 8, 2 giving "Я/Н/С" and "4/8/2". On a day off,
    // any work collapses into "РВ" with the sum, so 2+6+1 gives "9".
    void codes_data() {
        QTest::addColumn<bool>("dayOff");
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("night");
        QTest::addColumn<int>("overtime");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("hours");
        QTest::newRow("work") << false << 8 << 0 << 0 << "Я" << "8";
        QTest::newRow("night shift") << false << 0 << 8 << 0 << "Н" << "8";
        QTest::newRow("overtime") << false << 0 << 0 << 3 << "С" << "3";
        QTest::newRow("day, night and overtime") << false << 4 << 8 << 2 << "Я/Н/С" << "4/8/2";
        QTest::newRow("work on a day off") << true << 8 << 0 << 0 << "РВ" << "8";
        QTest::newRow("night on a day off is work on a day off") << true << 2 << 6 << 1 << "РВ" << "9";
        QTest::newRow("day off without work") << true << 0 << 0 << 0 << "В" << "";
        QTest::newRow("working day without work stays empty") << false << 0 << 0 << 0 << "" << "";
    }
    void codes() {
        QFETCH(bool, dayOff);
        QFETCH(int, day);
        QFETCH(int, night);
        QFETCH(int, overtime);
        const timesheets::T13Day d = timesheets::CodeDay(dayOff, day, night, overtime);
        QTEST(d.code, "code");
        QTEST(d.hours, "hours");
        // The total is the plain sum even when the code is empty or "В".
        QCOMPARE(d.total, day + night + overtime);
    }

    // Per worker the form's hours of every day, and so of the month, are the sheet by shifts' hours.
    void demoHoursEqualTheShiftSheet() {
        TestDb demo(TestDb::Kind::Demo);
        db::Connection conn;
        conn.open(demo.connectionString());
        const QDate today = QDate::currentDate();
        int compared = 0;
        // Both the month of thirty days ago and the current month are checked.
        for (const SheetMonth m : {SheetMonth::Of(today.addDays(-30)), SheetMonth::Of(today)}) {
            const T13Form form = timesheets::ComputeT13(conn, m);
            db::Dataset q(conn);
            // the sheet by shifts' own statement, each line with its person's id beside the name
            q.setSql(timesheets::ReadingOf(conn, m).sql(QString(timesheets::ShiftMonthSql().sql).replace(
                QStringLiteral("select person.s_caption fio,"), QStringLiteral("select person.id as pid, person.s_caption fio,"))));
            q.setParam(QStringLiteral("mnth"), m.month);
            q.setParam(QStringLiteral("yea"), m.year);
            q.open();
            QVERIFY2(q.recordCount() > 0, qPrintable(m.title()));
            // Equal counts, together with every statement line finding its worker by pid below,
            // mean the form has no missing workers.
            QCOMPARE(int(form.workers.size()), q.recordCount());
            for (q.first(); !q.eof(); q.next()) {
                const timesheets::T13Worker* w = Find(form, q.field(QStringLiteral("pid")).asInt64());
                QVERIFY(w);
                int month = 0;
                // The statement carries day d's hours in column sd<d>. The form's days vector is
                // zero-based, so day d sits at index d-1.
                for (int d = 1; d <= m.days(); ++d) {
                    const int hours = q.field(QStringLiteral("sd%1").arg(d)).asInteger();
                    QCOMPARE(w->days[size_t(d - 1)].total, hours);
                    month += hours;
                }
                QCOMPARE(w->totalHours(), month);
                // Every demo worker must get some personnel number.
                QVERIFY(!w->personnelNumber.isEmpty());
                ++compared;
            }
        }
        // Keeps the test from passing when neither month yielded a line.
        QVERIFY(compared > 0);
    }

    // April 2026: Saturday the 4th and Sunday the 5th are days off. Two workers of one name; one works a
    // day shift on the 4th, a night shift and overtime on Monday the 6th, a night hour record on the
    // 7th; the other only day shifts on the 1st and 16th.
    void handMadeMonthCodesAndNamesakes() {
        TestDb db;
        db.exec(QStringLiteral("insert into accounts_dep.person(fio, s_staffpos_hl) values "
                               "('Иванов И.И.', 'Штамповщик'), ('Иванов И.И.', 'Маляр')"));
        // The two rows share a name, so only their ids tell them apart: a is the lower id and b
        // the higher.
        const QString a = db.scalar(QStringLiteral("select min(id) from accounts_dep.person"));
        const QString b = db.scalar(QStringLiteral("select max(id) from accounts_dep.person"));
        // Only a gets an s_code, so b's personnel number falls back to its id. By the expectations
        // below, smena 3 counts as night and smena 4 as overtime on the 6th. The i_type 7777 rows
        // are hour records whose i_night flag decides night (5 on the 7th, 2 on the 8th) or day (6
        // on the 8th).
        db.exec(QStringLiteral("update cmn_contractor.person set s_code = '700' where id = %1;"
                               "insert into accounts_dep.h_tabel(w_id, month, year, smena, i_night, d4, d6) values (%1, 4, 2026, 1, 0, 8, null);"
                               "insert into accounts_dep.h_tabel(w_id, month, year, smena, i_night, d6) values (%1, 4, 2026, 3, 0, 8);"
                               "insert into accounts_dep.h_tabel(w_id, month, year, smena, i_night, d6) values (%1, 4, 2026, 4, 0, 3);"
                               "insert into accounts_dep.h_tabel(w_id, month, year, smena, i_type, i_night, id_nom, d7, d8) "
                               "  values (%1, 4, 2026, 0, 7777, 1, 1, 5, 2);"
                               "insert into accounts_dep.h_tabel(w_id, month, year, smena, i_type, i_night, id_nom, d8) "
                               "  values (%1, 4, 2026, 0, 7777, 0, 1, 6);"
                               "insert into accounts_dep.h_tabel(w_id, month, year, smena, d1, d16) values (%2, 4, 2026, 2, 7, 9);")
                    .arg(a, b));
        db::Connection conn;
        conn.open(db.connectionString());
        const T13Form form = timesheets::ComputeT13(conn, {4, 2026});
        QCOMPARE(int(form.workers.size()), 2);
        const timesheets::T13Worker* first = Find(form, a.toLongLong());
        const timesheets::T13Worker* second = Find(form, b.toLongLong());
        QVERIFY(first && second);
        QCOMPARE(first->personnelNumber, QStringLiteral("700"));
        QCOMPARE(second->personnelNumber, b);
        QCOMPARE(first->position, QStringLiteral("Штамповщик"));
        QCOMPARE(second->position, QStringLiteral("Маляр"));
        // Joins code and hours with a space so that empty parts still show. A day off without work
        // reads "В " and an empty working day reads " ".
        const auto day = [](const timesheets::T13Worker* w, int d) { return w->days[size_t(d - 1)].code + QLatin1Char(' ') + w->days[size_t(d - 1)].hours; };
        QCOMPARE(day(first, 4), QStringLiteral("РВ 8"));
        QCOMPARE(day(first, 5), QStringLiteral("В "));
        QCOMPARE(day(first, 6), QStringLiteral("Н/С 8/3"));
        QCOMPARE(day(first, 7), QStringLiteral("Н 5"));
        QCOMPARE(day(first, 8), QStringLiteral("Я/Н 6/2"));
        QCOMPARE(day(first, 9), QStringLiteral(" "));
        QCOMPARE(day(second, 1), QStringLiteral("Я 7"));
        QCOMPARE(day(second, 16), QStringLiteral("Я 9"));
        // First half of the month: the 4th, 6th, 7th and 8th give 4 days and 8+11+5+8 = 32 hours.
        QCOMPARE(first->days1, 4);
        QCOMPARE(first->hours1, 32);
        QCOMPARE(first->days2, 0);
        // Days times 100 plus hours checks both at once: 1 day and 7 hours in the first half, 1
        // day and 9 hours in the second.
        QCOMPARE(second->days1 * 100 + second->hours1, 107);
        QCOMPARE(second->days2 * 100 + second->hours2, 109);
        // 7 + 9.
        QCOMPARE(second->totalHours(), 16);
    }

    // The command line writes the workbook and the PDF; what it refuses.
    void commandLine_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("says");
        // says is a fragment the refusal message on stderr must contain.
        QTest::newRow("export without a file") << QStringList{"--export", "t13", "--month", "4", "--year", "2026"} << "--out";
        QTest::newRow("print without a month") << QStringList{"--print-t13", "--year", "2026", "--out", "x.pdf"} << "--month";
        // The message names the out-of-range month value.
        QTest::newRow("print a month 13") << QStringList{"--print-t13", "--month", "13", "--year", "2026", "--out", "x.pdf"} << "13";
        QTest::newRow("print without a file") << QStringList{"--print-t13", "--month", "4", "--year", "2026"} << "--out";
        QTest::newRow("two modes") << QStringList{"--print-t13", "--print-timesheet", "--month", "4", "--year", "2026", "--out", "x.pdf"}
                                   << "один режим";
    }
    void commandLine() {
        QFETCH(QStringList, args);
        QFETCH(QString, says);
        const testsupport::ProgramRun run = testsupport::RunProgram(args);
        // Every refused command line exits with code 2.
        QCOMPARE(run.code, 2);
        QVERIFY2(run.err.contains(says), qPrintable(run.err));
    }

    void workbookAndPdf() {
        TestDb db;
        db.exec(QStringLiteral("insert into accounts_dep.person(fio, s_staffpos_hl) values ('Петров П.П.', 'Сварщик')"));
        const QString w = db.scalar(QStringLiteral("select id from accounts_dep.person"));
        // Day shifts of 8 on the 1st, 6 on Saturday the 4th and 10 on the 20th, plus smena 3 with
        // 2 hours on the 20th, which shows as night.
        db.exec(QStringLiteral("insert into accounts_dep.h_tabel(w_id, month, year, smena, d1, d4, d20) values (%1, 4, 2026, 1, 8, 6, 10);"
                               "insert into accounts_dep.h_tabel(w_id, month, year, smena, d20) values (%1, 4, 2026, 3, 2);")
                    .arg(w));
        const QString xlsx = m_tmp.filePath(QStringLiteral("t13.xlsx")), pdf = m_tmp.filePath(QStringLiteral("t13.pdf"));
        // db.args() points the program at this test database.
        testsupport::ProgramRun run = testsupport::RunProgram(
            QStringList{"--export", "t13", "--month", "4", "--year", "2026", "--out", xlsx} + db.args());
        QVERIFY2(run.code == 0, qPrintable(run.err));
        const Workbook book(xlsx);
        QVERIFY2(book.ok(), qPrintable(book.error()));
        QCOMPARE(book.sheetNames(), QStringList{QStringLiteral("Т-13 Апрель 2026")});
        QCOMPARE(book.page(QStringLiteral("orientation")), QStringLiteral("landscape"));
        QCOMPARE(book.page(QStringLiteral("paperSize")), QStringLiteral("9"));
        QCOMPARE(book.page(QStringLiteral("fitToPage")), QStringLiteral("true"));
        QCOMPARE(book.page(QStringLiteral("fitToWidth")), QStringLiteral("1"));
        // One page wide and as many pages tall as needed.
        QCOMPARE(book.page(QStringLiteral("fitToHeight")), QStringLiteral("0"));
        // Rows 7 to 9 repeat as titles on every printed page.
        QCOMPARE(book.page(QStringLiteral("titleRows")), QStringLiteral("$7:$9"));
        // the worker's four lines from row 10: codes and hours of days 1 to 15 in D…R, X in S
        QCOMPARE(book.cell(QStringLiteral("B10")).value.toString(), QStringLiteral("Петров П.П.\nСварщик"));
        // No s_code was set, so the personnel number is the person's id.
        QCOMPARE(book.cell(QStringLiteral("C10")).value.toString(), w);
        QCOMPARE(book.cell(QStringLiteral("D10")).value.toString(), QStringLiteral("Я"));
        // "n" is a numeric cell, not text.
        QCOMPARE(book.cell(QStringLiteral("D11")).type, QStringLiteral("n"));
        QCOMPARE(book.cell(QStringLiteral("D11")).value.toDouble(), 8.0);
        QCOMPARE(book.cell(QStringLiteral("G10")).value.toString(), QStringLiteral("РВ"));  // Saturday the 4th
        // Sunday the 5th is a day off without work.
        QCOMPARE(book.cell(QStringLiteral("H10")).value.toString(), QStringLiteral("В"));
        QCOMPARE(book.cell(QStringLiteral("S10")).value.toString(), QStringLiteral("X"));
        // The second half starts at the 16th in column D, so H is the 20th.
        QCOMPARE(book.cell(QStringLiteral("H12")).value.toString(), QStringLiteral("Я/Н"));  // the 20th
        QCOMPARE(book.cell(QStringLiteral("H13")).value.toString(), QStringLiteral("10/2"));
        QCOMPARE(book.cell(QStringLiteral("S12")).value.toString(), QStringLiteral("X"));  // April has no 31st
        // 8 + 6 hours over the 1st and 4th.
        QCOMPARE(book.cell(QStringLiteral("T11")).value.toDouble(), 14.0);  // first half: 2 days, 14 hours
        QCOMPARE(book.cell(QStringLiteral("T10")).value.toDouble(), 2.0);
        // 10 + 2 hours on the 20th.
        QCOMPARE(book.cell(QStringLiteral("T13")).value.toDouble(), 12.0);
        QCOMPARE(book.cell(QStringLiteral("U10")).value.toDouble(), 3.0);
        QCOMPARE(book.cell(QStringLiteral("V10")).type, QStringLiteral("n"));
        // 8 + 6 + 10 + 2 = 26 hours over 3 days.
        QCOMPARE(book.cell(QStringLiteral("V10")).value.toDouble(), 26.0);

        run = testsupport::RunProgram(QStringList{"--print-t13", "--month", "4", "--year", "2026", "--out", pdf} + db.args());
        QVERIFY2(run.code == 0, qPrintable(run.err));
        QProcess text;
        // Extracts the PDF's text as UTF-8 to standard output, the "-" argument, so the checks
        // below search what the page prints.
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        const QString printed = QString::fromUtf8(text.readAllStandardOutput());
        for (const QString& s : {QStringLiteral("Петров П.П."), QStringLiteral("Сварщик"), QStringLiteral("РВ"),
                                 QStringLiteral("Я/Н"), QStringLiteral("10/2"), QStringLiteral("Работник кадровой службы"),
                                 QStringLiteral("ТАБЕЛЬ УЧЕТА РАБОЧЕГО ВРЕМЕНИ за Апрель 2026 г.")})
            QVERIFY2(printed.contains(s), qPrintable(s + QStringLiteral("\n") + printed));

        // a spreadsheet program opens the workbook and keeps the numbers numbers
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        // Without soffice on the path this round trip is skipped and the test still passes.
        if (!soffice.isEmpty()) {
            QTemporaryDir out;
            QProcess lo;
            // A separate user profile inside the temporary directory keeps the conversion from
            // using the user's own profile. Converting xlsx to xlsx writes a file of the same name
            // into out.
            lo.start(soffice, {QStringLiteral("--headless"), QStringLiteral("-env:UserInstallation=file://") + out.path() + QStringLiteral("/profile"),
                               QStringLiteral("--convert-to"), QStringLiteral("xlsx"), QStringLiteral("--outdir"), out.path(), xlsx});
            // Allows up to two minutes for the conversion.
            QVERIFY(lo.waitForFinished(120000));
            const Workbook back(out.filePath(QStringLiteral("t13.xlsx")));
            QVERIFY2(back.ok(), qPrintable(back.error() + QString::fromUtf8(lo.readAllStandardError())));
            // The number cells must stay numeric after another program rewrites the file.
            QCOMPARE(back.cell(QStringLiteral("V10")).type, QStringLiteral("n"));
            QCOMPARE(back.cell(QStringLiteral("V10")).value.toDouble(), 26.0);
            QCOMPARE(back.cell(QStringLiteral("D11")).type, QStringLiteral("n"));
            QCOMPARE(back.page(QStringLiteral("orientation")), QStringLiteral("landscape"));
        }
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestT13)
#include "test_t13.moc"
