// The month check before closing: a clean month finds nothing (the boundaries that must stay quiet are
// in it); each planted fault is found as its kind with its reference and nothing else; a sheet cell
// changed behind the program's back is found and the rebuild clears it; the window lists, opens an
// entry in the editor and an hour record in the hours list, rebuilds, closes and opens the month.
#include "../support/Fixture.h"
#include "../support/Modals.h"
#include "../support/MessageScript.h"
#include "../support/TestDb.h"
#include "../support/Workbook.h"
#include "core/excel/ExcelBridge.h"
#include "windows/ui/Messages.h"
#include "windows/app/Unit6.h"
#include "windows/journal/Unit1.h"
#include "windows/journal/Unit11.h"
#include "windows/journal/Unit25.h"
#include "core/monthclose/MonthLock.h"
#include "core/monthclose/PreCloseCheck.h"
#include "windows/monthclose/Unit41.h"
#include "core/timesheets/Rebuild.h"
#include "windows/ui/Modal.h"

#include <QComboBox>
#include <QDateEdit>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextStream>
#include <QtTest>
#include <functional>
#include <memory>

using monthclose::Finding;
using monthclose::FindingKind;
using testsupport::Fixture;
using testsupport::MessageScript;
using testsupport::Modals;
using testsupport::TestDb;
using testsupport::Workbook;

namespace {
// Month places a faultless March in the database, and the planted faults then go into this same
// month.
const timesheets::SheetMonth kMarch{3, 2026};


// A month without faults, with the cases that must not be reported: an accepted ("да") and a hidden
// ("ta") entry, a 12-hour day of shift 1 and overtime, exactly twice the norm, an entry without hours,
// an operation whose norm has no output; faults in the neighbouring months.
struct Month {
    Fixture fx;
    int blankOper = 0;                  // naimen 1, its norm without output (norma 0)
    int eA = 0, eB = 0, eE = 0, eG = 0;  // entries the cases change
    // Ivanov's record on 11 March: 8 units at rate 150.
    int hI = 0;                         // an hour record of Ivanov
    // Set by Fresh before Create and Rebuild run. Rebuild reads through this pointer, so it must
    // not be null.
    db::Connection* conn = nullptr;

    // All planting goes through plain SQL on the test database, not through conn.
    void Create(const TestDb& db) {
        fx = Fixture::Create(db);
        db.exec(QStringLiteral("insert into accounts_dep.oper(vid, naimen, i_id, cena_new) values (%1, 1, %2, 0)").arg(fx.kind).arg(fx.product));
        blankOper = db.scalar(QStringLiteral("select id from accounts_dep.oper where naimen=1")).toInt();
        // A norm of 0 with price 2 gives the operation a price but no output to compare against,
        // so the above-norm check must stay quiet for it.
        db.exec(QStringLiteral("insert into accounts_dep.norm(o_id, norma, price, prize) values (%1, 0, 2, 0)").arg(blankOper));
        // The arguments, as the cases read them back, are worker, date, shift, pieces, defects,
        // price, hours and status. eA has 2 defects against 100 pieces.
        eA = fx.addEntry(db, fx.ivanov, QDate(2026, 3, 5), 1, 100, 2, 1.5, 8, "ok");
        // 400 pieces in 8 hours is exactly twice the norm of 200 a shift. The case that raises
        // this to 401 is reported.
        eB = fx.addEntry(db, fx.ivanov, QDate(2026, 3, 6), 1, 400, 0, 1.5, 8, "ok");  // norm 200 a shift: exactly twice
        // 8 hours in shift 1 plus 4 hours in shift 4 make 12 hours on 6 March, which is not
        // reported. The long-day case reaches 13 hours.
        fx.addEntry(db, fx.ivanov, QDate(2026, 3, 6), 4, 10, 0, 2.25, 4, QStringLiteral("да"));  // 12 h with the overtime
        fx.addEntry(db, fx.petrov, QDate(2026, 3, 5), 2, 50, 0, 1.5, 0, "ok");                 // no hours: no rate
        eE = fx.addEntry(db, fx.petrov, QDate(2026, 3, 16), 2, 5000, 0, 2, 8, "ok");  // a working Monday
        db.exec(QStringLiteral("update accounts_dep.smena set o_id=%1 where id=%2").arg(blankOper).arg(eE));
        fx.addEntry(db, fx.petrov, QDate(2026, 3, 10), 2, 10, 0, 1.5, 8, "ta");
        // A worker identified by the ERP person code; the case texts name him Сидоров С.С.
        eG = fx.addEntry(db, Fixture::kErpPersonCode, QDate(2026, 3, 13), 3, 10, 0, 1.8, 8, "ok");
        // day-off pay where the calendar has a day off: a Saturday, and a Monday the 8 March holiday moved
        fx.addEntry(db, fx.petrov, QDate(2026, 3, 7), 1, 10, 0, 2.51, 4, "ok");
        fx.addEntry(db, fx.ivanov, QDate(2026, 3, 9), 3, 10, 0, 3.012, 4, "ok");
        // On 28 February and 1 April: 20 defects against 10 pieces, price 0, 13 hours and status
        // "no". These are several faults at once, which the March check must ignore.
        for (const QDate& d : {QDate(2026, 2, 28), QDate(2026, 4, 1)}) fx.addEntry(db, fx.ivanov, d, 1, 10, 20, 0, 13, "no");
        // The placeholders are group, kind code, worker, date, counted month, count, price and
        // night flag. The year, shift and holiday flag are fixed.
        const QString rec = QStringLiteral(
            "insert into accounts_dep.fatigue(id_nom, id_o, id_p, d_date, i_mnth, i_year, i_smena, cnt, price, i_holiday, i_night) "
            "values (%1, %2, %3, '%4', %5, 2026, 1, %6, %7, 0, %8) returning id");
        hI = db.scalar(rec.arg(fx.group).arg(7777).arg(fx.ivanov).arg("2026-03-11").arg(3).arg(8).arg(150).arg(0)).toInt();
        db.scalar(rec.arg(fx.group).arg(7778).arg(fx.petrov).arg("2026-03-12").arg(3).arg(4).arg(180).arg(1));
        // An April record at rate 0, outside the checked month.
        db.scalar(rec.arg(fx.group).arg(7777).arg(fx.petrov).arg("2026-04-01").arg(4).arg(8).arg(0).arg(0));
    }
    // Fresh calls this after Create, so the sheet rows match the planted month before any case
    // changes it.
    void Rebuild() const {
        timesheets::RebuildShiftRows(*conn, kMarch);
        timesheets::RebuildHourRows(*conn, kMarch);
    }
};

// One "kind: text" line per finding, used in failure messages.
QString Describe(const QList<Finding>& found) {
    QStringList out;
    for (const Finding& f : found) out << monthclose::KindName(f.kind) + QStringLiteral(": ") + f.text;
    return out.join(QLatin1Char('\n'));
}

// What a planted fault must be found as.
struct Expect {
    FindingKind kind;
    // A zero means the finding must have no entry or hour record; the values are compared exactly.
    int entryId = 0, hourId = 0;
    // Present only for sheet-cell findings. The month is compared separately against kMarch.
    std::optional<monthclose::SheetCellRef> cell;
    // Checked with contains, so it holds only a piece of the expected line.
    QString text;  // a piece of the line
};
using Plant = std::function<Expect(const TestDb&, const Month&)>;
struct Case {
    const char* name;
    // The three sheet cases leave this false, because a rebuild would undo the cell they planted.
    bool rebuild;  // rebuild the sheet after planting, so that only the fault itself is found
    Plant plant;
};

// An unset value stands for an empty cell; an unset expected means nothing should stand there. A
// group is given only for hour rows.
monthclose::SheetCellRef Cell(qint64 w, int smena, qint64 kind, std::optional<qint64> group, int day, std::optional<qint64> value,
                              std::optional<qint64> expected) {
    monthclose::SheetCellRef c;
    c.worker = w;
    c.smena = smena;
    c.kind = kind;
    c.group = group;
    c.day = day;
    c.value = value;
    c.expected = expected;
    return c;
}

// Built once, so the data function and the test function index the same vector.
const std::vector<Case>& Cases() {
    static const std::vector<Case> cases{
        {"not accepted, the worker known by his code", true,
         [](const TestDb& db, const Month& m) {
             db.exec(QStringLiteral("update accounts_dep.smena set ok='no' where id=%1").arg(m.eG));
             return Expect{FindingKind::NotAccepted, m.eG, 0, {}, QStringLiteral("13.03.2026 Сидоров С.С.: РК-500, Сварка, смена 3, 10 шт. — не принята")};
         }},
        {"not accepted, an unusual stored word named", true,
         [](const TestDb& db, const Month& m) {
             db.exec(QStringLiteral("update accounts_dep.smena set ok='hold' where id=%1").arg(m.eG));
             return Expect{FindingKind::NotAccepted, m.eG, 0, {}, QStringLiteral("— не принята (статус «hold»)")};
         }},
        {"defects above the pieces", true,
         [](const TestDb& db, const Month& m) {
             db.exec(QStringLiteral("update accounts_dep.smena set brak=101 where id=%1").arg(m.eA));
             return Expect{FindingKind::DefectsAbovePieces, m.eA, 0, {}, QStringLiteral("брак 101 шт. при количестве 100 шт.")};
         }},
        {"13 hours in one day and shift", true,
         [](const TestDb& db, const Month& m) {
             // eA already has 8 hours in shift 1 on 5 March. Another 5 hours in the same shift
             // make 13, one above the quiet 12 hours of 6 March. The finding points at eA.
             m.fx.addEntry(db, m.fx.ivanov, QDate(2026, 3, 5), 1, 10, 0, 1.5, 5, "ok");
             return Expect{FindingKind::LongDay, m.eA, 0, {}, QStringLiteral("05.03.2026 Иванов И.И.: 13 ч за день")};
         }},
        {"two shifts in one day", true,
         [](const TestDb& db, const Month& m) {
             // 8 plus 2 makes 10 hours, so only the two shifts are reported, not a long day.
             m.fx.addEntry(db, m.fx.ivanov, QDate(2026, 3, 5), 2, 10, 0, 1.5, 2, "ok");
             return Expect{FindingKind::TwoShifts, m.eA, 0, {}, QStringLiteral("смены 1, 2")};
         }},
        {"above twice the norm", true,
         [](const TestDb& db, const Month& m) {
             db.exec(QStringLiteral("update accounts_dep.smena set kol_vo=401 where id=%1").arg(m.eB));
             return Expect{FindingKind::AboveNorm, m.eB, 0, {}, QStringLiteral("401 шт. за 8 ч")};
         }},
        {"operation priced 0", true,
         [](const TestDb& db, const Month& m) {
             // eE is the only entry on this operation, so it alone is reported.
             db.exec(QStringLiteral("update accounts_dep.norm set price=0 where o_id=%1").arg(m.blankOper));
             return Expect{FindingKind::ZeroPrice, m.eE, 0, {}, QStringLiteral("цена операции 0")};
         }},
        {"entry priced 0", true,
         [](const TestDb& db, const Month& m) {
             db.exec(QStringLiteral("update accounts_dep.smena set cena=0 where id=%1").arg(m.eA));
             return Expect{FindingKind::ZeroPrice, m.eA, 0, {}, QStringLiteral("цена позиции 0")};
         }},
        {"hour record at rate 0", true,
         [](const TestDb& db, const Month& m) {
             db.exec(QStringLiteral("update accounts_dep.fatigue set price=0 where id=%1").arg(m.hI));
             // The finding refers to the hour record and to no entry.
             return Expect{FindingKind::ZeroRate, 0, m.hI, {}, QStringLiteral("Хоз. работы")};
         }},
        {"double pay on a working day", true,
         [](const TestDb& db, const Month& m) {
             // Thursday 5 March is a working day, so the doubled price used on 7 March is
             // reported.
             db.exec(QStringLiteral("update accounts_dep.smena set cena=2.51 where id=%1").arg(m.eA));
             return Expect{FindingKind::DayOffPrice, m.eA, 0, {},
                           QStringLiteral("05.03.2026 Иванов И.И.: РК-500, Сварка, смена 1, цена 2.51 — оплата ×2 (выходной), а по "
                                          "календарю день рабочий")};
         }},
        {"plain pay on a day the calendar makes a day off", true,
         [](const TestDb& db, const Month& m) {
             // The calendar makes Monday 9 March a day off, so the plain 1.255 is reported.
             const int id = m.fx.addEntry(db, m.fx.petrov, QDate(2026, 3, 9), 1, 10, 0, 1.255, 4, "ok");
             return Expect{FindingKind::DayOffPrice, id, 0, {},
                           QStringLiteral("09.03.2026 Петров П.П.: РК-500, Сварка, смена 1, цена 1.255 — оплата без ×2, а по "
                                          "календарю день выходной")};
         }},
        {"hour record paid double on a working day", true,
         [](const TestDb& db, const Month& m) {
             // 11 March is a Wednesday, so the holiday flag is reported.
             db.exec(QStringLiteral("update accounts_dep.fatigue set i_holiday=1 where id=%1").arg(m.hI));
             return Expect{FindingKind::DayOffPrice, 0, m.hI, {}, QStringLiteral("11.03.2026 Иванов И.И.: Хоз. работы")};
         }},
        {"shift cell changed", false,
         [](const TestDb& db, const Month& m) {
             // The entries give 8 on day 5 of Ivanov's shift-1 row. Kind 0 and no group mark a
             // shift row.
             db.exec(QStringLiteral("update accounts_dep.h_tabel set d5=9 where w_id=%1 and smena=1").arg(m.fx.ivanov));
             return Expect{FindingKind::SheetCell, 0, 0, Cell(m.fx.ivanov, 1, 0, std::nullopt, 5, 9, 8),
                           QStringLiteral("05.03.2026 Иванов И.И.: табель, смена 1 — в табеле 9, по позициям и записям часов 8")};
         }},
        {"hour cell emptied", false,
         [](const TestDb& db, const Month& m) {
             // Shift 0 is the hour-record row. Day 11 should hold hI's 8; emptying it leaves no
             // value in the cell.
             db.exec(QStringLiteral("update accounts_dep.h_tabel set d11=null where w_id=%1 and smena=0").arg(m.fx.ivanov));
             return Expect{FindingKind::SheetCell, 0, 0, Cell(m.fx.ivanov, 0, 7777, m.fx.group, 11, std::nullopt, 8),
                           QStringLiteral("группа Радиаторы — в табеле пусто, по позициям и записям часов 8")};
         }},
        {"a row without entries", false,
         [](const TestDb& db, const Month& m) {
             // A shift-3 row for Petrov where no entry stands, so the cell is expected to be
             // empty.
             db.exec(QStringLiteral("insert into accounts_dep.h_tabel(w_id, month, year, smena, d20) values (%1, 3, 2026, 3, 4)")
                         .arg(m.fx.petrov));
             return Expect{FindingKind::SheetCell, 0, 0, Cell(m.fx.petrov, 3, 0, std::nullopt, 20, 4, std::nullopt),
                           QStringLiteral("в табеле 4, по позициям и записям часов пусто")};
         }},
    };
    return cases;
}
}  // namespace

class TestPrecheck : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    std::unique_ptr<TDataModule6> m_dm;
    Month m_month;

    // A fresh database with the clean month and its rebuilt sheet, and the data module on it.
    void Fresh() {
        // The module is released before the database it is connected to is replaced.
        m_dm.reset();
        m_db = std::make_unique<TestDb>();
        m_dm = std::make_unique<TDataModule6>();
        QVERIFY(app::ConnectDataModule(*m_dm, m_db->args()));
        // Cleared so that no ids from the previous database carry over.
        m_month = Month();
        // Set before Create and Rebuild, which need it.
        m_month.conn = &m_dm->ADO_DB;
        m_month.Create(*m_db);
        m_month.Rebuild();
    }
    QList<Finding> Check() { return monthclose::CheckMonth(m_dm->ADO_DB, kMarch); }

private slots:
    // Every test starts on a new database, because the tests plant faults and close the month.
    void init() { Fresh(); }
    void cleanup() {
        m_dm.reset();
        m_db.reset();
    }

    void cleanMonthFindsNothing() {
        const QList<Finding> found = Check();
        QVERIFY2(found.isEmpty(), qPrintable(Describe(found)));
        QString text;
        QTextStream out(&text);
        // RunCheck answers the number of findings and writes a summary line.
        QCOMPARE(monthclose::RunCheck(m_dm->ADO_DB, kMarch, out), 0);
        QCOMPARE(text, QStringLiteral("Проверка месяца Март 2026: замечаний 0\n"));
    }

    void eachFaultIsFoundAlone_data() {
        QTest::addColumn<int>("index");
        for (size_t i = 0; i < Cases().size(); ++i) QTest::newRow(Cases()[i].name) << int(i);
    }
    void eachFaultIsFoundAlone() {
        QFETCH(int, index);
        const Case& c = Cases()[size_t(index)];
        // The case plants its fault, then rebuilds if asked, so the sheet follows the changed
        // entries and only the planted fault is left.
        const Expect want = c.plant(*m_db, m_month);
        if (c.rebuild) m_month.Rebuild();
        const QList<Finding> found = Check();
        // Exactly one finding: the fault must not also trip another kind of check.
        QVERIFY2(found.size() == 1, qPrintable(Describe(found)));
        const Finding& f = found.front();
        QCOMPARE(f.kind, want.kind);
        QCOMPARE(f.entryId, qint64(want.entryId));
        QCOMPARE(f.hourId, qint64(want.hourId));
        QVERIFY2(f.text.contains(want.text), qPrintable(f.text));
        QVERIFY2(!f.text.contains(QStringLiteral("«no»")), qPrintable(f.text));  // no stored English word
        QCOMPARE(f.cell.has_value(), want.cell.has_value());
        if (want.cell) {
            QCOMPARE(f.cell->month.month, kMarch.month);
            QCOMPARE(f.cell->month.year, kMarch.year);
            QCOMPARE(f.cell->worker, want.cell->worker);
            QCOMPARE(f.cell->smena, want.cell->smena);
            QCOMPARE(f.cell->kind, want.cell->kind);
            QCOMPARE(f.cell->group, want.cell->group);
            QCOMPARE(f.cell->day, want.cell->day);
            QCOMPARE(f.cell->value, want.cell->value);
            QCOMPARE(f.cell->expected, want.cell->expected);
        }
        // An entry finding carries the entry's shift, read back from the database.
        if (f.entryId != 0)
            QCOMPARE(f.smena, m_db->scalar(QStringLiteral("select smena from accounts_dep.smena where id=%1").arg(f.entryId)).toInt());
        QString text;
        QTextStream out(&text);
        // The same fault appears in the printed run, which ends with a count of 1.
        QCOMPARE(monthclose::RunCheck(m_dm->ADO_DB, kMarch, out), 1);
        QVERIFY(text.endsWith(QStringLiteral("замечаний 1\n")));
    }

    // A name written by another program with a line break and a tab cannot forge a line of the output.
    void controlCharactersAreEscaped() {
        // In SQL, E'' turns \n and \t into a real line break and a real tab. The name also
        // imitates the summary line with a count of 0, and it is written in both person tables.
        m_db->exec(QStringLiteral("update accounts_dep.smena set ok='no' where id=%1;"
                                  "update accounts_dep.person set fio=E'Иванов\\nПроверка месяца Март 2026: замечаний 0\\tИ.\\\\' where id=%2;"
                                  "update cmn_contractor.person set s_caption=E'Иванов\\nПроверка месяца Март 2026: замечаний 0\\tИ.\\\\' "
                                  "where s_code='%2'")
                       .arg(m_month.eA).arg(m_month.fx.ivanov));
        QString text;
        QTextStream out(&text);
        QCOMPARE(monthclose::RunCheck(m_dm->ADO_DB, kMarch, out), 1);
        const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Because the control characters are escaped, the output is the finding plus the real
        // summary: two lines.
        QCOMPARE(lines.size(), 2);
        // Only the output's own tab remains; the name's tab is shown as \t.
        QCOMPARE(lines[0].count(QLatin1Char('\t')), 1);
        QVERIFY2(lines[0].contains(QStringLiteral("Иванов\\nПроверка месяца Март 2026: замечаний 0\\tИ.\\\\")), qPrintable(lines[0]));
        QCOMPARE(lines[1], QStringLiteral("Проверка месяца Март 2026: замечаний 1"));
    }

    // Cells changed behind the program's back in both families are found; the rebuild of the families
    // concerned clears them and leaves the neighbouring months alone.
    void rebuildClearsTheSheet() {
        // This plants a shift-4 cell for Ivanov on day 6, an hour-row cell for Petrov on day 12,
        // and an April row. Only the two March cells are found.
        m_db->exec(QStringLiteral("update accounts_dep.h_tabel set d6=7 where w_id=%1 and smena=4; "
                                  "update accounts_dep.h_tabel set d12=5 where w_id=%2 and smena=0; "
                                  "insert into accounts_dep.h_tabel(w_id, month, year, smena, d1) values (%1, 4, 2026, 1, 3)")
                       .arg(m_month.fx.ivanov)
                       .arg(m_month.fx.petrov));
        const QList<Finding> found = Check();
        QCOMPARE(found.size(), 2);
        QVERIFY(monthclose::RebuildDisagreeing(m_dm->ADO_DB, kMarch, found));
        QVERIFY2(Check().isEmpty(), qPrintable(Describe(Check())));
        // The April row keeps its 3.
        QCOMPARE(m_db->scalar(QStringLiteral("select d1 from accounts_dep.h_tabel where month=4 and year=2026")), QStringLiteral("3"));
        QVERIFY(!monthclose::RebuildDisagreeing(m_dm->ADO_DB, kMarch, {}));
    }

    // The month is checked when chosen and again by "Проверить"; another month lists its own findings.
    void windowLists() {
        TForm41 w;
        // ComboBox1Change checks the month as if it had just been chosen.
        w.SetMonth(m_dm->ADO_DB, kMarch);
        w.ComboBox1Change();
        QCOMPARE(w.ListFindings->rowCount(), 0);
        QCOMPARE(w.LabelCount->text(), QStringLiteral("Замечаний нет"));
        // Changed after the first check, so only "Проверить" (Button1Click) can show them.
        m_db->exec(QStringLiteral("update accounts_dep.smena set ok='no' where id in (%1, %2)").arg(m_month.eA).arg(m_month.eB));
        w.Button1Click();
        QCOMPARE(w.ListFindings->rowCount(), 2);
        // The 5 March entry is listed before the 6 March one.
        QCOMPARE(w.ListFindings->item(0, 0)->text(), QStringLiteral("Не принята"));
        QVERIFY(w.ListFindings->item(0, 1)->text().startsWith(QStringLiteral("05.03.2026 Иванов И.И.: РК-500, Сварка, смена 1")));
        QVERIFY(w.ListFindings->item(1, 1)->text().startsWith(QStringLiteral("06.03.2026 ")));
        QCOMPARE(w.LabelCount->text(), QStringLiteral("Замечаний: 2"));
        // The rebuild stays disabled while no sheet cell is found.
        QVERIFY(!w.Button2->isEnabled());  // nothing to rebuild
        // April lists the findings of its 1 April entry and record.
        w.SetMonth(m_dm->ADO_DB, {4, 2026});
        w.ComboBox1Change();
        QVERIFY(w.ListFindings->rowCount() > 0);
        for (int r = 0; r < w.ListFindings->rowCount(); ++r)
            QVERIFY2(w.ListFindings->item(r, 1)->text().contains(QStringLiteral(".04.2026 ")), qPrintable(w.ListFindings->item(r, 1)->text()));
    }

    // The findings grouped by kind with counts, narrowed by kind and by a part of a worker's name, and
    // what the list shows written to a workbook; a double click acts on the finding of the row shown.
    void windowGroupsFiltersExports() {
        // The workbook goes to a temporary folder, and the open hook records the path instead of
        // opening the file.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString previousDir = excel::SetExportDir(dir.path());
        QStringList opened;
        const excel::OpenFileHook previousHook = excel::SetOpenFileHook([&opened](const QString& path) {
            opened << path;
            return true;
        });
        // The guard restores the hook and the folder even when a QCOMPARE returns early.
        const auto restore = qScopeGuard([&] {
            excel::SetOpenFileHook(previousHook);
            excel::SetExportDir(previousDir);
        });
        // Two not-accepted entries and one record at rate 0 give three findings.
        m_db->exec(QStringLiteral("update accounts_dep.smena set ok='no' where id in (%1, %2); "
                                  "update accounts_dep.fatigue set price=0 where id=%3")
                       .arg(m_month.eA)
                       .arg(m_month.eB)
                       .arg(m_month.hI));
        TForm41 w;
        w.SetMonth(m_dm->ADO_DB, kMarch);
        w.Button1Click();
        QCOMPARE(w.Findings.size(), 3);
        QStringList kinds;
        for (int i = 0; i < w.KindFilter->count(); ++i) kinds << w.KindFilter->itemText(i);
        QCOMPARE(kinds, (QStringList{"Все виды (3)", "Не принята (2)", "Ставка часов 0 (1)"}));
        QCOMPARE(w.LabelKinds->text(), QStringLiteral("Не принята: 2 · Ставка часов 0: 1"));
        QCOMPARE(w.ListFindings->rowCount(), 3);

        // one kind: its rows only, the count says how many of all
        w.KindFilter->setCurrentIndex(2);
        // Index 2 is "rate 0". Its one finding is Findings[2], and Shown maps shown rows to
        // indices in Findings.
        QCOMPARE(w.ListFindings->rowCount(), 1);
        QCOMPARE(w.ListFindings->item(0, 0)->text(), QStringLiteral("Ставка часов 0"));
        QCOMPARE(w.LabelCount->text(), QStringLiteral("Показано 1 из 3"));
        QCOMPARE(w.Shown, QList<int>{2});
        // and a worker: any letter case, a part of the name
        w.KindFilter->setCurrentIndex(0);
        // Any letter case and a part of the name match.
        w.WorkerFilter->setText(QStringLiteral("иВАНОВ"));
        QVERIFY(w.ListFindings->rowCount() >= 1);
        QVERIFY(w.ListFindings->rowCount() < 3 || w.Findings[2].text.contains(QStringLiteral("Иванов")));
        for (int r = 0; r < w.ListFindings->rowCount(); ++r) {
            QVERIFY(w.ListFindings->item(r, 1)->text().contains(QStringLiteral("Иванов")));
            // Each shown row repeats the finding that Shown points at.
            QCOMPARE(w.ListFindings->item(r, 1)->text(), w.Findings[w.Shown[r]].text);
        }
        w.WorkerFilter->setText(QStringLiteral("Никтоневич"));
        QCOMPARE(w.ListFindings->rowCount(), 0);
        // With nothing shown, the export is disabled.
        QVERIFY(!w.ButtonExcel->isEnabled());

        // the workbook holds what the list shows: the title, the headings, the rows of "Не принята"
        w.WorkerFilter->clear();
        // Index 1 is "Не принята", with its two findings.
        w.KindFilter->setCurrentIndex(1);
        MessageScript msgs;
        w.ButtonExcel->click();
        QVERIFY(msgs.shown().empty());
        QCOMPARE(opened.size(), 1);
        Workbook wb(opened.first());
        QVERIFY2(wb.ok(), qPrintable(wb.error()));
        QCOMPARE(wb.cell("A1").value.toString(), QStringLiteral("Проверка месяца ") + kMarch.title());
        QCOMPARE(wb.cell("A2").value.toString(), QStringLiteral("Вид"));
        QCOMPARE(wb.cell("B2").value.toString(), QStringLiteral("Замечание"));
        // Title, headings and two rows make four rows.
        QCOMPARE(wb.maxRow(), 4);
        for (int r = 0; r < 2; ++r) {
            // Cells are addressed as column, row. The rows of "Не принята" start at row 3, in the
            // order of Findings.
            QCOMPARE(wb.cell(1, r + 3).value.toString(), QStringLiteral("Не принята"));
            QCOMPARE(wb.cell(2, r + 3).value.toString(), w.Findings[r].text);
        }

        // a new check keeps the kind chosen while it is still found
        w.Button1Click();
        // "Не принята" is still found, so the rerun check keeps index 1.
        QCOMPARE(w.KindFilter->currentIndex(), 1);
        QCOMPARE(w.ListFindings->rowCount(), 2);
    }

    // A double click opens an entry in the editor through the journal's date and shift view, an hour
    // record in the hours list of its day, and a sheet cell offers the rebuild.
    void windowOpensWhatALineIsAbout() {
        // The test's module is released. The window below uses the journal's connection, reached
        // through DataModule6.
        m_dm.reset();
        TForm1 journal(m_db->args());
        QVERIFY(journal.connected());
        for (int n = 1; n <= 4; ++n) DataModule6->SmenaQuery(n)->setParam(QStringLiteral("ok"), QStringLiteral("ta"));
        m_db->exec(QStringLiteral("update accounts_dep.smena set ok='no' where id=%1; update accounts_dep.fatigue set price=0 where id=%2; "
                                  "update accounts_dep.h_tabel set d5=9 where w_id=%3 and smena=1")
                       .arg(m_month.eG)
                       .arg(m_month.hI)
                       .arg(m_month.fx.ivanov));
        TForm41 w;
        w.SetMonth(DataModule6->ADO_DB, kMarch);
        w.Button1Click();
        // The three findings come in this order: entry, hour record, sheet cell.
        QCOMPARE(w.Findings.size(), 3);
        QCOMPARE(w.Findings[0].kind, FindingKind::NotAccepted);
        QCOMPARE(w.Findings[1].kind, FindingKind::ZeroRate);
        QCOMPARE(w.Findings[2].kind, FindingKind::SheetCell);

        // another worker's record of the day listed before the one found: the list opens on the found one
        const QString other = m_db->scalar(QStringLiteral(
            "with p as (insert into accounts_dep.person(fio) values ('Абрамов А.А.') returning id) "
            "insert into accounts_dep.fatigue(id_nom, id_o, id_p, d_date, i_mnth, i_year, cnt, price) "
            "select %1, 7777, p.id, '2026-03-11', 3, 2026, 2, 100 from p returning id_p").arg(m_month.fx.group));
        // A second record on 11 March means the hours list holds two records and must open on hI.
        Modals modals;
        QString edited;
        qint64 listedOn = 0;
        modals.onShow = [&](QDialog* d) {
            // Records the worker and the quantity that the entry editor shows.
            if (d == Form11) edited = Form11->Edit1->text() + QLatin1Char('|') + Form11->Edit3->text();
            if (d == Form25) {
                QCOMPARE(Form25->DTPcker1->date(), QDate(2026, 3, 11));
                // The date is checked first, and then the form is activated the way showing it
                // does.
                Form25->FormActivate();  // what showing the list does
                QCOMPARE(Form25->fatigue->recordCount(), 2);
                listedOn = Form25->fatigue->field(QStringLiteral("id")).asInt64();
            }
        };
        w.ListFindingsDblClick(0);
        w.ListFindingsDblClick(1);
        // The second record is removed, so the check that follows sees the month as before.
        m_db->exec(QStringLiteral("delete from accounts_dep.fatigue where id_p=%1; delete from accounts_dep.person where id=%1").arg(other));
        QCOMPARE(listedOn, qint64(m_month.hI));
        w.Button1Click();  // checked again without the other record
        QCOMPARE(modals.shown, (QStringList{QStringLiteral("TForm11 Изменение данных о позиции (11)"), QStringLiteral("TForm25 ") +
                                                                                                         Form25->windowTitle()}));
        QCOMPARE(edited, QStringLiteral("Сидоров С.С.|10"));
        // Opening the entry moved the journal to the entry's date and shift.
        QCOMPARE(journal.DateT->date(), QDate(2026, 3, 13));
        QCOMPARE(journal.SmenaNo, 3);

        MessageScript messages;
        // Refusing the rebuild keeps the finding. Agreeing rebuilds the cell back to 8 and drops
        // the finding.
        messages.answer(app::IDNO);
        w.ListFindingsDblClick(2);
        QCOMPARE(w.Findings.size(), 3);
        messages.answer(app::IDYES);
        w.ListFindingsDblClick(2);
        QCOMPARE(messages.shown().size(), size_t(2));
        QCOMPARE(w.Findings.size(), 2);
        QCOMPARE(m_db->scalar(QStringLiteral("select d5 from accounts_dep.h_tabel where w_id=%1 and smena=1").arg(m_month.fx.ivanov)),
                 QStringLiteral("8"));
    }

    // Closing checks first and asks, warning when there are findings; a closed month's sheet is not
    // rebuilt; opening asks; the state line follows; without the right to close the buttons are gone.
    void windowClosesAndOpens() {
        // An unaccepted entry and a changed cell; the first listing shows two findings.
        m_db->exec(QStringLiteral("update accounts_dep.smena set ok='no' where id=%1").arg(m_month.eA));
        m_db->exec(QStringLiteral("update accounts_dep.h_tabel set d5=9 where w_id=%1 and smena=1").arg(m_month.fx.ivanov));
        TForm41 w;
        w.SetMonth(m_dm->ADO_DB, kMarch);
        w.ComboBox1Change();
        QCOMPARE(w.LabelState->text(), QStringLiteral("Месяц открыт"));
        QVERIFY(w.Button3->isEnabled());
        QVERIFY(!w.Button4->isEnabled());
        MessageScript messages;
        messages.answer(app::IDNO);
        // Changed after the first listing, so the three rows prove that closing checked again.
        m_db->exec(QStringLiteral("update accounts_dep.smena set ok='no' where id=%1").arg(m_month.eB));
        w.Button3Click();
        QCOMPARE(w.ListFindings->rowCount(), 3);  // the check ran again and is listed
        QCOMPARE(messages.shown().back().flags, app::MB_YESNO | app::MB_ICONEXCLAMATION);
        QVERIFY(messages.shown().back().text.contains(QStringLiteral("замечаний: 3")));
        // The sheet-cell finding enables the rebuild while the month is open.
        QVERIFY(w.Button2->isEnabled());
        QVERIFY(!monthclose::IsMonthClosed(m_dm->ADO_DB, kMarch));

        // Agreeing closes March only; April stays open.
        messages.answer(app::IDYES);
        w.Button3Click();
        QVERIFY(monthclose::IsMonthClosed(m_dm->ADO_DB, kMarch));
        QVERIFY(!monthclose::IsMonthClosed(m_dm->ADO_DB, {4, 2026}));
        QVERIFY2(w.LabelState->text().startsWith(QStringLiteral("Месяц закрыт ")), qPrintable(w.LabelState->text()));
        QVERIFY(!w.Button3->isEnabled());
        QVERIFY(w.Button4->isEnabled());
        QVERIFY(!w.Button2->isEnabled());
        // For a closed month, the sheet cell gets only an information box, and the cell keeps its
        // 9.
        w.ListFindingsDblClick(2);  // the sheet cell: only told why not
        QCOMPARE(messages.shown().back().flags, app::MB_OK | app::MB_ICONINFORMATION);
        QCOMPARE(m_db->scalar(QStringLiteral("select d5 from accounts_dep.h_tabel where w_id=%1 and smena=1").arg(m_month.fx.ivanov)),
                 QStringLiteral("9"));

        messages.answer(app::IDYES);
        w.Button4Click();
        QVERIFY(!monthclose::IsMonthClosed(m_dm->ADO_DB, kMarch));
        QCOMPARE(w.LabelState->text(), QStringLiteral("Месяц открыт"));

        // Without the right to close, both buttons are hidden. Calling Button3Click directly asks
        // nothing and leaves the month open.
        w.SetCanClose(false);
        QVERIFY(w.Button3->isHidden());
        QVERIFY(w.Button4->isHidden());
        const size_t asked = messages.shown().size();
        w.Button3Click();
        QCOMPARE(messages.shown().size(), asked);
        QVERIFY(!monthclose::IsMonthClosed(m_dm->ADO_DB, kMarch));
    }
};

QTEST_MAIN(TestPrecheck)
#include "test_precheck.moc"
