// Payslips: on the demo months each payslip's amount is the salary sheet's and its kinds and days add
// up to it; a small month counted by hand (shifts, overtime, a day off, two groups); the blocks kept
// whole on their pages and the PDF read back; the command line with one worker, all, and its refusals;
// the salary sheet window's button for one worker or all.
#include "../support/Fixture.h"
#include "../support/MessageScript.h"
#include "../support/Program.h"
#include "../support/SalarySheet.h"
#include "../support/TestDb.h"
#include "../support/Windows.h"
#include "Reference.h"
#include "core/reports/Payslips.h"
#include "core/timesheets/GroupSheets.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/DbError.h"
#include "windows/app/Unit6.h"
#include "windows/timesheets/Unit30.h"
#include "windows/ui/GroupedGrid.h"
#include "windows/ui/Messages.h"
#include "windows/ui/ReportPreview.h"

#include <QTemporaryDir>
#include <QtTest>
#include <map>
#include <memory>
#include <set>

using namespace reports;
using testsupport::Fixture;
using testsupport::MessageScript;
using testsupport::TestDb;
using timesheets::SheetMonth;

namespace {

// Checks the payslip report against the salary sheet and against figures worked out by hand, at
// four levels: the computed model (ComputePayslips), its laid-out pages (PreparePayslips), the
// written PDF, and the program run from the command line or through the salary sheet window. One
// demo database is built in initTestCase and shared by every slot except handCountedMonth, which
// builds its own small database through Fixture. Output files from all slots go into one temporary
// directory owned by the test object. DemoMonths yields the month holding the date 30 days back
// and the current month. PagesOfBlocks maps a laid-out report back to the page numbers of each
// worker block, so that pagination can be checked.
QList<SheetMonth> DemoMonths() {
    const QDate today = QDate::currentDate();
    return {SheetMonth::Of(today.addDays(-30)), SheetMonth::Of(today)};
}

// The pages each worker's block (header, lines, footer) lies on, by block in printing order.
std::map<int, std::set<int>> PagesOfBlocks(const PreparedReport& r) {
    // Keyed by block index in printing order. Block starts at -1, so any item printed before the
    // first worker header lands under -1, which pagesAndPdf requires to be absent.
    std::map<int, std::set<int>> pages;
    int block = -1;
    QString last;
    for (const Page& p : r.pages)
        for (const PageItem& it : p.items) {
            // Page footers repeat on every page and belong to no worker, so they must not pull a
            // block onto another page.
            if (it.band == QLatin1String("page-footer")) continue;
            // A new block starts only when a worker header follows a different band, so a header
            // made of several items stays one block. Example: bands header, header, line, footer,
            // header give blocks 0, 0, 0, 0, 1.
            if (it.band == QLatin1String("group-header:worker") && last != it.band) ++block;
            last = it.band;
            // Uses the page's own number, and the set keeps distinct pages, so a block whose set
            // has two entries is split across pages.
            pages[block].insert(p.number);
        }
    return pages;
}

}  // namespace

// m_demo lives from initTestCase to cleanupTestCase. m_dir lives as long as the test object, so
// the files written by the slots share it and go with it.
class TestPayslips : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_demo;
    QTemporaryDir m_dir;

    QString Q(const QString& sql) const { return m_demo->scalar(sql); }

private slots:
    void initTestCase() {
        // Texts built through QLocale, such as month titles, then come out in Russian, matching
        // the Russian strings compared below.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        // Built once and read by most slots. None of them writes to it, so their order does not
        // matter.
        m_demo = std::make_unique<TestDb>(TestDb::Kind::Demo);
    }
    void cleanupTestCase() { m_demo.reset(); }

    // Every worker of the salary sheet has a payslip whose amount is his sum on the sheet (and the
    // sum without the coefficient), whose kinds add up to it, whose days add up to it, and whose
    // time by shift, overtime and hour records adds up to the month's hours.
    void demoMonthsEqualTheSalarySheet() {
        db::Connection conn;
        conn.open(m_demo->connectionString());
        int kinds = 0;
        for (const SheetMonth& m : DemoMonths()) {
            // The whole month with no worker filter; this must match the sheet's set of workers
            // one for one.
            const Payslips p = ComputePayslips(conn, m);
            // Maps worker id to a pair whose first is his sheet amount and second the amount
            // without the coefficient, as the comparisons below use them.
            const auto sheet = testsupport::SalarySheetPerWorker(conn, m);
            QVERIFY2(!sheet.empty(), qPrintable(m.title()));
            QCOMPARE(p.slips.size(), sheet.size());
            for (const Payslip& s : p.slips) {
                const QString who = m.title() + QLatin1Char(' ') + s.name;
                QVERIFY2(sheet.count(s.workerId), qPrintable(who));
                QCOMPARE(s.amount.toString(), sheet.at(s.workerId).first.toString());
                QCOMPARE(s.withoutRegional.toString(), sheet.at(s.workerId).second.toString());
                db::Decimal accrued;
                for (const timesheets::AccrualRow& a : s.accruals) {
                    QCOMPARE(a.workerId, s.workerId);
                    accrued += a.amount;
                }
                // Summed over both months and all workers so the final check proves accrual rows
                // were present. Without rows, accrued would be zero and the sum check would say
                // little.
                kinds += int(s.accruals.size());
                QVERIFY2(accrued == s.amount, qPrintable(who + QStringLiteral(": ") + accrued.toString()));
                QVERIFY2(s.daysAmount == s.amount, qPrintable(who + QStringLiteral(": по дням ") + s.daysAmount.toString()));
                qint64 dayHours = 0;
                for (const PayslipDay& d : s.days) dayHours += d.hours;
                QCOMPARE(dayHours, s.total.hours);
                // Every hour falls in exactly one of shifts 1–3, overtime or hour records. Day-off
                // hours are not added because they are counted inside the hour records, as
                // handCountedMonth shows.
                QCOMPARE(s.shifts[0].hours + s.shifts[1].hours + s.shifts[2].hours + s.overtime.hours + s.hourly.hours, s.total.hours);
                // One PayslipDay per calendar day, so several entries on one date merge into one
                // day.
                QCOMPARE(int(s.days.size()), s.total.days);
                QVERIFY(!s.personnelNumber.isEmpty());
            }
        }
        QVERIFY(kinds > 0);
    }

    // A month counted by hand: shifts 1 and 3 and overtime, a day-off hour record, a worker in two
    // groups; a day's entries rounded once as the sheet rounds them (1,005 + 1,005 = 2,01 on the day).
    void handCountedMonth() {
        // A fresh database rather than the demo one, so every figure below is known.
        TestDb db;
        const Fixture fx = Fixture::Create(db);
        const SheetMonth m{3, 2026};
        // A second group; its id, g2, is used for the 9 March hour record so that the worker's
        // time comes from two groups.
        db.exec(QStringLiteral("insert into cmn_classifier.item(s_caption) values ('Окна')"));
        const QString g2 = db.scalar(QStringLiteral("select id from cmn_classifier.item where s_caption='Окна'"));
        // Shift 1, 8 hours, 10 × 1,5 = 15,00.
        fx.addEntry(db, fx.ivanov, QDate(2026, 3, 2), 1, 10, 0, 1.5, 8);  // 15,00
        // Shift 3 for 6 hours. Both 1,005 entries on 3 March are summed before rounding, 2,010 →
        // 2,01; rounding each first, half up, would give 1,01 + 1,01 = 2,02.
        fx.addEntry(db, fx.ivanov, QDate(2026, 3, 3), 3, 1, 0, 1.005, 6);  // 1,005
        fx.addEntry(db, fx.ivanov, QDate(2026, 3, 3), 4, 1, 0, 1.005, 2);  // 1,005 in overtime
        // Two hour records: 7 March, 4 hours at 300 marked i_holiday, so 1200,00 and a day off;
        // and 9 March, 2 hours at 100 in group g2, so 200,00.
        db.exec(QStringLiteral("insert into accounts_dep.fatigue(id_nom, id_o, id_p, d_date, i_mnth, i_year, i_smena, cnt, price, i_holiday, i_night) "
                               "values (%1, 7777, %2, '2026-03-07', 3, 2026, 1, 4, 300, 1, 0), (%3, 7777, %2, '2026-03-09', 3, 2026, 1, 2, 100, 0, 0)")
                    .arg(fx.group).arg(fx.ivanov).arg(g2));
        db::Connection conn;
        conn.open(db.connectionString());
        // Restricted to Ivanov, so exactly one payslip is expected.
        const Payslips p = ComputePayslips(conn, m, fx.ivanov);
        QCOMPARE(p.slips.size(), size_t(1));
        const Payslip& s = p.slips.front();
        QCOMPARE(s.name, QStringLiteral("Иванов И.И."));
        QCOMPARE(s.personnelNumber, QString::number(fx.ivanov));
        const auto time = [](const PayslipTime& t) { return QStringLiteral("%1/%2").arg(t.days).arg(t.hours); };
        QCOMPARE(time(s.shifts[0]), QStringLiteral("1/8"));
        QCOMPARE(time(s.shifts[1]), QStringLiteral("0/0"));
        QCOMPARE(time(s.shifts[2]), QStringLiteral("1/6"));
        // The entry given shift 4 on 3 March is counted as overtime: one day, 2 hours.
        QCOMPARE(time(s.overtime), QStringLiteral("1/2"));
        // Both hour records: 2 days, 4 + 2 hours. The day-off figure next is the 7 March record
        // again, not extra time.
        QCOMPARE(time(s.hourly), QStringLiteral("2/6"));
        QCOMPARE(time(s.dayOff), QStringLiteral("1/4"));
        // Days 2, 3, 7 and 9 March; hours 8 + 6 + 2 + 4 + 2 = 22.
        QCOMPARE(time(s.total), QStringLiteral("4/22"));
        QStringList days;
        for (const PayslipDay& d : s.days)
            days << QStringLiteral("%1 %2%3 %4").arg(d.date.toString("dd.MM")).arg(d.hours).arg(d.dayOff ? " вых." : "").arg(d.amount.toString(u",", 2));
        QCOMPARE(days, (QStringList{"02.03 8 15,00", "03.03 8 2,01", "07.03 4 вых. 1200,00", "09.03 2 200,00"}));
        // 15,00 + 2,01 + 1200,00 + 200,00 = 1417,01.
        QCOMPARE(s.amount.toString(u",", 2), QStringLiteral("1417,01"));
        QCOMPARE(s.daysAmount, s.amount);
        const auto sheet = testsupport::SalarySheetPerWorker(conn, m);
        QCOMPARE(s.amount.toString(), sheet.at(fx.ivanov).first.toString());
        db::Decimal accrued;
        for (const timesheets::AccrualRow& a : s.accruals) accrued += a.amount;
        QCOMPARE(accrued.toString(), s.amount.toString());

        // the printed block: the figures as the page shows them
        const QStringList texts = PageTexts(PreparePayslips(p).pages.front());
        for (const char* t : {"Расчетный листок за Март 2026 г.", "Иванов И.И.", "1417,01", "07.03", "вых.", "1200,00", "2,01"})
            QVERIFY2(texts.contains(QString::fromUtf8(t)), t);
        QVERIFY(texts.contains(QStringLiteral("Таб. № %1").arg(fx.ivanov)));

        // refused: a worker not on the sheet, a month without anybody
        QVERIFY_THROWS_EXCEPTION(db::Refused, ComputePayslips(conn, m, fx.petrov));
        QVERIFY_THROWS_EXCEPTION(db::Refused, ComputePayslips(conn, SheetMonth{5, 2026}));
    }

    // Several blocks to a page, none split over two pages; the PDF has the model's pages and words, A4.
    void pagesAndPdf() {
        db::Connection conn;
        conn.open(m_demo->connectionString());
        const Payslips p = ComputePayslips(conn, DemoMonths().front());
        const PreparedReport r = PreparePayslips(p);
        // Fewer pages than payslips means at least one page carries more than one block.
        QVERIFY(r.pageCount() < int(p.slips.size()));  // several to a page
        const auto blocks = PagesOfBlocks(r);
        QCOMPARE(int(blocks.size()), int(p.slips.size()));
        QVERIFY(!blocks.count(-1));
        // Each block, header to footer, must sit on a single page.
        for (const auto& [block, pages] : blocks) QVERIFY2(pages.size() == 1, qPrintable(QStringLiteral("block %1 split").arg(block + 1)));
        for (const Page& page : r.pages)
            for (const PageItem& it : page.items)
                if (it.band != QLatin1String("page-footer")) QVERIFY(it.y + it.h <= r.paperHeight - r.margin - 60);
        const QString path = m_dir.filePath(QStringLiteral("payslips.pdf"));
        WritePayslipsPdf(p, path);
        QCOMPARE(reftest::PdfInfo(path, "Pages"), QString::number(r.pageCount()));
        // 595 × 842 points is A4.
        QCOMPARE(reftest::PdfInfo(path, "Page size"), QStringLiteral("595 x 842 pts (A4)"));
        // The words on each PDF page must equal those of the laid-out model, page by page.
        QCOMPARE(reftest::PdfWords(path), reftest::ModelWords(r));
        // A non-.pdf name is refused before anything is written, as the next line checks.
        QVERIFY_THROWS_EXCEPTION(db::Refused, WritePayslipsPdf(p, m_dir.filePath(QStringLiteral("payslips.txt"))));
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("payslips.txt"))));
    }

    // The program: all workers of a month, or one with --worker, into the PDF named.
    void commandLine() {
        const SheetMonth m = DemoMonths().front();
        db::Connection conn;
        conn.open(m_demo->connectionString());
        const Payslips all = ComputePayslips(conn, m);
        // The last payslip is the worker picked for the --worker run.
        const Payslip& one = all.slips.back();
        const QStringList month{"--month", QString::number(m.month), "--year", QString::number(m.year)};
        const QString allPdf = m_dir.filePath("all.pdf"), onePdf = m_dir.filePath("one.pdf");
        auto r = testsupport::RunProgram(QStringList{"--payslips"} + month + QStringList{"--out", allPdf} + m_demo->args());
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // The program's page count must equal the layout computed here from the same data.
        QCOMPARE(reftest::PdfInfo(allPdf, "Pages"), QString::number(PreparePayslips(all).pageCount()));
        r = testsupport::RunProgram(QStringList{"--payslips", "--worker", QString::number(one.workerId)} + month + QStringList{"--out", onePdf} +
                                    m_demo->args());
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(reftest::PdfInfo(onePdf, "Pages"), QStringLiteral("1"));
        const QList<QStringList> words = reftest::PdfWords(onePdf);
        QCOMPARE(words.size(), 1);
        // A single title word means the one page holds just this worker's block.
        QCOMPARE(words.front().count(QStringLiteral("Расчетный")), 1);
        // Compared word by word because the PDF text comes back split into words.
        for (const QString& w : one.name.split(QLatin1Char(' '), Qt::SkipEmptyParts)) QVERIFY2(words.front().contains(w), qPrintable(w));
        QVERIFY(words.front().contains(one.amount.toString(u",", 2)));
        const auto help = testsupport::RunProgram({QStringLiteral("--help")});
        QVERIFY(help.out.contains(QStringLiteral("--payslips")));
    }

    // Refusals: one line on stderr, the exit code of their kind, no file left behind.
    void refusals_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("says");
        const QString out = m_dir.filePath("never.pdf");
        const SheetMonth m = DemoMonths().front();
        const QStringList month{"--month", QString::number(m.month), "--year", QString::number(m.year)};
        // Exit code 2 is given for bad arguments, 1 for failures found while running: an unknown
        // worker, an unusable folder, an empty month.
        QTest::newRow("month 13") << QStringList{"--payslips", "--month", "13", "--year", "2026", "--out", out} << 2 << "неверный месяц";
        QTest::newRow("no year") << QStringList{"--payslips", "--month", "3", "--out", out} << 2 << "--year";
        QTest::newRow("unknown worker") << (QStringList{"--payslips", "--worker", "999999"} + month + QStringList{"--out", out}) << 1
                                        << "Работника 999999 нет";
        QTest::newRow("not a PDF") << (QStringList{"--payslips"} + month + QStringList{"--out", m_dir.filePath("never.xlsx")}) << 2 << "ФАЙЛ.pdf";
        QTest::newRow("no --out") << (QStringList{"--payslips"} + month) << 2 << "ФАЙЛ.pdf";
        // /proc does not accept new files, so writing fails at run time.
        QTest::newRow("folder not writable") << (QStringList{"--payslips"} + month + QStringList{"--out", "/proc/payslips.pdf"}) << 1 << "/proc";
        QTest::newRow("no such folder") << (QStringList{"--payslips"} + month + QStringList{"--out", m_dir.filePath("nope/never.pdf")}) << 1
                                        << "нет папки";
        // The demo data has no workers in January 1999.
        QTest::newRow("a month without workers") << QStringList{"--payslips", "--month", "1", "--year", "1999", "--out", out} << 1
                                                 << "нет ни одного работника";
    }
    void refusals() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, says);
        const auto r = testsupport::RunProgram(args + m_demo->args());
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(says), qPrintable(r.err));
        // The trimmed stderr has no newline, so the refusal is a single line.
        QCOMPARE(r.err.trimmed().count(QLatin1Char('\n')), 0);
        // Only the two names inside m_dir are checked here.
        QVERIFY(!QFile::exists(m_dir.filePath("never.pdf")) && !QFile::exists(m_dir.filePath("never.xlsx")));
    }

    // "Расчетные листки" of the salary sheet: with a worker's row selected the user is asked; "Да"
    // previews his payslip alone, "Нет" every worker's.
    void salaryWindowButton() {
        TDataModule6 dm;
        QVERIFY(app::ConnectDataModule(dm, m_demo->args()));
        const SheetMonth m = DemoMonths().front();
        db::Connection conn;
        conn.open(m_demo->connectionString());
        // The page count the "Нет" answer must produce, taken from the same month's full layout.
        const int allPages = PreparePayslips(ComputePayslips(conn, m)).pageCount();
        // Runs the window twice: first answering "Да" for the selected worker only, then "Нет" for
        // everyone.
        for (const bool onlyHim : {true, false}) {
            TForm30 w;
            MessageScript msgs;
            msgs.answer(onlyHim ? app::IDYES : app::IDNO);
            int previews = 0, pages = 0;
            QString title, fio;
            testsupport::Windows windows;
            // Called for each dialog shown. A preview records its count, pages and title; any
            // other dialog must be the salary window itself, which the script then drives.
            windows.script = [&](QDialog* d) {
                if (auto* preview = qobject_cast<ui::ReportPreview*>(d)) {
                    ++previews;
                    pages = preview->pageCount();
                    title = preview->windowTitle();
                    if (!qEnvironmentVariableIsEmpty("TABEL_SHOT_DIR"))
                        preview->grab().save(qEnvironmentVariable("TABEL_SHOT_DIR") + "/payslips-preview.png");
                    return;
                }
                QCOMPARE(d, static_cast<QDialog*>(&w));
                ui::GroupedGrid* g = w.DBGridEh1;
                // Row 1 must be a worker's record row, not a group row, so that selecting it makes
                // a worker current.
                QCOMPARE(g->gridModel()->rowKind(1), ui::GroupedModel::RowKind::Record);
                g->setCurrentIndex(g->model()->index(1, 0));
                // The current worker's name, which the question put to the user must contain.
                fio = w.H_Tabel->field("fio").asString().trimmed();
                if (!qEnvironmentVariableIsEmpty("TABEL_SHOT_DIR")) w.grab().save(qEnvironmentVariable("TABEL_SHOT_DIR") + "/salary-window.png");
                // The question and then the preview appear from within this click, answered by
                // msgs and handled by the preview branch above.
                w.PayslipsButton->click();
            };
            // The checks below rely on the script having run while the window was open.
            w.OpenFor(m);
            QCOMPARE(previews, 1);
            QVERIFY(title.contains(m.title()));
            QCOMPARE(msgs.shown().size(), 1);
            QVERIFY2(msgs.shown().front().text.contains(fio), qPrintable(msgs.shown().front().text));
            // "Да" previews one page with this worker's block; "Нет" previews as many pages as the
            // full layout.
            QCOMPARE(pages, onlyHim ? 1 : allPages);
        }
    }
};

// Generates main for this test class. The moc include that follows is needed because the Q_OBJECT
// class is declared in this file.
QTEST_MAIN(TestPayslips)
#include "test_payslips.moc"
