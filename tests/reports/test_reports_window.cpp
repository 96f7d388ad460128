// The reports window: the period it opens with, the role limits of the login, the product list in a
// workbook, and the reports started in the preview.
#include "../support/Fixture.h"
#include "../support/Modals.h"
#include "../support/MessageScript.h"
#include "../support/TestDb.h"
#include "../support/Workbook.h"
#include "windows/ui/Messages.h"
#include "windows/app/Unit23.h"
#include "windows/app/Unit6.h"
#include "windows/journal/Unit1.h"
#include "windows/reports/Unit18.h"
#include "core/excel/ExcelBridge.h"
#include "windows/ui/Modal.h"

#include <QAction>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <functional>

using testsupport::Fixture;
using testsupport::MessageScript;
using testsupport::Modals;
using testsupport::TestDb;
using testsupport::Workbook;

// Each slot drives the reports window against one test database seeded in initTestCase; m_opened
// collects the workbooks the window hands to Excel, and m_prevHook keeps the hook that was in
// place before, which cleanupTestCase restores.
class TestReportsWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    Fixture m_fx;
    QStringList m_opened;
    excel::OpenFileHook m_prevHook;

private slots:
    void initTestCase() {
        m_db = std::make_unique<TestDb>();
        m_fx = Fixture::Create(*m_db);
        // The hook records every path it is given and returns true, so productList can open the
        // written workbook itself.
        m_prevHook = excel::SetOpenFileHook([this](const QString& path) {
            m_opened << path;
            return true;
        });
        // finished products in four colours and one blank, in April 2026; one entry on the "по" day
        for (int color : {0, 1, 7}) {
            // Each entry has 10 pieces with 2 defects, which gives the 8 good pieces of every
            // finished-product row in productList.
            const int id = m_fx.addEntry(*m_db, m_fx.ivanov, QDate(2026, 4, 7), 1, 10, 2, 1.5, 8);
            // The colour is set afterwards on the returned id; colours 0, 1 and 7 become the
            // plain, "(грунт)" and "(цвет: 7)" rows.
            m_db->exec(QStringLiteral("update accounts_dep.smena set color=%1 where id=%2").arg(color).arg(id));
        }
        // A blank operation (naimen 1) of the fixture's kind on the fixture's product, so the
        // entry below counts as blanks.
        m_db->exec(QStringLiteral("insert into accounts_dep.oper(vid, naimen, i_id) values (%1, 1, %2)").arg(m_fx.kind).arg(m_fx.product));
        // 30 April is the last day inside [1 April, 1 May); its 4 pieces make the only "Заготовки"
        // row.
        m_db->exec(QStringLiteral("insert into accounts_dep.smena(data, smena, w_id, i_id, o_id, cena, kol_vo, brak, color, time) "
                                  "select '2026-04-30', 1, %1, %2, id, 2, 4, 0, 0, 4 from accounts_dep.oper where naimen=1 and i_id=%2")
                       .arg(m_fx.petrov).arg(m_fx.product));
        // 1 May is the "по" day, so its 100 pieces must appear in no productList row.
        m_fx.addEntry(*m_db, m_fx.petrov, QDate(2026, 5, 1), 1, 100, 0, 1, 8);
    }
    void cleanupTestCase() {
        // The previous hook is put back before the database goes away.
        excel::SetOpenFileHook(m_prevHook);
        m_db.reset();
    }

    // The period is the previous calendar month of the day the window opens.
    void period_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        // The period crosses the year: 15 January 2025 gives 1 December 2024 to 1 January 2025,
        // the end being the first of the opening month.
        QTest::newRow("January") << QDate(2025, 1, 15) << QDate(2024, 12, 1) << QDate(2025, 1, 1);
        QTest::newRow("May") << QDate(2025, 5, 3) << QDate(2025, 4, 1) << QDate(2025, 5, 1);
        QTest::newRow("the first of March") << QDate(2024, 3, 1) << QDate(2024, 2, 1) << QDate(2024, 3, 1);
    }
    void period() {
        QFETCH(QDate, today);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        TDataModule6 dm;
        // The data module is connected before the window is built, in each slot that creates
        // TForm18 directly.
        QVERIFY(app::ConnectDataModule(dm, m_db->args()));
        TForm18 w;
        Modals modals;
        // The dates are compared from onShow, while OpenFor has the window on screen.
        modals.onShow = [&](QDialog*) {
            QCOMPARE(w.DTPicker1->date(), from);
            QCOMPARE(w.DTPicker2->date(), to);
        };
        w.OpenFor(today);
        QCOMPARE(modals.shown, QStringList{QStringLiteral("TForm18 Отчеты (8)")});
    }

    // Foremen and warehouse start only the detailed product report; warehouse sees finished products
    // and cannot choose another kind; planners and administrators start everything.
    void roles_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("all");
        QTest::addColumn<bool>("warehouse");
        QTest::newRow("foremen") << "lunetra" << false << false;
        QTest::newRow("planners") << "pelmor" << true << false;
        QTest::newRow("warehouse") << "murvo" << false << true;
        QTest::newRow("administrators") << "5836" << true << false;
    }
    void roles() {
        QFETCH(QString, word);
        QFETCH(bool, all);
        QFETCH(bool, warehouse);
        TForm1 journal(m_db->args());
        QVERIFY(journal.connected());
        Modals modals;
        int checked = 0;
        // The first modal is the journal; its action N10 opens the reports window, which is then
        // checked against the row's role.
        modals.onShow = [&](QDialog* d) {
            if (d == &journal) {
                QVERIFY(journal.N10->isEnabled());
                journal.N10->trigger();
                return;
            }
            QCOMPARE(d, static_cast<QDialog*>(Form18));
            // These four buttons follow the row's "all" flag, while Button3 stays enabled for
            // every role.
            for (QPushButton* b : {Form18->Button1, Form18->Button2, Form18->Button4, Form18->Button6}) QCOMPARE(b->isEnabled(), all);
            QVERIFY(Form18->Button3->isEnabled());
            // For warehouse the kind group is disabled and RadioButton1 stays checked.
            QCOMPARE(Form18->RadioGroup1->isEnabled(), !warehouse);
            if (warehouse) QVERIFY(Form18->RadioButton1->isChecked());
            ++checked;
        };
        // The login word goes through Form23; checked being 1 shows the reports window was reached
        // exactly once.
        Form23->Edit1->setText(word);
        Form23->Button1Click();
        QCOMPARE(checked, 1);
    }

    // The product list: a row per nomenclature, colour, kind and operation with good pieces and boxes;
    // the operation carries the colour; the caption counts the rows; the kind narrows the rows.
    void productList() {
        TDataModule6 dm;
        QVERIFY(app::ConnectDataModule(dm, m_db->args()));
        TForm18 w;
        w.DTPicker1->setDate(QDate(2026, 4, 1));
        w.DTPicker2->setDate(QDate(2026, 5, 1));
        w.SetKind(reports::ProductKind::All);
        m_opened.clear();
        // The caption counts the rows written against the rows found, and the hook receives
        // exactly one workbook path.
        w.Button6Click();
        QCOMPARE(w.Button6->text(), QStringLiteral("Excel (4 из 4)"));
        QCOMPARE(m_opened.size(), 1);
        Workbook wb(m_opened.last());
        QVERIFY2(wb.ok(), qPrintable(wb.error()));
        QStringList rows;
        // Columns A to E of every row are read, the heading row included, and each row is joined
        // with '|'.
        for (int r = 1; r <= wb.maxRow(); ++r) {
            QStringList cells;
            for (const char* c : {"A", "B", "C", "D", "E"}) cells << wb.cell(QString::fromLatin1(c) + QString::number(r)).value.toString();
            rows << cells.join(QLatin1Char('|'));
        }
        QCOMPARE(rows, (QStringList{
                           QStringLiteral("Наименование|Операция|Вид продукции|Коробки|Кол-во"),
                           QStringLiteral("Радиаторы|Сварка|Готовая продукция|16|8"),
                           QStringLiteral("Радиаторы|Сварка|Заготовки|8|4"),
                           QStringLiteral("Радиаторы|Сварка (грунт)|Готовая продукция|16|8"),
                           QStringLiteral("Радиаторы|Сварка (цвет: 7)|Готовая продукция|16|8"),
                       }));
        // With blanks only, one data row remains, so the sheet has the heading plus that row:
        // maxRow 2.
        w.SetKind(reports::ProductKind::Blanks);
        w.Button6Click();
        QCOMPARE(w.Button6->text(), QStringLiteral("Excel (1 из 1)"));
        QCOMPARE(Workbook(m_opened.last()).maxRow(), 2);
    }

    // Each report button prepares its report for the period and shows it in the preview.
    void reportsInThePreview() {
        TDataModule6 dm;
        QVERIFY(app::ConnectDataModule(dm, m_db->args()));
        TForm18 w;
        w.DTPicker1->setDate(QDate(2026, 4, 1));
        w.DTPicker2->setDate(QDate(2026, 5, 1));
        w.SetKind(reports::ProductKind::All);
        Modals modals;
        // Every click shows one preview modal, so four clicks must record four previews and
        // nothing else.
        for (QPushButton* b : {w.Button4, w.Button1, w.Button2, w.Button3}) b->click();
        QCOMPARE(modals.shown.size(), 4);
        for (const QString& s : modals.shown) QVERIFY2(s.startsWith(QStringLiteral("ui::ReportPreview ")), qPrintable(s));
    }
};

QTEST_MAIN(TestReportsWindow)
#include "test_reports_window.moc"
