// The month sheet windows through their widgets: the four modes of the monthly sheet and the sheet by
// shifts as their openers show them (titles, columns, short months, weekend titles, the year box, the
// footer), the drawing of day values, refresh, rebuild and export with its progress in the caption.
#include "../support/Fixture.h"
#include "../support/MessageScript.h"
#include "../support/TestDb.h"
#include "../support/Windows.h"
#include "windows/ui/Messages.h"
#include "windows/app/Unit6.h"
#include "db/Dataset.h"
#include "core/excel/ExcelBridge.h"
#include "core/timesheets/MonthSheet.h"
#include "core/timesheets/Rebuild.h"
#include "windows/timesheets/Unit19.h"
#include "windows/timesheets/Unit27.h"
#include "windows/ui/DbGrid.h"
#include "windows/ui/Modal.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

using namespace timesheets;
using testsupport::Fixture;
using testsupport::MessageScript;
using testsupport::TestDb;

Q_DECLARE_METATYPE(timesheets::SheetMonth)

namespace {
const QColor kRed(255, 0, 0), kSilver(192, 192, 192), kPaleGreen(192, 220, 192);

// Plays the user's part while a window is shown modally.
using WhileShown = testsupport::Windows;

QVariant Role(ui::DbGrid* g, int row, int column, int role) { return g->model()->data(g->model()->index(row, column), role); }
}  // namespace

class TestSheetWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    Fixture m_fx;
    std::unique_ptr<TDataModule6> m_dm;
    std::unique_ptr<TForm19> m_shifts;
    std::unique_ptr<TForm27> m_sheet;
    QTemporaryDir m_tmp;
    excel::OpenFileHook m_prevHook;

    QString Q(const QString& sql) const { return m_db->scalar(sql); }
    void Entry(int w, const QDate& d, int smena, int time, int kolVo = 10, const QString& cena = "6") const {
        m_fx.addEntry(*m_db, w, d, smena, kolVo, 0, cena.toDouble(), time);
    }
    void Record(int w, const QDate& d, int kind, int night, int cnt, const QString& price) const {
        m_db->exec(QStringLiteral("insert into accounts_dep.fatigue(id_nom, id_o, id_p, d_date, i_mnth, i_year, cnt, price, i_night) "
                                  "values (%1, %2, %3, '%4', %5, %6, %7, %8, %9)")
                       .arg(m_fx.group).arg(kind).arg(w).arg(d.toString(Qt::ISODate)).arg(d.month()).arg(d.year()).arg(cnt).arg(price)
                       .arg(night));
    }
    void Rebuild(const SheetMonth& m) {
        RebuildShiftRows(m_dm->ADO_DB, m);
        RebuildHourRows(m_dm->ADO_DB, m);
    }
    QStringList Files() const { return QDir(m_tmp.path()).entryList({"*.xlsx"}, QDir::Files); }

private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_tmp.isValid());
        excel::SetExportDir(m_tmp.path());
        m_prevHook = excel::SetOpenFileHook([](const QString&) { return true; });
        m_db = std::make_unique<TestDb>();
        m_fx = Fixture::Create(*m_db);
        m_dm = std::make_unique<TDataModule6>();
        QVERIFY(app::ConnectDataModule(*m_dm, m_db->args()));
        m_shifts = std::make_unique<TForm19>();
        m_sheet = std::make_unique<TForm27>();
        // the grids' models stay consistent for their views through every change of the tests below
        for (ui::DbGrid* g : {m_shifts->DBGrid1, m_shifts->DBGrid2, m_shifts->DBGrid3, m_sheet->DBGrid})
            new QAbstractItemModelTester(g->model(), QAbstractItemModelTester::FailureReportingMode::QtTest, g->model());
    }
    void cleanupTestCase() {
        m_sheet.reset();
        m_shifts.reset();
        m_dm.reset();
        m_db.reset();
        excel::SetOpenFileHook(m_prevHook);
        excel::SetExportDir(QString());
    }
    void init() {
        m_db->exec("delete from accounts_dep.smena; delete from accounts_dep.h_tabel; delete from accounts_dep.fatigue;");
    }

    void modes_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<SheetMonth>("month");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("rows");
        const std::tuple<int, const char*, int> modes[] = {{kPieceworkMode, "Табель сделка (27)", 2},
                                                           {kMaintenanceMode, "Табель хоз. работы (27)", 2},
                                                           {kAverageMode, "Табель ср. сдельная (27)", 1},
                                                           {kGeneralMode, "Общий табель (27)", 2}};
        for (const auto& [mode, title, rows] : modes) {
            QTest::addRow("%d, leap February", mode) << mode << SheetMonth{2, 2024} << QString::fromUtf8(title) << rows;
            QTest::addRow("%d, month from a Saturday", mode) << mode << SheetMonth{6, 2024} << QString::fromUtf8(title) << rows;
            QTest::addRow("%d, December", mode) << mode << SheetMonth{12, 2023} << QString::fromUtf8(title) << rows;
        }
    }
    // Each mode as its menu entry opens it: title, statement, columns, the month's days (the days it
    // lacks hidden, their width given to the name), weekend titles red, the footer; after closing, the
    // columns are as they were and the sheet is closed.
    void modes() {
        QFETCH(int, mode);
        QFETCH(SheetMonth, month);
        QFETCH(QString, title);
        QFETCH(int, rows);
        const QDate d = month.first().addDays(3);
        Entry(m_fx.ivanov, d, 1, 8);
        Entry(m_fx.petrov, d, 2, 9);
        Record(m_fx.ivanov, d, 7777, 0, 8, "150");
        Record(m_fx.ivanov, d, 7783, 1, 2, "180");
        Record(m_fx.petrov, d, 7778, 0, 4, "0.1");
        Rebuild(month);
        MessageScript msgs;
        bool shown = false;
        WhileShown w([&](QDialog*) {
            shown = true;
            TForm27* f = m_sheet.get();
            QCOMPARE(f->windowTitle(), title);
            QCOMPARE(f->Tag, mode);
            QCOMPARE(f->Month().month, month.month);
            QCOMPARE(f->Month().year, month.year);
            QCOMPARE(f->SheetQuery->sql(), SheetSql(mode).sql);
            QCOMPARE(f->SheetQuery->recordCount(), rows);
            QCOMPARE(f->DBGrid->model()->rowCount(), rows);
            const bool dayNight = mode == kMaintenanceMode || mode == kAverageMode;
            QCOMPARE(!f->DBGrid->isColumnHidden(TForm27::kNightColumn), dayNight);
            QCOMPARE(!f->DBGrid->isColumnHidden(TForm27::kAverageColumn), mode != kGeneralMode);
            QCOMPARE(f->DBGrid->columnWidth(TForm27::kNameColumn), TForm27::ModeNameWidth(mode) + TForm27::kDayWidth * (31 - month.days()));
            for (int day = 1; day <= 31; ++day) {
                const int c = TForm27::kFirstDayColumn + day - 1;
                QCOMPARE(f->DBGrid->isColumnHidden(c), day > month.days());
                const QVariant titleColour = f->DBGrid->model()->headerData(c, Qt::Horizontal, Qt::ForegroundRole);
                if (day <= month.days()) QCOMPARE(titleColour.isValid() && titleColour.value<QColor>() == kRed, month.isWeekend(day));
            }
            // the footer: Ср. сдел., Хоз. работы, Сделка, Итого
            QCOMPARE(f->DBText4->text(), "0,4");
            QCOMPARE(f->DBText3->text(), "1560");
            QCOMPARE(f->DBText2->text(), "120");
            QCOMPARE(f->DBText1->text(), "1680,4");
            QVERIFY(f->DBText1->font().bold());
        });
        m_sheet->OpenMode(mode, month);
        QVERIFY(shown);
        QVERIFY(msgs.shown().empty());
        QCOMPARE(m_sheet->DBGrid->columnWidth(TForm27::kNameColumn), TForm27::kNameWidth);
        QVERIFY(!m_sheet->DBGrid->isColumnHidden(TForm27::kNightColumn));
        QVERIFY(!m_sheet->DBGrid->isColumnHidden(TForm27::kAverageColumn));
        QVERIFY(!m_sheet->SheetQuery->isOpen());
    }

    // A month starting on a Saturday paints days 1, 2, 8, 9, 15, 16, 22, 23, 29 and 30 red, in both windows.
    void weekendTitles() {
        const SheetMonth june{6, 2024};
        QList<int> red19, red27;
        WhileShown w([&](QDialog* d) {
            ui::DbGrid* g = d == m_shifts.get() ? m_shifts->DBGrid2 : m_sheet->DBGrid;
            const int first = d == m_shifts.get() ? TForm19::kFirstDayColumn : TForm27::kFirstDayColumn;
            QList<int>& red = d == m_shifts.get() ? red19 : red27;
            for (int day = 1; day <= 31; ++day) {
                const QVariant c = g->model()->headerData(first + day - 1, Qt::Horizontal, Qt::ForegroundRole);
                if (c.isValid() && c.value<QColor>() == kRed) red << day;
            }
        });
        m_shifts->OpenFor(june);
        m_sheet->OpenMode(kPieceworkMode, june);
        const QList<int> weekend{1, 2, 8, 9, 15, 16, 22, 23, 29, 30};
        QCOMPARE(red19, weekend);
        QCOMPARE(red27, weekend);
    }

    void dayCells_data() {
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QColor>("background");  // invalid: none
        QTest::addColumn<QColor>("foreground");
        // February 2023: the 1st is a Wednesday, the 4th a Saturday
        QTest::newRow("8 hours: bold") << 1 << "8" << true << QColor() << QColor();
        QTest::newRow("above 8: bold on pale green") << 2 << "9" << true << kPaleGreen << QColor();
        QTest::newRow("0 hours: silver") << 3 << "0" << false << QColor() << kSilver;
        QTest::newRow("a weekend: red") << 4 << "5" << false << QColor() << kRed;
        QTest::newRow("0 on a weekend: red") << 5 << "0" << false << QColor() << kRed;
        QTest::newRow("8 on a weekend: bold red") << 11 << "8" << true << QColor() << kRed;
        QTest::newRow("an ordinary day") << 6 << "4" << false << QColor() << QColor();
        QTest::newRow("a day without hours") << 7 << "" << false << QColor() << QColor();
        QTest::newRow("a day the month lacks") << 30 << "" << false << QColor() << QColor();
    }
    // The drawing of a day value, the same in both windows. The sheet by shifts keeps the days a month
    // lacks in place, blank under silver titles, whatever the row holds there.
    void dayCells() {
        QFETCH(int, day);
        QFETCH(QString, text);
        QFETCH(bool, bold);
        QFETCH(QColor, background);
        QFETCH(QColor, foreground);
        const SheetMonth feb{2, 2023};
        for (const auto& [d, h] : {std::pair{1, 8}, {2, 9}, {3, 0}, {4, 5}, {5, 0}, {11, 8}, {6, 4}})
            Entry(m_fx.ivanov, QDate(2023, 2, d), 1, h);
        Rebuild(feb);
        m_db->exec("update accounts_dep.h_tabel set d30 = 7");  // left by an old program
        int checked = 0;
        WhileShown w([&](QDialog* dlg) {
            const bool shifts = dlg == m_shifts.get();
            ui::DbGrid* g = shifts ? m_shifts->DBGrid1 : m_sheet->DBGrid;
            const int c = (shifts ? TForm19::kFirstDayColumn : TForm27::kFirstDayColumn) + day - 1;
            QCOMPARE(g->model()->rowCount(), 1);
            if (!shifts && day > feb.days()) {
                QVERIFY(g->isColumnHidden(c));
                ++checked;
                return;
            }
            QVERIFY(!g->isColumnHidden(c));
            QCOMPARE(Role(g, 0, c, Qt::DisplayRole).toString(), text);
            QCOMPARE(Role(g, 0, c, Qt::FontRole).isValid() && Role(g, 0, c, Qt::FontRole).value<QFont>().bold(), bold);
            QCOMPARE(Role(g, 0, c, Qt::BackgroundRole).value<QColor>(), background);
            QCOMPARE(Role(g, 0, c, Qt::ForegroundRole).value<QColor>(), foreground);
            if (day > feb.days()) QCOMPARE(g->model()->headerData(c, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(), kSilver);
            ++checked;
        });
        m_shifts->OpenFor(feb);
        m_sheet->OpenMode(kPieceworkMode, feb);
        QCOMPARE(checked, 2);
    }

    // The year box holds the years with rows and the current year, so a month of the current year can be
    // rebuilt before it has rows; each window's rebuild writes the chosen year's rows.
    void yearBoxAndRebuildOfANewMonth() {
        const QDate today = QDate::currentDate();
        const SheetMonth now = SheetMonth::Of(today);
        m_db->exec(QStringLiteral("insert into accounts_dep.h_tabel(w_id, month, year, smena, d1) values (%1, 5, 2019, 1, 8), "
                                  "(%1, 1, 2023, 1, 8)").arg(m_fx.ivanov));
        Entry(m_fx.ivanov, now.first(), 1, 7);
        Record(m_fx.petrov, now.first(), 7778, 0, 4, "0.1");
        QStringList years19, years27;
        QString after19, after27;
        WhileShown w([&](QDialog* d) {
            ui::SheetWindow* s = static_cast<ui::SheetWindow*>(d);
            QStringList& years = d == m_shifts.get() ? years19 : years27;
            for (int i = 0; i < s->cb_year->count(); ++i) years << s->cb_year->itemText(i);
            QCOMPARE(s->cb_year->currentText(), QString::number(now.year));
            if (d == m_shifts.get()) {
                QCOMPARE(m_shifts->DBGrid1->model()->rowCount(), 0);
                QTest::mouseClick(m_shifts->Button1, Qt::LeftButton);
                after19 = QString::number(m_shifts->DBGrid1->model()->rowCount());
            } else {
                QCOMPARE(m_sheet->DBGrid->model()->rowCount(), 0);
                QTest::mouseClick(m_sheet->Button3, Qt::LeftButton);
                after27 = QString::number(m_sheet->DBGrid->model()->rowCount());
            }
        });
        MessageScript msgs;
        m_shifts->OpenFor(now);
        m_sheet->OpenMode(kAverageMode, now);
        QVERIFY(msgs.shown().empty());
        QStringList expected{"2019", "2023"};
        if (now.year != 2019 && now.year != 2023) expected << QString::number(now.year);
        QCOMPARE(years19, expected);
        QCOMPARE(years27, expected);
        QCOMPARE(after19, "1");
        QCOMPARE(after27, "1");
        QCOMPARE(Q(QStringLiteral("select count(*) from accounts_dep.h_tabel where year=%1 and month=%2").arg(now.year).arg(now.month)), "2");
    }

    // The sheet by shifts: a tab per shift, the worker's hours of the shift with the month's money and
    // the shift's own money per hour; "Обновить" re-reads, "Перестроить" rebuilds from the entries,
    // "Excel" counts its lines in the caption, "Печать" is there and usable (its preview: tests/reports).
    void shiftWindow() {
        const SheetMonth m{3, 2024};
        Entry(m_fx.ivanov, {2024, 3, 1}, 1, 8);   // 60
        Entry(m_fx.ivanov, {2024, 3, 2}, 1, 4);   // 60
        Entry(m_fx.ivanov, {2024, 3, 4}, 2, 6, 5, "12");  // 60
        Entry(m_fx.petrov, {2024, 3, 4}, 3, 7);
        Rebuild(m);
        const int filesBefore = Files().size();
        MessageScript msgs;
        WhileShown w([&](QDialog*) {
            TForm19* f = m_shifts.get();
            QCOMPARE(f->windowTitle(), "Табель по времени");
            QCOMPARE(f->PageControl1->count(), 3);
            QCOMPARE(f->PageControl1->tabText(2), "Смена №3");
            QVERIFY(f->Button6->isVisible());
            QVERIFY(f->Button6->isEnabled());
            QCOMPARE(f->Button2->text(), "Excel");
            ui::DbGrid* g1 = f->DBGrid1;
            QCOMPARE(g1->model()->rowCount(), 1);
            QCOMPARE(g1->cellText(1, 0), "Иванов И.И.");
            QCOMPARE(g1->cellText(1, 1), "8");
            QCOMPARE(g1->cellText(1, TForm19::kTotalColumn), "12");
            QCOMPARE(g1->cellText(1, TForm19::kTotalColumn + 1), "180,00");  // the month's money, all shifts
            // the shift's own money per hour: shift 1's 120 ÷ its 12 hours, shift 2's 60 ÷ its 6 hours
            QCOMPARE(g1->cellText(1, TForm19::kTotalColumn + 2), "10");
            QCOMPARE(f->DBGrid2->cellText(1, TForm19::kTotalColumn + 1), "180,00");
            QCOMPARE(f->DBGrid2->cellText(1, TForm19::kTotalColumn + 2), "10");
            QCOMPARE(f->DBGrid3->model()->rowCount(), 1);
            // a new entry: only a rebuild brings it; a row written meanwhile: "Обновить" shows it
            Entry(m_fx.petrov, {2024, 3, 5}, 1, 3);
            m_db->exec(QStringLiteral("insert into accounts_dep.h_tabel(w_id, month, year, smena, d9) values (%1, 3, 2024, 2, 2)")
                           .arg(m_fx.petrov));
            QTest::mouseClick(f->Button5, Qt::LeftButton);
            QCOMPARE(f->DBGrid2->model()->rowCount(), 2);
            QCOMPARE(g1->model()->rowCount(), 1);
            QTest::mouseClick(f->Button1, Qt::LeftButton);
            QCOMPARE(g1->model()->rowCount(), 2);
            QCOMPARE(f->DBGrid2->model()->rowCount(), 1);  // the row without entries is gone
            QTest::mouseClick(f->Button2, Qt::LeftButton);
            QCOMPARE(f->Button2->text(), "Excel");  // the caption is back once the rows are written
        });
        m_shifts->OpenFor(m);
        QVERIFY2(msgs.shown().empty(), qPrintable(msgs.shown().empty() ? QString() : msgs.shown().front().text));
        QCOMPARE(Files().size(), filesBefore + 1);
        QVERIFY(!m_dm->H_Tabel_1->isOpen());
        QVERIFY(!m_dm->H_Tabel_3->isOpen());
        WhileShown again([&](QDialog*) { QCOMPARE(m_shifts->Button2->text(), "Excel"); });
        m_shifts->OpenFor(m);
    }

    // The monthly sheet: "Обновить" re-reads the rows and the footer, "Перестроить" rebuilds the hour
    // records' rows, "Excel" counts its lines in the caption until the window closes.
    void monthWindow() {
        const SheetMonth m{12, 2024};
        Record(m_fx.ivanov, {2024, 12, 2}, 7777, 0, 8, "150");
        Rebuild(m);
        const int filesBefore = Files().size();
        MessageScript msgs;
        WhileShown w([&](QDialog* d) {
            TForm27* f = m_sheet.get();
            QCOMPARE(f->DBGrid->model()->rowCount(), 1);
            QCOMPARE(f->DBGrid->cellText(1, TForm27::kNightColumn), "дн.");
            QCOMPARE(f->DBText3->text(), "1200");
            QCOMPARE(f->DBText2->text(), "");
            QCOMPARE(f->DBText1->text(), "1200");  // the month has no entries: the total is the hours' part
            Record(m_fx.ivanov, {2024, 12, 31}, 7782, 1, 2, "0.35");
            QTest::mouseClick(f->Button5, Qt::LeftButton);
            QCOMPARE(f->DBText3->text(), "1200,7");
            QCOMPARE(f->DBGrid->model()->rowCount(), 1);
            QTest::mouseClick(f->Button3, Qt::LeftButton);
            QCOMPARE(f->DBGrid->model()->rowCount(), 2);
            QTest::mouseClick(f->Button2, Qt::LeftButton);
            QCOMPARE(f->Button2->text(), "Excel");  // the caption is back once the rows are written
            d->reject();  // closing
        });
        m_sheet->OpenMode(kMaintenanceMode, m);
        QVERIFY2(msgs.shown().empty(), qPrintable(msgs.shown().empty() ? QString() : msgs.shown().front().text));
        QCOMPARE(m_sheet->Button2->text(), "Excel");
        QCOMPARE(Files().size(), filesBefore + 1);
    }

    void refusalsShown_data() {
        QTest::addColumn<bool>("shifts");
        QTest::newRow("sheet by shifts") << true;
        QTest::newRow("monthly sheet") << false;
    }
    // A rebuild the data refuses says why in a message, and the sheet still shows the month as it was.
    void refusalsShown() {
        QFETCH(bool, shifts);
        const SheetMonth m{3, 2024};
        Entry(m_fx.ivanov, {2024, 3, 1}, 1, 8);
        Record(m_fx.ivanov, {2024, 3, 1}, 7777, 0, 8, "150");
        Rebuild(m);
        Entry(m_fx.ivanov, {2024, 3, 2}, 1, 32767);
        Entry(m_fx.ivanov, {2024, 3, 2}, 1, 1);
        Record(m_fx.ivanov, {2024, 3, 2}, 7777, 0, 32767, "1");
        Record(m_fx.ivanov, {2024, 3, 2}, 7777, 0, 1, "1");
        MessageScript msgs;
        int rows = -1;
        WhileShown w([&](QDialog*) {
            QTest::mouseClick(shifts ? m_shifts->Button1 : m_sheet->Button3, Qt::LeftButton);
            rows = (shifts ? m_shifts->DBGrid1 : m_sheet->DBGrid)->model()->rowCount();
        });
        shifts ? m_shifts->OpenFor(m) : m_sheet->OpenMode(kMaintenanceMode, m);
        QCOMPARE(msgs.shown().size(), size_t(1));
        QCOMPARE(msgs.shown().front().caption, "Ошибка");
        QVERIFY2(msgs.shown().front().text.contains("(32768 ч.) не помещается в табель"), qPrintable(msgs.shown().front().text));
        QCOMPARE(rows, 1);
        QCOMPARE(Q("select count(*) from accounts_dep.h_tabel where d2 is not null"), "0");
    }
};

QTEST_MAIN(TestSheetWindows)
#include "test_sheet_windows.moc"
