// The printed month time sheet from the database: the page model of a small fixture month, of a short
// month and of a month without rows against reviewed references; a month of many workers over several
// pages; the PDF read back; the preview from the sheet by shifts' "Печать". Also the rows of a dataset
// as a report reads them.
#include "../support/Fixture.h"
#include "db/DbError.h"
#include "../support/TestDb.h"
#include "../support/Windows.h"
#include "../support/MessageScript.h"
#include "Reference.h"
#include "windows/ui/Messages.h"
#include "windows/ui/ReportPreview.h"
#include "windows/app/Unit6.h"
#include "db/Dataset.h"
#include "db/Transaction.h"
#include "core/timesheets/MonthSheet.h"
#include "core/reports/TimesheetReport.h"
#include "windows/timesheets/Unit19.h"
#include "windows/ui/Modal.h"

#include <QComboBox>
#include <QPrinter>
#include <QPushButton>
#include <QLabel>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

using namespace reports;
using testsupport::Fixture;
using testsupport::TestDb;
using timesheets::SheetMonth;

Q_DECLARE_METATYPE(timesheets::SheetMonth)

namespace {
constexpr int kManyWorkers = 80;
const SheetMonth kMarch{3, 2024}, kShortMonth{2, 2023}, kEmptyMonth{6, 2024}, kManyMonth{5, 2024};
constexpr int kFooterTop = 2100 - 100 - 60;  // where the page footer starts on A4 landscape

// Plays the user's part while a window is shown modally.
using WhileShown = testsupport::Windows;
}  // namespace

class TestTimesheetReport : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    Fixture m_fx;
    std::unique_ptr<TDataModule6> m_dm;
    std::unique_ptr<TForm19> m_shifts;

    // A time-sheet row of a worker: shift (0 with a kind for the rows of hour records) and days.
    void Row(int w, const SheetMonth& m, int smena, int type, const QList<QPair<int, int>>& days) const {
        QStringList cols{"w_id", "month", "year", "smena", "i_type"};
        QStringList vals{QString::number(w), QString::number(m.month), QString::number(m.year), QString::number(smena), QString::number(type)};
        if (type) {
            cols << "id_nom";
            vals << QString::number(m_fx.group);
        }
        for (const auto& [day, hours] : days) {
            cols << QStringLiteral("d%1").arg(day);
            vals << QString::number(hours);
        }
        m_db->exec(QStringLiteral("insert into accounts_dep.h_tabel(%1) values (%2)").arg(cols.join(','), vals.join(',')));
    }

private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        m_db = std::make_unique<TestDb>();
        m_fx = Fixture::Create(*m_db);
        // a second worker of the same name as Иванов, and many workers for a month of several pages
        m_db->exec("insert into accounts_dep.person(fio, s_staffpos_hl) values ('Иванов И.И.', 'Токарь');"
                   "insert into accounts_dep.person(fio, s_staffpos_hl) select 'Работник ' || lpad(i::text, 3, '0'), 'Слесарь' "
                   "from generate_series(1, 80) i;");
        const int namesake = m_db->scalar("select max(id) from accounts_dep.person where fio='Иванов И.И.'").toInt();
        QVERIFY(namesake != m_fx.ivanov);

        // March 2024: Иванов in two shifts and in a row of hour records, summed into one line; his
        // namesake on a line of his own; Петров with a 0 (printed) beside blank days; Сидоров, whose
        // rows name him by his ERP code; Петров's April row stays out.
        Row(m_fx.ivanov, kMarch, 1, 0, {{1, 8}, {2, 8}, {15, 8}});
        Row(m_fx.ivanov, kMarch, 2, 0, {{1, 4}, {31, 8}});
        Row(m_fx.ivanov, kMarch, 0, 7777, {{3, 5}});
        Row(namesake, kMarch, 1, 0, {{1, 6}});
        Row(m_fx.petrov, kMarch, 3, 0, {{5, 0}, {6, 11}});
        Row(Fixture::kErpPersonCode, kMarch, 1, 0, {{10, 8}});
        Row(m_fx.petrov, {4, 2024}, 1, 0, {{1, 8}});
        // February 2023: days 29 to 31 print what the row holds
        Row(m_fx.petrov, kShortMonth, 1, 0, {{28, 8}, {29, 7}, {30, 6}, {31, 5}});
        m_db->exec("insert into accounts_dep.h_tabel(w_id, month, year, smena, d1, d2) "
                   "select id, 5, 2024, 1, 8, 8 from accounts_dep.person where fio like 'Работник%'");

        m_dm = std::make_unique<TDataModule6>();
        QVERIFY(app::ConnectDataModule(*m_dm, m_db->args()));
        m_shifts = std::make_unique<TForm19>();
    }
    void cleanupTestCase() {
        m_shifts.reset();
        m_dm.reset();
        m_db.reset();
    }

    // A dataset's rows as a report reads them: decimals exact from the server's text, floating point
    // through its shortest text, nulls null, and only the rows the client-side filter lets through (a
    // report's kind filter removes rows before anything is summed).
    void tableFromDataset() {
        db::Dataset q(m_dm->ADO_DB);
        q.setSql("select * from (values (0, 28.80::numeric(10,2), 0.1::float8, 'Сварка'::text, date '2024-03-01', 3::bigint),"
                 " (1, 123456789012345678.125::numeric(21,3), 2.675::float8, null, null, null),"
                 " (0, null, null, 'Покраска', null, 7)) t(naimen, summa, f, vid, d, n)");
        q.open();
        q.setFilter("naimen=0");
        q.setFiltered(true);
        const Table t = Table::FromDataset(q);
        QCOMPARE(t.rowCount(), 2);
        // read straight from the statement, the rows are the same, and a filter still applies
        const auto same = [](const Table& a, const Table& b) {
            QCOMPARE(a.columns(), b.columns());
            QCOMPARE(a.rowCount(), b.rowCount());
            for (int r = 0; r < a.rowCount(); ++r)
                for (int c = 0; c < a.columns().size(); ++c) QCOMPARE(a.at(r, c), b.at(r, c));
        };
        same(Table::Read(q), t);
        QCOMPARE(t.columnIndex("SUMMA"), 1);
        QCOMPARE(t.at(0, 1), Value(Decimal(2880, 2)));
        QCOMPARE(t.at(0, 2), Value(Decimal(1, 1)));
        QCOMPARE(t.at(0, 3), Value(QStringLiteral("Сварка")));
        QCOMPARE(t.at(0, 4), Value(QStringLiteral("01.03.2024")));
        QCOMPARE(t.at(0, 5), Value(3));
        QVERIFY(t.at(1, 1).isNull());
        QVERIFY(t.at(1, 2).isNull());
        q.setFiltered(false);
        const Table all = Table::FromDataset(q);
        QCOMPARE(all.rowCount(), 3);
        db::Dataset unopened(m_dm->ADO_DB);
        unopened.setSql(q.sql());
        same(Table::Read(unopened), all);
        QVERIFY(!unopened.isOpen());
        QCOMPARE(all.at(1, 1).number().toString(), QStringLiteral("123456789012345678.125"));  // beyond a double
        QCOMPARE(all.at(1, 2), Value(Decimal(2675, 3)));
    }

    // The page model of a month against its reviewed reference.
    void monthSheet_data() {
        QTest::addColumn<SheetMonth>("month");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<int>("lines");
        // two shifts and hour records of one worker in one line, namesakes apart, 0 and blank days
        QTest::newRow("March 2024") << kMarch << "timesheet-2024-03" << 4;
        QTest::newRow("February 2023, days 29 to 31 held by the row") << kShortMonth << "timesheet-2023-02" << 1;
        // the header and the page number, no line
        QTest::newRow("a month without rows") << kEmptyMonth << "timesheet-2024-06-empty" << 0;
    }
    void monthSheet() {
        QFETCH(SheetMonth, month);
        QFETCH(QString, reference);
        QFETCH(int, lines);
        const PreparedReport r = PrepareTimesheet(m_dm->ADO_DB, month);
        QCOMPARE(r.orientation, QPageLayout::Landscape);
        int names = 0;
        for (const PageItem& it : r.pages.front().items) names += it.band == QLatin1String("detail") && it.bold;  // the totals
        QCOMPARE(names, lines);
        COMPARE_WITH_REFERENCE(Dump(r), reference);
    }

    // An ERP person whose code is not a number: the printed sheet (the same rows as `--export shifts`)
    // and the sheet by shifts leave him out instead of failing the whole month.
    void nonNumericCode() {
        // our schema keeps codes numeric (a check, an index on the cast); an ERP database need not.
        // Changed and rolled back on the sheets' own connection.
        db::Transaction tx(m_dm->ADO_DB);
        m_dm->ADO_DB.executeDirect("alter table cmn_contractor.person drop constraint person_s_code_int");
        m_dm->ADO_DB.executeDirect("drop index cmn_contractor.person_s_code_id");
        m_dm->ADO_DB.executeDirect("insert into cmn_contractor.person(id, s_code, s_caption) values (900002, 'ТН-17', 'Зуев З.З.')");
        const PreparedReport r = PrepareTimesheet(m_dm->ADO_DB, kMarch);
        for (int smena = 1; smena <= 3; ++smena) {  // opens (the cast used to fail it) and lists nobody unknown
            db::Dataset q(m_dm->ADO_DB);
            timesheets::BindShiftSheet(q, smena, kMarch);
            q.open();
            for (q.first(); !q.eof(); q.next()) QVERIFY(q.field("fio").asString() != QStringLiteral("Зуев З.З."));
        }
        tx.rollback();
        COMPARE_WITH_REFERENCE(Dump(r), "timesheet-2024-03");
    }

    // Eighty workers: three pages, the header on the first only, every worker once and in order, no
    // line pushed into the page footer, the page number on every page.
    void manyWorkers() {
        const PreparedReport r = PrepareTimesheet(m_dm->ADO_DB, kManyMonth);
        QCOMPARE(r.pageCount(), 3);
        QStringList names;
        for (const Page& page : r.pages) {
            bool header = false;
            for (const PageItem& it : page.items) {
                if (it.band == QLatin1String("page-footer")) {
                    QCOMPARE(it.text, QString::number(page.number));
                    QCOMPARE(it.y, kFooterTop);
                    continue;
                }
                QVERIFY(it.y + it.h <= kFooterTop);
                header |= it.band == QLatin1String("report-header");
                if (it.band == QLatin1String("detail") && it.text.startsWith(QStringLiteral("Работник"))) names << it.text;
                if (it.band == QLatin1String("detail") && it.bold) QCOMPARE(it.text, QStringLiteral("16"));  // the total
            }
            QCOMPARE(header, page.number == 1);
            QCOMPARE(page.items.back().band, QStringLiteral("page-footer"));
        }
        QCOMPARE(names.size(), kManyWorkers);
        for (int i = 0; i < kManyWorkers; ++i) QCOMPARE(names[i], QStringLiteral("Работник %1").arg(i + 1, 3, 10, QLatin1Char('0')));
    }

    // The PDF: A4 landscape, a page per page of the model with the same words; an unwritable file is
    // reported, not thrown.
    void pdf_data() {
        QTest::addColumn<SheetMonth>("month");
        QTest::newRow("March 2024") << kMarch;
        QTest::newRow("many workers") << kManyMonth;
        QTest::newRow("a month without rows") << kEmptyMonth;
    }
    void pdf() {
        QFETCH(SheetMonth, month);
        QTemporaryDir dir;
        const QString path = dir.filePath("tabel.pdf");
        PrintTimesheetPdf(m_dm->ADO_DB, month, path);
        const PreparedReport r = PrepareTimesheet(m_dm->ADO_DB, month);
        QCOMPARE(reftest::PdfInfo(path, "Pages"), QString::number(r.pageCount()));
        QCOMPARE(reftest::PdfInfo(path, "Page size"), QStringLiteral("842 x 595 pts (A4)"));
        QCOMPARE(reftest::PdfWords(path), reftest::ModelWords(r));
        try {
            PrintTimesheetPdf(m_dm->ADO_DB, month, dir.filePath("missing/tabel.pdf"));
            QFAIL("written where no folder is");
        } catch (const db::Refused& e) {
            QVERIFY(e.text().contains("missing/tabel.pdf"));
        }
    }

    // "Печать" of the sheet by shifts previews the month chosen in the boxes, zoomed to the page
    // width, on A4 landscape.
    void previewFromSheetWindow() {
        int previews = 0, pages = 0;
        bool fitsWidth = false;
        QPageLayout::Orientation orientation = QPageLayout::Portrait;
        QString title;
        WhileShown script([&](QDialog* d) {
            if (auto* preview = qobject_cast<ui::ReportPreview*>(d)) {
                ++previews;
                QVERIFY(preview->pageCount() >= 1);  // the first pages at once, the rest as the window idles
                QTRY_VERIFY(preview->complete());
                pages = preview->pageCount();
                fitsWidth = preview->fitsWidth();
                orientation = preview->report().orientation;
                title = preview->windowTitle();
                if (!qEnvironmentVariableIsEmpty("TABEL_SHOT_DIR"))
                    preview->grab().save(qEnvironmentVariable("TABEL_SHOT_DIR") + "/timesheet-preview.png");
                return;
            }
            auto* f = qobject_cast<TForm19*>(d);
            QVERIFY(f);
            QVERIFY(f->Button6->isEnabled());
            // the boxes, not the month the window opened with
            f->ComboBox1->setCurrentIndex(kManyMonth.month - 1);
            f->ComboBox2->setCurrentIndex(f->ComboBox2->findData(kManyMonth.year));
            f->Button6->click();
        });
        m_shifts->OpenFor(kMarch);
        QCOMPARE(previews, 1);
        QCOMPARE(pages, 3);
        QVERIFY(fitsWidth);
        QCOMPARE(orientation, QPageLayout::Landscape);
        QVERIFY(title.contains("Май 2024 г."));
    }

    // A long report opens with only the pages in view painted; a page chosen is painted when it comes
    // into view, and the zoom keeps the page in view.
    void previewPaintsThePagesInView() {
        reports::PreparedReport r;
        r.title = QStringLiteral("Пятьсот страниц");
        for (int i = 1; i <= 500; ++i) {
            reports::Page page;
            page.number = i;
            reports::PageItem it;
            it.x = 100, it.y = 100, it.w = 800, it.h = 60;
            it.text = QStringLiteral("Страница %1").arg(i);
            page.items.push_back(it);
            r.pages.push_back(page);
        }
        ui::ReportPreview preview(r);
        preview.resize(900, 700);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        preview.grab();
        QCOMPARE(preview.pageCount(), 500);
        QCOMPARE(preview.currentPage(), 1);
        QVERIFY(preview.fitsWidth());
        QVERIFY2(preview.paintedPages() >= 1 && preview.paintedPages() <= 3, qPrintable(QString::number(preview.paintedPages())));
        auto* box = preview.findChild<QSpinBox*>();
        QVERIFY(box);
        QCOMPARE(box->value(), 1);
        box->setValue(250);  // typed and confirmed
        QCOMPARE(preview.currentPage(), 250);
        preview.setCurrentPage(500);
        preview.grab();
        QCOMPARE(preview.currentPage(), 500);
        QCOMPARE(box->value(), 500);
        QVERIFY(preview.paintedPages() <= 8);
        const double width = preview.zoom();
        preview.zoomIn();
        QVERIFY(!preview.fitsWidth());
        QVERIFY(preview.zoom() > width);
        QCOMPARE(preview.currentPage(), 500);
        preview.fitToPage();
        QVERIFY(preview.fitsPage());
        QVERIFY(preview.zoom() < width);
        preview.setCurrentPage(1);
        QCOMPARE(preview.currentPage(), 1);
        preview.setCurrentPage(0);  // out of range: the first page
        QCOMPARE(preview.currentPage(), 1);
        QVERIFY(preview.paintedPages() <= 12);

        // still to be laid out: the first pages show at once, a page asked for is made, the rest come
        // while the window is idle, and the page box follows
        Table rows({QStringLiteral("line")});
        for (int i = 1; i <= 3000; ++i) rows.addRow({Value(QStringLiteral("Строка %1").arg(i))});
        reports::ReportDefinition def;
        def.title = QStringLiteral("Три тысячи строк");
        def.detail().setHeight(5).field(0, 0, 100, 5, QStringLiteral("line"));
        const QString whole = Dump(Prepare(def, rows));
        ui::ReportPreview lazy(std::make_shared<reports::PageMaker>(def, rows));
        QVERIFY(!lazy.complete());
        QCOMPARE(lazy.pageCount(), 2);
        lazy.setCurrentPage(40);
        QCOMPARE(lazy.currentPage(), 40);
        QVERIFY(!lazy.complete());
        auto* of = lazy.findChildren<QLabel*>().last();
        QVERIFY2(of->text().contains(QStringLiteral("…")), qPrintable(of->text()));
        lazy.show();
        QTRY_VERIFY(lazy.complete());
        QCOMPARE(lazy.currentPage(), 40);  // the place in view kept while pages came in
        QCOMPARE(Dump(lazy.report()), whole);
        QCOMPARE(of->text(), QStringLiteral(" из %1 ").arg(lazy.pageCount()));

        // a row that cannot be laid out past the first pages: the error box, the pages so far kept, no
        // printing, and no box again while the window stays open
        reports::ReportDefinition broken = def;
        broken.detail().expr(100, 0, 40, 5, [](const Context& c) {
            if (c.text(QStringLiteral("line")) == QStringLiteral("Строка 2500")) throw ReportError(QStringLiteral("Отчет: сломанная строка"));
            return Value();
        });
        testsupport::MessageScript msgs;
        ui::ReportPreview failing(std::make_shared<reports::PageMaker>(broken, rows));
        const int first = failing.pageCount();
        QVERIFY(first >= 2);
        QVERIFY(!failing.makeAllPages());
        QVERIFY(!failing.print());
        QCOMPARE(msgs.shown().size(), size_t(1));
        QVERIFY(msgs.shown().front().text.contains(QStringLiteral("сломанная строка")));
        QVERIFY(failing.pageCount() >= first);
        QVERIFY(!failing.complete());
    }
};

QTEST_MAIN(TestTimesheetReport)
#include "test_timesheet_report.moc"
