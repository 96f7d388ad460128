// The drill-down of a time-sheet figure: on a month with every factor (a day off, the third shift,
// overtime, a price off its norm, hour records by day and night on a day off, every kind, two groups),
// each sheet's cells — month columns and every day — equal the total of their lines to the kopeck; an
// entry names its norm tier and factors; the command line's text and workbook; the window from the
// sheet windows' double click and context menu.
#include "../support/Fixture.h"
#include "../support/MessageScript.h"
#include "../support/TestDb.h"
#include "../support/Windows.h"
#include "../support/Workbook.h"
#include "windows/ui/Messages.h"
#include "windows/app/Unit6.h"
#include "db/Dataset.h"
#include "core/monthclose/Explain.h"
#include "windows/monthclose/Unit40.h"
#include "core/excel/ExcelBridge.h"
#include "core/timesheets/GroupSheets.h"
#include "core/timesheets/MonthSheet.h"
#include "core/timesheets/Rebuild.h"
#include "windows/timesheets/Unit19.h"
#include "windows/timesheets/Unit27.h"
#include "windows/timesheets/Unit30.h"
#include "windows/timesheets/Unit31.h"
#include "windows/ui/DbGrid.h"
#include "windows/ui/GroupedGrid.h"
#include "windows/ui/Modal.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

using namespace monthclose;
using testsupport::Fixture;
using testsupport::MessageScript;
using testsupport::TestDb;
using testsupport::Windows;
using timesheets::SheetMonth;

namespace {
// Every fixture row and every check uses this month. Its days() bounds the per-day loop in
// CheckSheet, so March's 31 day columns d1..d31 are all visited, and entries dated on those two
// Saturdays are the ones that pick up the day-off factor.
const SheetMonth kMarch{3, 2024};  // 1 March 2024 is a Friday: the 9th and the 16th are Saturdays

// Only worker, month and sheet are set here; the callers add figure, day, shift, group, night or
// kind as the sheet under test splits its rows, and everything else keeps Request's defaults.
Request For(qint64 worker, const SheetMonth& m, Sheet sheet) {
    Request r;
    r.worker = worker;
    r.month = m;
    r.sheet = sheet;
    return r;
}
// Sheet fields are read as Decimal so that money is compared exactly, not through double.
Decimal Dec(const db::FieldValue& v) { return Decimal::Of(v); }
// as the sheets' numeric(…,2) rounds
QString Text(const Decimal& d) { return d.toString(2, Rounding::HalfAwayFromZero); }

// Records what the explanation window showed while a sheet window's script runs.
struct Shown {
    // These are the window title, the heading label, the total label and the notes text as shown,
    // and lines holds the grid's row count at that moment.
    QString title, heading, total, notes;
    int lines = 0;
};
}  // namespace

// The slots share one database, fixture and data module. initTestCase fills March 2024 once, and
// the later slots only read from it, so they do not depend on one another's writes.
class TestExplain : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    // This holds the ids the fixture created (ivanov, petrov, group) and its addEntry helper;
    // ivanov is the worker whose rows every sheet check keeps.
    Fixture m_fx;
    std::unique_ptr<TDataModule6> m_dm;
    // This is the export directory and the home of the workbook that commandLine writes; it is
    // removed together with the test object.
    QTemporaryDir m_tmp;
    // The open-file hook in force before initTestCase is kept here so that cleanupTestCase can put
    // it back.
    excel::OpenFileHook m_prevHook;
    // This is the id of the second classifier group, which gives Ivanov two groups in the salary
    // sheet and in the sheets by groups.
    int m_group2 = 0;
    // entries by what they show: the key names the factors
    QMap<QString, int> m_entry;

    // This is the data module's connection to the same test database. It is valid only between
    // initTestCase and cleanupTestCase.
    db::Connection& Conn() { return m_dm->ADO_DB; }
    // The hour record is inserted by plain SQL. The day is padded to two digits, so 4 becomes
    // '2024-03-04'. price is pasted unquoted and must be a numeric literal such as "100.1255". The
    // sheets see these rows only after RebuildHourRows.
    void Record(int w, int day, int kind, int night, int holiday, int cnt, const QString& price, int group) const {
        m_db->exec(QStringLiteral("insert into accounts_dep.fatigue(id_nom, id_o, id_p, d_date, i_mnth, i_year, cnt, price, i_holiday, "
                                  "i_night) values (%1, %2, %3, '2024-03-%4', 3, 2024, %5, %6, %7, %8)")
                       .arg(group).arg(kind).arg(w).arg(day, 2, 10, QLatin1Char('0')).arg(cnt).arg(price).arg(holiday).arg(night));
    }

    // Every cell of the worker's rows in an open sheet: the month columns and each day against the lines.
    void CheckSheet(db::Dataset& q, const QString& idField, const std::function<Request(int rec)>& requestOf,
                    const QString& moneyField, const QString& hoursField, int& rows) {
        // Records are numbered from 1 here. Rows of other workers, such as Petrov's, share the
        // sheet and are skipped.
        for (int rec = 1; rec <= q.recordCount(); ++rec) {
            if (q.fieldAt(rec, idField).asInt64() != m_fx.ivanov) continue;
            ++rows;
            // The request is built per row so that the sheets split by night and kind can narrow
            // it to that row's values.
            Request r = requestOf(rec);
            r.figure = Figure::Money;
            const Explanation money = Explain(Conn(), r);
            // The money check is exact to the Decimal. The failure message shows both sides
            // rounded to two places, as the sheet shows them.
            QVERIFY2(money.money == Dec(q.fieldAt(rec, moneyField)),
                     qPrintable(QStringLiteral("%1 row %2: %3 against %4").arg(SheetName(r.sheet)).arg(rec)
                                    .arg(Text(money.money), Text(Dec(q.fieldAt(rec, moneyField))))));
            // An empty hoursField skips both the hours and the per-day checks; every caller here
            // passes one.
            if (!hoursField.isEmpty()) {
                r.figure = Figure::Hours;
                const Explanation hours = Explain(Conn(), r);
                QVERIFY2(hours.hours == q.fieldAt(rec, hoursField).asInt64(),
                         qPrintable(QStringLiteral("%1 row %2 hours: %3 against %4").arg(SheetName(r.sheet)).arg(rec).arg(hours.hours)
                                        .arg(q.fieldAt(rec, hoursField).asInt64())));
                // Each day column must equal the explanation narrowed to that day. The day copy
                // keeps Figure::Hours from r.
                for (int day = 1; day <= kMarch.days(); ++day) {
                    Request d = r;
                    d.day = day;
                    const qint64 cell = q.fieldAt(rec, QStringLiteral("d%1").arg(day)).asInt64();
                    QVERIFY2(Explain(Conn(), d).hours == cell,
                             qPrintable(QStringLiteral("%1 row %2 day %3: %4 against %5").arg(SheetName(r.sheet)).arg(rec).arg(day)
                                            .arg(Explain(Conn(), d).hours).arg(cell)));
                }
            }
        }
    }

private slots:
    // The Russian locale must be set before any text is built, because the expected texts use a
    // decimal comma ("1,255"). Exports go to the temporary directory, and the open-file hook is
    // replaced by one that returns true for any path.
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_tmp.isValid());
        excel::SetExportDir(m_tmp.path());
        m_prevHook = excel::SetOpenFileHook([](const QString&) { return true; });
        m_db = std::make_unique<TestDb>();
        m_fx = Fixture::Create(*m_db);  // tiers of the operation: 100 pieces at 1.255, 200 pieces at 1.5 (5 %)
        m_dm = std::make_unique<TDataModule6>();
        QVERIFY(app::ConnectDataModule(*m_dm, m_db->args()));
        // A second group is added with b_excluded 0. Its id is read back by caption, which relies
        // on the caption being unique in the fresh database.
        m_db->exec("insert into cmn_classifier.item(s_caption, b_excluded) values ('Котлы', 0)");
        m_group2 = m_db->scalar("select id from cmn_classifier.item where s_caption='Котлы'").toInt();

        // addEntry takes the worker, date, shift, count, a count that is subtracted, price and
        // hours; entry "day off, shift 3" later shows "(5 − 0) × 3,012" and 6 h. Each price is
        // what its factors give: 1.255×2×1.2 = 3.012, 1.255×1.5 = 1.8825, 1.5×2 = 3, 1.255×2×1.5 =
        // 3.765. The price 7.3333 matches no tier.
        const int iv = m_fx.ivanov;
        m_entry["plain"] = m_fx.addEntry(*m_db, iv, QDate(2024, 3, 4), 1, 12, 2, 1.255, 8);
        m_entry["day off, shift 3"] = m_fx.addEntry(*m_db, iv, QDate(2024, 3, 9), 3, 5, 0, 3.012, 6);
        m_entry["overtime"] = m_fx.addEntry(*m_db, iv, QDate(2024, 3, 11), 4, 3, 0, 1.8825, 2);
        m_entry["second tier, day off"] = m_fx.addEntry(*m_db, iv, QDate(2024, 3, 11), 2, 1, 0, 3, 4);
        m_entry["day off, overtime"] = m_fx.addEntry(*m_db, iv, QDate(2024, 3, 16), 4, 2, 0, 3.765, 3);
        m_entry["off the norm"] = m_fx.addEntry(*m_db, iv, QDate(2024, 3, 18), 1, 3, 0, 7.3333, 1);
        // 1.506 is 1.255 × 1.2, the shift-3 price on a weekday, and its sum of one piece carries a
        // fraction of a kopeck.
        m_entry["half kopeck"] = m_fx.addEntry(*m_db, iv, QDate(2024, 3, 19), 3, 1, 0, 1.506, 2);
        // Petrov's entry and the April entry must stay out of every explanation of Ivanov's March;
        // wholeMonth checks that no line falls outside March.
        m_fx.addEntry(*m_db, m_fx.petrov, QDate(2024, 3, 4), 1, 10, 0, 1.255, 8);
        m_fx.addEntry(*m_db, iv, QDate(2024, 4, 1), 1, 10, 0, 1.255, 8);  // next month

        const int g = m_fx.group;
        // The arguments are worker, day, kind, night, holiday, count, price and group.
        // Four-decimal prices such as 100.1255 and 33.3333 make the rounding to two places visible
        // in the sums.
        Record(iv, 4, 7777, 0, 0, 2, "150", g);
        Record(iv, 9, 7777, 1, 1, 3, "360", g);  // a day off at night: 150 × 2 × 1.2
        Record(iv, 12, 7782, 0, 0, 1, "100.1255", g);
        Record(iv, 12, 7783, 1, 0, 2, "80", g);
        Record(iv, 13, 7778, 0, 0, 4, "33.3333", g);
        Record(iv, 14, 7778, 1, 0, 1, "40.0001", g);
        // These two records put Ivanov into m_group2 as well, with one maintenance kind and one
        // average kind.
        Record(iv, 15, 7777, 0, 0, 1, "10.005", m_group2);
        Record(iv, 15, 7778, 0, 0, 2, "12.3456", m_group2);
        Record(m_fx.petrov, 4, 7777, 0, 0, 5, "150", g);
        // Sheet rows are derived from the entries and records, so both rebuilds have to follow all
        // of the inserts above; anything inserted later would not reach the sheets.
        timesheets::RebuildShiftRows(Conn(), kMarch);
        timesheets::RebuildHourRows(Conn(), kMarch);
    }
    // The data module goes before the database it is connected to. The hook and the export
    // directory are then restored for whatever runs next.
    void cleanupTestCase() {
        m_dm.reset();
        m_db.reset();
        excel::SetOpenFileHook(m_prevHook);
        excel::SetExportDir(QString());
    }

    // The monthly sheet in its four modes: money, hours and every day of each of the worker's rows.
    void monthlySheets() {
        // This count runs across all four modes and is checked once at the end.
        int rows = 0;
        for (int mode : {timesheets::kPieceworkMode, timesheets::kMaintenanceMode, timesheets::kAverageMode, timesheets::kGeneralMode}) {
            db::Dataset q(Conn());
            q.setSql(timesheets::SheetSql(mode));
            timesheets::BindSheet(q, mode, kMarch);
            q.open();
            // Any mode not named here maps to the General sheet.
            const Sheet sheet = mode == timesheets::kPieceworkMode      ? Sheet::Piecework
                                : mode == timesheets::kMaintenanceMode ? Sheet::Maintenance
                                : mode == timesheets::kAverageMode     ? Sheet::Average
                                                                       : Sheet::General;
            CheckSheet(q, "id", [&](int rec) {
                Request r = For(m_fx.ivanov, kMarch, sheet);
                // Only the maintenance and average sheets split a worker into rows by night and
                // kind, so the request takes both from the row; piecework and general have one row
                // per worker.
                if (sheet == Sheet::Maintenance || sheet == Sheet::Average) {
                    r.night = q.fieldAt(rec, "i_night").asInteger();
                    r.kind = q.fieldAt(rec, "i_type").asInteger();
                }
                return r;
            }, "f_price", "i_time", rows);
        }
        // That is 1 + 4 + 2 + 1 = 8, where the first and the last 1 are the piecework and general
        // rows.
        QCOMPARE(rows, 1 + 4 + 2 + 1);  // maintenance: 7777 by day and night, 7782, 7783; average by day and night
    }

    // The sheet by shifts: a day and the hours of one shift; the money of every shift.
    void shiftSheet() {
        int rows = 0;
        // Each shift has its own query. The worker's id is in w_id, and the money column cena_all
        // is checked against the explanation of that shift.
        for (int smena = 1; smena <= 3; ++smena) {
            db::Dataset q(Conn());
            q.setSql(timesheets::ShiftSheetSql(smena));
            timesheets::BindShiftSheet(q, smena, kMarch);
            q.open();
            CheckSheet(q, "w_id", [&](int) {
                Request r = For(m_fx.ivanov, kMarch, Sheet::Shifts);
                r.shift = smena;
                return r;
            }, "cena_all", "summ", rows);
        }
        // Ivanov has exactly one row in each of the three shift sheets.
        QCOMPARE(rows, 3);
        // the money column is the month's, overtime included
        Request r = For(m_fx.ivanov, kMarch, Sheet::Shifts);
        r.shift = 1;
        const Explanation e = Explain(Conn(), r);
        // Seven lines means all seven of Ivanov's March entries, whatever their shift, because the
        // money column covers the month and not one shift.
        QCOMPARE(int(e.lines.size()), 7);
        QCOMPARE(Text(e.money), Explain(Conn(), For(m_fx.ivanov, kMarch, Sheet::Piecework)).money.toString(2, Rounding::HalfAwayFromZero));
    }

    // The salary sheet (each day's money of a group rounded on its own) and the sheets by groups.
    void groupSheets() {
        // The salary query carries the name (fio) rather than a worker id, so rows are matched by
        // name.
        int rows = 0;
        db::Dataset salary(Conn());
        salary.setSql(timesheets::SalarySheetSql());
        timesheets::BindSalarySheet(salary, kMarch);
        salary.open();
        for (int rec = 1; rec <= salary.recordCount(); ++rec) {
            if (salary.fieldAt(rec, "fio").asString() != QStringLiteral("Иванов И.И.")) continue;
            ++rows;
            Request r = For(m_fx.ivanov, kMarch, Sheet::Salary);
            r.group = salary.fieldAt(rec, "id_nom").asInt64();
            const Explanation e = Explain(Conn(), r);
            QCOMPARE(Text(e.money), Text(Dec(salary.fieldAt(rec, "sum_all"))));
            // The notes must quote sum_all_12 in its display form, the figure rounded per group
            // and day, next to the sum.
            QVERIFY(e.notes.join('\n').contains(salary.fieldAt(rec, "sum_all_12").displayText()));
        }
        // There are two salary rows, one for the fixture group and one for m_group2.
        QCOMPARE(rows, 2);
        for (int kind : {timesheets::kGroupsMaintenance, timesheets::kGroupsAverage}) {
            db::Dataset q(Conn());
            q.setSql(timesheets::GroupSheetSql(kind));
            timesheets::BindGroupSheet(q, kind, kMarch);
            q.open();
            CheckSheet(q, "id", [&](int rec) {
                Request r = For(m_fx.ivanov, kMarch, kind == timesheets::kGroupsMaintenance ? Sheet::GroupsMaintenance : Sheet::GroupsAverage);
                r.group = q.fieldAt(rec, "id_nom").asInt64();
                r.night = q.fieldAt(rec, "i_night").asInteger();
                r.kind = q.fieldAt(rec, "i_type").asInteger();
                return r;
            }, "f_price", "i_time", rows);
        }
        // Salary 2. Maintenance 5: 7777 by day and by night, 7782 and 7783 in the fixture group,
        // plus 7777 in m_group2. Average 3: 7778 by day and by night, plus 7778 in m_group2.
        QCOMPARE(rows, 2 + 5 + 3);
    }

    // The whole month: each sheet's cell as a part, the general one the total.
    void wholeMonth() {
        // That is 7 entry lines plus Ivanov's 8 hour records. Petrov's lines and the April entry
        // are not counted.
        const Explanation e = Explain(Conn(), For(m_fx.ivanov, kMarch, Sheet::Month));
        QCOMPARE(int(e.lines.size()), 7 + 8);
        QMap<QString, QString> parts;
        // Parts are keyed by the name they show, so each name must be unique within the
        // explanation.
        for (const Part& p : e.parts) parts[p.name] = Text(p.money);
        QCOMPARE(parts.value("Табель сделка"), Text(Explain(Conn(), For(m_fx.ivanov, kMarch, Sheet::Piecework)).money));
        // The general sheet's part must be the whole total, and it must also match the General
        // sheet asked for on its own.
        QCOMPARE(parts.value("Общий табель"), Text(e.money));
        QCOMPARE(Text(e.money), Text(Explain(Conn(), For(m_fx.ivanov, kMarch, Sheet::General)).money));
        for (int night : {0, 1}) {
            Request r = For(m_fx.ivanov, kMarch, Sheet::Maintenance);
            r.night = night;
            QCOMPARE(parts.value(night ? "Табель хоз. работы, ноч." : "Табель хоз. работы, дн."), Text(Explain(Conn(), r).money));
        }
        // Exactly six parts, so no sheet is counted twice under another name.
        QCOMPARE(parts.size(), 6);
        // nobody else's lines, nothing of April
        for (const Line& l : e.lines) QCOMPARE(l.date.month(), 3);
    }

    // The demo's month, every worker's row of the four monthly sheets, the sheet by shifts and the
    // salary sheet: real prices and rates summed as the sheets sum them.
    void demoMonth() {
        // This is a separate demo database with its own connection. The month is taken from the
        // latest shift date, so it is sure to hold data.
        TestDb demo(TestDb::Kind::Demo);
        db::Connection conn;
        conn.open(demo.connectionString());
        const QDate last = QDate::fromString(demo.scalar("select max(data) from accounts_dep.smena"), Qt::ISODate);
        QVERIFY(last.isValid());
        const SheetMonth m = SheetMonth::Of(last);
        int checked = 0;
        for (int mode : {timesheets::kPieceworkMode, timesheets::kMaintenanceMode, timesheets::kAverageMode, timesheets::kGeneralMode}) {
            db::Dataset q(conn);
            q.setSql(timesheets::SheetSql(mode));
            timesheets::BindSheet(q, mode, m);
            q.open();
            for (int rec = 1; rec <= q.recordCount(); ++rec) {
                // Every worker's row is checked here, not only Ivanov's.
                Request r = For(q.fieldAt(rec, "id").asInt64(), m,
                          mode == timesheets::kPieceworkMode      ? Sheet::Piecework
                          : mode == timesheets::kMaintenanceMode ? Sheet::Maintenance
                          : mode == timesheets::kAverageMode     ? Sheet::Average
                                                                 : Sheet::General);
                // Only night is taken from the row; unlike CheckSheet, kind is left at its
                // default. Both money and hours are compared from the one explanation with the
                // default figure.
                if (mode == timesheets::kMaintenanceMode || mode == timesheets::kAverageMode) r.night = q.fieldAt(rec, "i_night").asInteger();
                const Explanation e = Explain(conn, r);
                QCOMPARE(Text(e.money), Text(Dec(q.fieldAt(rec, "f_price"))));
                QCOMPARE(e.hours, q.fieldAt(rec, "i_time").asInt64());
                ++checked;
            }
        }
        for (int smena = 1; smena <= 3; ++smena) {
            db::Dataset q(conn);
            q.setSql(timesheets::ShiftSheetSql(smena));
            timesheets::BindShiftSheet(q, smena, m);
            q.open();
            for (int rec = 1; rec <= q.recordCount(); ++rec) {
                Request r = For(q.fieldAt(rec, "w_id").asInt64(), m, Sheet::Shifts);
                r.shift = smena;
                QCOMPARE(Text(Explain(conn, r).money), Text(Dec(q.fieldAt(rec, "cena_all"))));
                // The shift sheets are checked for hours with Figure::Hours set explicitly, after
                // the money check.
                r.figure = Figure::Hours;
                QCOMPARE(Explain(conn, r).hours, q.fieldAt(rec, "summ").asInt64());
                ++checked;
            }
        }
        db::Dataset salary(conn);
        salary.setSql(timesheets::SalarySheetSql());
        timesheets::BindSalarySheet(salary, m);
        salary.open();
        for (int rec = 1; rec <= salary.recordCount(); ++rec) {
            // The salary row carries only a name, so it is mapped to the workers with that name in
            // the month, and exactly one must match.
            const std::vector<qint64> named = WorkersNamed(conn, salary.fieldAt(rec, "fio").asString(), m);
            QCOMPARE(int(named.size()), 1);
            Request r = For(named.front(), m, Sheet::Salary);
            r.group = salary.fieldAt(rec, "id_nom").asInt64();
            QCOMPARE(Text(Explain(conn, r).money), Text(Dec(salary.fieldAt(rec, "sum_all"))));
            ++checked;
        }
        // This guard keeps an empty or near-empty demo month from passing with no rows checked.
        QVERIFY(checked > 20);
    }

    // A day whose time-sheet row was left behind by its entries says so; an up-to-date one says nothing.
    void staleDay() {
        // On 4 March Ivanov's plain entry records 8 hours. A shown value equal to the records adds
        // no note; a shown 3 keeps the hours at 8 and adds a note that quotes both.
        Request r = For(m_fx.ivanov, kMarch, Sheet::Piecework);
        r.day = 4;
        r.shownHours = 8;
        QVERIFY(Explain(Conn(), r).notes.isEmpty());
        r.shownHours = 3;
        const Explanation e = Explain(Conn(), r);
        QCOMPARE(e.hours, qint64(8));
        QVERIFY(e.notes.join('\n').contains("В табеле показано 3 ч., по записям 8 ч."));
    }

    void entry_data() {
        QTest::addColumn<QString>("key");
        // A norma of 0 means no tier gives the price, and then neither the tier's norma nor the
        // factor names are checked.
        QTest::addColumn<int>("norma");  // 0: no tier gives the price
        QTest::addColumn<QStringList>("factors");
        QTest::addColumn<QString>("step");
        QTest::newRow("plain") << "plain" << 100 << QStringList{} << "Цена: 1,255 = 1,255 (без множителей)";
        QTest::newRow("day off, shift 3") << "day off, shift 3" << 100 << QStringList{"выходной", "3 смена"}
                                          << "Цена: 1,255 × 2 (выходной) × 1,2 (3 смена) = 3,012";
        QTest::newRow("overtime") << "overtime" << 100 << QStringList{"переработка"} << "Цена: 1,255 × 1,5 (переработка) = 1,8825";
        QTest::newRow("day off, overtime") << "day off, overtime" << 100 << QStringList{"выходной", "переработка"}
                                           << "Цена: 1,255 × 2 (выходной) × 1,5 (переработка) = 3,765";
        QTest::newRow("second tier") << "second tier, day off" << 200 << QStringList{"выходной"} << "Цена: 1,5 × 2 (выходной) = 3";
        // Only the beginning of the step is matched, up to the open parenthesis.
        QTest::newRow("off the norm") << "off the norm" << 0 << QStringList{} << "Цена: 7,3333 (не получается из нормативов";
    }
    // An entry names the tier its price comes from and the factors that apply to it.
    void entry() {
        QFETCH(QString, key);
        QFETCH(int, norma);
        QFETCH(QStringList, factors);
        QFETCH(QString, step);
        // The entry is looked up by its id from initTestCase.
        const EntryExplanation x = ExplainEntry(Conn(), m_entry.value(key));
        QVERIFY(x.found);
        QCOMPARE(x.worker, QStringLiteral("Иванов И.И."));
        // The fixture's operation has two tiers, and every entry lists both.
        QCOMPARE(int(x.tiers.size()), 2);
        QCOMPARE(x.line.priceFromNorm, norma != 0);
        // A tier is present even when the price is off the norm; the first step then names the
        // 100-piece tier.
        QVERIFY(x.line.tier);
        if (norma) QCOMPARE(x.line.tier->norma, qint64(norma));
        QStringList names;
        for (const Factor& f : x.line.factors) names << f.name;
        if (norma) QCOMPARE(names, factors);
        QVERIFY2(x.steps.join('\n').contains(step), qPrintable(x.steps.join('\n')));
        QVERIFY(x.steps.first().startsWith(norma == 200 ? "Норматив: 200 шт., цена 1,5, премия 5 %" : "Норматив: 100 шт., цена 1,255"));
        // An id with no entry returns found as false.
        QVERIFY(!ExplainEntry(Conn(), 987654).found);
    }

    // The command line: the month as text and as a workbook; an unknown worker fails.
    void commandLine() {
        const Explanation e = Explain(Conn(), For(m_fx.ivanov, kMarch, Sheet::Month));
        // The amount is formatted the way the command line prints it, so the text comparison
        // matches.
        const QString money = DecimalText(e.money);
        QString text;
        QTextStream out(&text);
        // An empty path writes the text to the stream and returns 0.
        QCOMPARE(RunExplain(Conn(), m_fx.ivanov, kMarch, QString(), out), 0);
        QVERIFY(text.startsWith("Иванов И.И., Март 2024"));
        QVERIFY2(text.contains(QStringLiteral("Общий табель: %1 р.").arg(money)), qPrintable(text));
        QVERIFY(text.contains("вых") && text.contains("3 смена × 1,2"));

        const QString path = m_tmp.filePath("explain.xlsx");
        QCOMPARE(RunExplain(Conn(), m_fx.ivanov, kMarch, path, out), 0);
        testsupport::Workbook wb(path);
        QVERIFY2(wb.ok(), qPrintable(wb.error()));
        QVERIFY(wb.cell("A1").value.toString().startsWith("Иванов И.И."));
        QCOMPARE(wb.cell("M2").value.toString(), QStringLiteral("Сумма"));
        // The date is stored as a string cell ("s"), not as a number.
        QCOMPARE(wb.cell("A3").value.toString(), QStringLiteral("04.03.2024"));
        QCOMPARE(wb.cell("A3").type, QStringLiteral("s"));
        QCOMPARE(wb.cell("M3").value.toDouble(), 12.55);  // (12 - 2) × 1.255
        // The last row holds the total: "Итого" in column 1 and a bold sum in column 13, the M
        // column of "Сумма".
        const int last = wb.maxRow();
        QCOMPARE(wb.cell(1, last).value.toString(), QStringLiteral("Итого"));
        QVERIFY(wb.cell(13, last).bold);
        QCOMPARE(wb.cell(13, last).value.toDouble(), e.money.toString().toDouble());
        // No hidden working directory may remain in the export directory after the workbook is
        // written.
        QCOMPARE(QDir(m_tmp.path()).entryList({".tabel-explain-*"}, QDir::Dirs | QDir::Hidden).size(), 0);

        // An unknown worker returns 1.
        QCOMPARE(RunExplain(Conn(), 987654, kMarch, QString(), out), 1);
    }

    // The sheet windows open it from a double click and from the context menu; a name opens nothing.
    void windows() {
        MessageScript msgs;
        std::vector<Shown> shown;
        Windows w;
        // This script runs whenever the explanation window is shown. Selecting row 1 makes the
        // notes show the second line's steps before everything is recorded.
        w.scripts["TForm40"] = [&] {
            if (Form40->Grid->rowCount() > 1) Form40->Grid->setCurrentCell(1, 0);  // the second line's steps
            shown.push_back({Form40->windowTitle(), Form40->Label1->text(), Form40->Total->text(), Form40->Notes->text(),
                             Form40->Grid->rowCount()});
        };
        // The helper scrolls to the cell and clicks at its centre, then double-clicks at the same
        // point.
        const auto dclick = [](QAbstractItemView* v, const QModelIndex& i) {
            v->scrollTo(i);
            const QPoint p = v->visualRect(i).center();
            QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, p);
            QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, p);
        };
        const QString piecework = DecimalText(Explain(Conn(), For(m_fx.ivanov, kMarch, Sheet::Piecework)).money);

        {
            TForm27 sheet;
            w.script = [&](QDialog*) {
                ui::DbGrid* g = sheet.DBGrid;
                // Grid rows start at 0 while records start at 1, hence rec - 1.
                int row = -1;
                for (int rec = 1; rec <= sheet.SheetQuery->recordCount(); ++rec)
                    if (sheet.SheetQuery->fieldAt(rec, "id").asInt64() == m_fx.ivanov) row = rec - 1;
                QVERIFY(row >= 0);
                dclick(g, g->model()->index(row, TForm27::kPriceColumn));
                dclick(g, g->model()->index(row, TForm27::kNameColumn));  // nothing
                // kFirstDayColumn + 10 is the column for day 11.
                g->setCurrentIndex(g->model()->index(row, TForm27::kFirstDayColumn + 10));  // the 11th
                QVERIFY(sheet.ExplainAction->text().startsWith("Из чего сложилось"));
                sheet.ExplainAction->trigger();
            };
            sheet.OpenMode(timesheets::kPieceworkMode, kMarch);
            // There are two windows, one from the price double click and one from the action; the
            // double click on the name opened none.
            QCOMPARE(int(shown.size()), 2);
            QVERIFY(shown[0].heading.startsWith("Иванов И.И., Март 2024, Табель сделка, итого (р.)"));
            QCOMPARE(shown[0].title, QStringLiteral("Из чего сложилось (40)"));
            QVERIFY2(shown[0].total.startsWith(QStringLiteral("Итого: %1 р.").arg(piecework)), qPrintable(shown[0].total));
            QCOMPARE(shown[0].lines, 7);
            QVERIFY2(shown[0].notes.contains("Цена: 1,255 × 2 (выходной) × 1,2 (3 смена) = 3,012"), qPrintable(shown[0].notes));
            QVERIFY(shown[1].heading.endsWith("день 11"));
            QVERIFY(shown[1].total.endsWith(", 6 ч."));  // overtime 2 h and shift 2 4 h
        }
        shown.clear();
        {
            TForm19 shifts;
            w.script = [&](QDialog*) {
                // Page 2 holds the third shift's grid, as the heading "Смена №3" confirms.
                shifts.PageControl1->setCurrentIndex(2);
                ui::DbGrid* g = shifts.DBGrid3;
                QCOMPARE(g->model()->rowCount(), 1);
                g->setCurrentIndex(g->model()->index(0, TForm19::kTotalColumn));
                g->actions().first()->trigger();
            };
            shifts.OpenFor(kMarch);
            QCOMPARE(int(shown.size()), 1);
            QVERIFY(shown[0].heading.contains("Смена №3, итого (ч.)"));
            QCOMPARE(shown[0].lines, 2);
            // The two lines are the day-off shift-3 entry (6 h) and the half-kopeck entry (2 h), 8
            // h in all.
            QVERIFY(shown[0].total.endsWith(", 8 ч."));
        }
        shown.clear();
        {
            TForm30 salary;
            w.script = [&](QDialog*) {
                ui::GroupedGrid* g = salary.DBGridEh1;
                const ui::GroupedModel* m = g->gridModel();
                // Row 0 is a group heading, and double-clicking it must open nothing.
                dclick(g, m->index(0, 1));  // a heading: nothing
                for (int row = 0; row < m->rowCount(); ++row)
                    if (m->rowKind(row) == ui::GroupedModel::RowKind::Record && g->cellText(row, 0) == "Иванов И.И.") {
                        dclick(g, m->index(row, 1));
                        break;
                    }
            };
            salary.OpenFor(kMarch);
            QCOMPARE(int(shown.size()), 1);
            QVERIFY(shown[0].heading.contains("Общий табель ЗП"));
        }
        shown.clear();
        {
            TForm31 groups;
            w.script = [&](QDialog*) {
                ui::GroupedGrid* g = groups.DBGridEh1;
                const ui::GroupedModel* m = g->gridModel();
                for (int row = 0; row < m->rowCount(); ++row) {
                    // Grid rows include headings, so recNoAt maps a row to its dataset record.
                    // Only one record has kind 7783, the night one on day 12, so exactly one
                    // window is expected.
                    const int rec = m->recNoAt(row);
                    if (m->rowKind(row) == ui::GroupedModel::RowKind::Record && groups.SheetQuery->fieldAt(rec, "i_type").asInt64() == 7783)
                        dclick(g, m->index(row, TForm31::kFirstDayColumn + 11));  // the 12th
                }
            };
            groups.OpenMode(timesheets::kGroupsMaintenance, kMarch);
            QCOMPARE(int(shown.size()), 1);
            QVERIFY(shown[0].heading.contains("ноч., Радиаторы, день 12"));
            QVERIFY(shown[0].total.endsWith(", 2 ч."));
        }
        shown.clear();
        {
            // the journal's entry: its tier and factors as the notes
            std::unique_ptr<TForm40> window(ExplainWindow(nullptr));
            window->OpenForEntry(m_entry.value("day off, shift 3"));
            QCOMPARE(int(shown.size()), 1);
            QVERIFY(shown[0].heading.startsWith(QStringLiteral("Запись №%1: Иванов И.И., 09.03.2024, Смена №3").arg(m_entry.value("day off, shift 3"))));
            QVERIFY2(shown[0].notes.startsWith("Норматив: 100 шт., цена 1,255, премия 0 % (наименьшая цена из 2 нормативов операции)\n"
                                               "Цена: 1,255 × 2 (выходной) × 1,2 (3 смена) = 3,012\nСумма: (5 − 0) × 3,012 = 15,06"),
                     qPrintable(shown[0].notes));
            // 15,06 is (5 − 0) × 3,012, and the 6 h are that entry's hours.
            QCOMPARE(shown[0].total, QStringLiteral("Итого: 15,06 р., 6 ч."));
        }
        // Destroying the window must clear the Form40 pointer.
        QVERIFY(!Form40);
        // No message box may have appeared during any of the windows.
        QVERIFY(msgs.shown().empty());
    }
};

// This generates main(), which runs the private slots in their declared order.
QTEST_MAIN(TestExplain)
#include "test_explain.moc"
