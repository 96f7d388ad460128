// The salary sheet and the sheets by nomenclature groups: the workbooks read back cell by cell against
// sums the database computes on its own, hand-counted cases (the union of both money sources, a worker
// in two groups, one-worker groups, sums that binary fractions would spoil, kind 7783 without money),
// and the windows through their widgets.
#include "../support/MessageScript.h"
#include "../support/TestDb.h"
#include "../support/Windows.h"
#include "../support/Workbook.h"
#include "windows/ui/Messages.h"
#include "windows/app/Unit6.h"
#include "db/Dataset.h"
#include "core/excel/ExcelBridge.h"
#include "core/timesheets/GroupSheets.h"
#include "windows/timesheets/Unit30.h"
#include "windows/timesheets/Unit31.h"
#include "windows/timesheets/Unit45.h"
#include "core/timesheets/Accruals.h"
#include "windows/ui/GroupedGrid.h"
#include "windows/ui/Display.h"
#include "windows/ui/Modal.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QtTest>
#include <functional>
#include <memory>

using testsupport::MessageScript;
using testsupport::TestDb;
using testsupport::Windows;
using testsupport::Workbook;
using testsupport::WorkbookCell;
using timesheets::SheetMonth;

namespace {

// "A1" from a column and a row counted from 1.
QString Ref(int column, int row) {
    QString letters;
    for (int c = column; c > 0; c = (c - 1) / 26) letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row);
}

// A cell as a short text: its kind ("n" number, "s@" text in text format), its value, "*" when bold.
QString Shown(const WorkbookCell& c) {
    if (!c.present) return {};
    QString kind = c.type;
    if (c.format == QLatin1String("@")) kind += QLatin1Char('@');
    const QString value = c.type == QLatin1String("n") ? QString::number(c.value.toDouble(), 'g', 15) : c.value.toString();
    return kind + QLatin1Char(':') + value + (c.bold ? QStringLiteral("*") : QString());
}
// The expected forms: a text cell, and a number from the database's decimal text (empty: no cell).
QString Txt(const QString& text, bool bold = false) { return QStringLiteral("s@:") + text + (bold ? QStringLiteral("*") : QString()); }
QString Num(const QString& decimal, bool bold = false) {
    if (decimal.isEmpty()) return {};
    return QStringLiteral("n:") + QString::number(decimal.toDouble(), 'g', 15) + (bold ? QStringLiteral("*") : QString());
}

QString Lit(const QDate& d) { return QStringLiteral("date '%1'").arg(d.toString(Qt::ISODate)); }

// The 31 day columns of a statement: fmt with # for the day number, joined by sep.
QString Days(const QString& fmt, const QString& sep) {
    QStringList parts;
    for (int d = 1; d <= 31; ++d) parts << QString(fmt).replace(QLatin1Char('#'), QString::number(d));
    return parts.join(sep);
}

}  // namespace

class TestGroupSheets : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    std::unique_ptr<TDataModule6> m_dm;
    std::unique_ptr<TForm30> m_salary;
    std::unique_ptr<TForm31> m_groups;
    // the grouped grids' proxy models checked at every change they go through
    std::unique_ptr<QAbstractItemModelTester> m_salaryModelCheck, m_groupsModelCheck;
    QTemporaryDir m_tmp;
    QStringList m_opened;  // workbooks the bridge handed to the desktop
    excel::OpenFileHook m_prevHook;
    // workers and groups of the fixture
    int A = 0, B = 0, C = 0, D = 0, E = 0;
    int G1 = 0, G2 = 0, G3 = 0, G4 = 0;
    int P1 = 0, P2 = 0, P3 = 0;  // a product of G1, G2, G3

    QString Q(const QString& sql) const { return m_db->scalar(sql); }
    int Id(const QString& sql) const { return Q(sql).toInt(); }

    void Fatigue(int group, int kind, int worker, const QDate& day, int hours, const QString& price, int night = 0) const {
        m_db->exec(QStringLiteral("insert into accounts_dep.fatigue(id_nom, id_o, id_p, d_date, i_mnth, i_year, cnt, price, i_night) "
                                  "values (%1, %2, %3, %4, %5, %6, %7, %8, %9)")
                       .arg(group).arg(kind).arg(worker).arg(Lit(day)).arg(day.month()).arg(day.year()).arg(hours).arg(price).arg(night));
    }
    void Entry(int worker, int product, const QDate& day, const QString& qty, int defects, const QString& price) const {
        m_db->exec(QStringLiteral("insert into accounts_dep.smena(data, smena, w_id, i_id, o_id, cena, kol_vo, brak, time) "
                                  "values (%1, 1, %2, %3, 1, %4, %5, %6, 8)")
                       .arg(Lit(day)).arg(worker).arg(product).arg(price, qty).arg(defects));
    }
    // The rows of hour records as the rebuild writes them: per worker, kind, flag, group and month.
    void TimeSheetRows() const {
        m_db->exec(QStringLiteral("delete from accounts_dep.h_tabel where smena = 0;"
                                  "insert into accounts_dep.h_tabel(w_id, month, year, smena, i_type, i_night, id_nom, %1) "
                                  "select id_p, extract(month from d_date), extract(year from d_date), 0, id_o, i_night, id_nom, %2 "
                                  "from accounts_dep.fatigue group by 1, 2, 3, 5, 6, 7")
                       .arg(Days(QStringLiteral("d#"), QStringLiteral(", ")),
                            Days(QStringLiteral("sum(cnt) filter (where extract(day from d_date) = #)"), QStringLiteral(", "))));
    }

    // A month of everything the sheets meet: both money sources, day and night, kinds 7777, 7782, 7783
    // and 7778, the first and the last day, records just outside the month, amounts of binary-fraction
    // noise, an amount of seven digits, a piecework amount equal to an hour-record amount on the same
    // day and group.
    void FillMonth(const SheetMonth& m) const {
        const QDate first = m.first(), last = m.next().addDays(-1);
        const QDate d2 = first.addDays(1), d15 = first.addDays(14);
        Fatigue(G1, 7777, A, first, 8, QStringLiteral("150.5"));
        Fatigue(G1, 7777, A, d2, 4, QStringLiteral("180.6"), 1);
        Fatigue(G1, 7783, A, d2, 2, QStringLiteral("99.99"));
        Fatigue(G2, 7782, A, d15, 3, QStringLiteral("120"));
        Fatigue(G1, 7777, B, last, 8, QStringLiteral("0.1"));
        Fatigue(G3, 7777, B, first, 1, QStringLiteral("0.1"));
        Fatigue(G3, 7777, C, first, 1, QStringLiteral("0.2"));
        Fatigue(G3, 7778, C, d2, 3, QStringLiteral("33.33"));
        Fatigue(G4, 7783, D, d15, 5, QStringLiteral("100"));
        Fatigue(G2, 7778, E, d2, 8, QStringLiteral("210.37"));
        Fatigue(G2, 7778, E, d2, 4, QStringLiteral("0.7"), 1);
        Fatigue(G2, 7778, E, last, 7, QStringLiteral("210.37"));
        Fatigue(G1, 7777, A, first.addDays(-1), 8, QStringLiteral("1000"));
        Fatigue(G1, 7777, A, m.next(), 8, QStringLiteral("1000"));
        Fatigue(G2, 7778, E, m.next(), 8, QStringLiteral("1000"));
        Entry(A, P1, first, QStringLiteral("10"), 0, QStringLiteral("1.255"));
        Entry(A, P1, d2, QStringLiteral("3"), 1, QStringLiteral("0.1"));
        Entry(B, P2, d15, QStringLiteral("7"), 0, QStringLiteral("0.3"));
        Entry(B, P2, d15.addDays(1), QStringLiteral("1"), 0, QStringLiteral("12345.67"));  // more digits than a short form keeps
        Entry(C, P3, last, QStringLiteral("1"), 0, QStringLiteral("0.2"));
        Entry(C, P3, first, QStringLiteral("1"), 0, QStringLiteral("0.2"));  // as much as C's hour record that day
        Entry(A, P1, first.addDays(-1), QStringLiteral("100"), 0, QStringLiteral("10"));
        Entry(A, P1, m.next(), QStringLiteral("100"), 0, QStringLiteral("10"));
        TimeSheetRows();
        // a piecework row of the same worker and month: never a row of these sheets
        m_db->exec(QStringLiteral("insert into accounts_dep.h_tabel(w_id, month, year, smena, i_type, d1) values (%1, %2, %3, 1, 0, 8)")
                       .arg(A).arg(m.month).arg(m.year));
    }

    // Rows of a statement as maps of field to raw text.
    std::vector<QMap<QString, QString>> Rows(const QString& sql) const {
        db::Dataset q(m_dm->ADO_DB);
        q.setSql(sql);
        q.open();
        std::vector<QMap<QString, QString>> out;
        for (int r = 1; r <= q.recordCount(); ++r) {
            QMap<QString, QString> row;
            for (int c = 0; c < int(q.fieldDefs().size()); ++c) row[q.fieldDefs()[c].name] = q.fieldAt(r, c).raw().toString();
            out.push_back(row);
        }
        return out;
    }

    // The salary sheet computed without the program's statement: the money of each source per worker,
    // group and day, to kopecks; the two sources together (both amounts kept when they are equal); per
    // worker and group, per group, and for the month.
    QString SalaryExpectedSql(const SheetMonth& m) const {
        return QStringLiteral(
                   "with f as (select id_p, id_nom, d_date, round(sum(cnt * price), 2) s from accounts_dep.fatigue "
                   "  where d_date >= %1 and d_date < %2 group by 1, 2, 3), "
                   "e as (select s.w_id::numeric id_p, g.id_class_item id_nom, s.data d_date, round(sum((s.kol_vo - s.brak) * s.cena::numeric), 2) s "
                   "  from accounts_dep.smena s join cmn_gds_and_srv.gds_and_srv g on g.id = s.i_id "
                   "  where s.data >= %1 and s.data < %2 group by 1, 2, 3), "
                   "u as (select * from f union all select * from e), "
                   "w as (select i.s_caption, i.id, p.fio, sum(u.s) sum_all, round(sum(u.s) / 1.2, 2) sum_all_12 from u "
                   "  join accounts_dep.person p on p.id = u.id_p join cmn_classifier.item i on i.id = u.id_nom group by 1, 2, 3, p.id) "
                   "select grouping(id) as g_all, grouping(fio) as g_group, s_caption, id, fio, sum(sum_all) sum_all, sum(sum_all_12) sum_all_12 "
                   "from w group by grouping sets ((s_caption, id, fio), (s_caption, id), ()) "
                   "order by grouping(id), s_caption, id, grouping(fio), fio")
            .arg(Lit(m.first()), Lit(m.next()));
    }

    // The salary workbook as it must be, cell by cell.
    QMap<QString, QString> SalaryExpected(const SheetMonth& m) const {
        QMap<QString, QString> x;
        x[Ref(1, 1)] = Txt(m.title(), true);
        x[Ref(1, 2)] = Txt(QStringLiteral("Общая ЗП"), true);
        x[Ref(2, 2)] = Txt(QStringLiteral("Фамилия И.О."), true);
        x[Ref(3, 2)] = Txt(QStringLiteral("Сумма (р.)"), true);
        x[Ref(4, 2)] = Txt(QStringLiteral("Сумма без РК (р.)"), true);
        int row = 3;
        QString group;
        for (const auto& r : Rows(SalaryExpectedSql(m))) {
            if (r["g_all"] == QLatin1String("1")) {
                x[Ref(1, row)] = Txt(QStringLiteral("ИТОГО:"), true);
                x[Ref(3, row)] = Num(r["sum_all"].isEmpty() ? QStringLiteral("0") : r["sum_all"], true);
                x[Ref(4, row)] = Num(r["sum_all_12"].isEmpty() ? QStringLiteral("0") : r["sum_all_12"], true);
            } else if (r["g_group"] == QLatin1String("1")) {
                x[Ref(2, row)] = Txt(QStringLiteral("ИТОГО:"), true);
                x[Ref(3, row)] = Num(r["sum_all"], true);
                x[Ref(4, row)] = Num(r["sum_all_12"], true);
                ++row;
            } else {
                if (r["id"] != group) {
                    x[Ref(1, row++)] = Txt(r["s_caption"].trimmed(), true);
                    group = r["id"];
                }
                x[Ref(2, row)] = Txt(r["fio"].trimmed());
                x[Ref(3, row)] = Num(r["sum_all"]);
                x[Ref(4, row)] = Num(r["sum_all_12"]);
                ++row;
            }
        }
        return x;
    }

    // The sheet by groups computed without the program's statement: the rows of hour records of the
    // month with their day sums; hours and money of the worker, group and flag; the worker's rate for
    // the flag over the whole family; the group's money.
    QString GroupExpectedCte(int kind, const SheetMonth& m) const {
        const bool maintenance = kind == timesheets::kGroupsMaintenance;
        return QStringLiteral(
                   "with hr as (select h.id_nom, h.w_id, h.i_type, h.i_night, %1 from accounts_dep.h_tabel h "
                   "  where h.year = %2 and h.month = %3 and h.smena = 0 and h.i_type = any(%4) group by 1, 2, 3, 4), "
                   "f as (select * from accounts_dep.fatigue where d_date >= %5 and d_date < %6 and id_o = any(%7)), "
                   "tot as (select id_p, id_nom, i_night, sum(cnt) i_time, round(sum(cnt * price), 2) f_price from f group by 1, 2, 3), "
                   "av as (select id_p, i_night, round(sum(cnt * price) / nullif(sum(cnt), 0), 2) a from f group by 1, 2), "
                   "nom as (select id_nom, round(sum(cnt * price), 2) n from f group by 1), "
                   "q as (select trim(i.s_caption) s_nom, hr.id_nom, hr.w_id, hr.i_night, trim(p.s_caption) fio, "
                   "  case when hr.i_night = 0 then 'дн.' else 'ноч.' end s_night, %8, tot.i_time, tot.f_price, "
                   "  coalesce(av.a, 0) average_price, coalesce(nom.n, 0) f_price_nom "
                   "  from hr join cmn_contractor.person p on p.id = hr.w_id join cmn_classifier.item i on i.id = hr.id_nom "
                   "  left join tot on tot.id_p = hr.w_id and tot.id_nom = hr.id_nom and tot.i_night = hr.i_night "
                   "  left join av on av.id_p = hr.w_id and av.i_night = hr.i_night "
                   "  left join nom on nom.id_nom = hr.id_nom) ")
            .arg(Days(QStringLiteral("sum(h.d#) d#"), QStringLiteral(", ")))
            .arg(m.year)
            .arg(m.month)
            .arg(maintenance ? QStringLiteral("'{7777,7782,7783}'::int[]") : QStringLiteral("'{7778}'::int[]"))
            .arg(Lit(m.first()), Lit(m.next()))
            .arg(maintenance ? QStringLiteral("'{7777,7782}'::numeric[]") : QStringLiteral("'{7778}'::numeric[]"))
            .arg(Days(QStringLiteral("hr.d#"), QStringLiteral(", ")));
    }

    // One data row of the sheet by groups as the cells B … AK show it.
    static QString GroupRowText(const std::function<QString(int column)>& cell) {
        QStringList cells;
        for (int c = 2; c <= 37; ++c) cells << cell(c);
        return cells.join(QLatin1Char('|'));
    }

    // Checks the workbook of the sheet by groups: titles, each group's heading, its rows (in any order
    // among equal names), its total (the group's money), the grand total, and no other cell.
    void CheckGroupWorkbook(const QString& path, int kind, const SheetMonth& m) const {
        Workbook wb(path);
        QVERIFY2(wb.ok(), qPrintable(wb.error()));
        const QString cte = GroupExpectedCte(kind, m);
        const auto groups = Rows(cte + QStringLiteral("select s_nom, id_nom, count(*) n, max(f_price_nom) total from q "
                                                      "group by 1, 2 order by 1, 2"));
        const QString grand = Q(cte + QStringLiteral("select coalesce(sum(n), 0) from (select distinct id_nom, f_price_nom n from q) t"));
        const auto at = [&wb](int c, int r) { return Shown(wb.cell(Ref(c, r))); };
        int cells = 0;
        const auto expect = [&](int c, int r, const QString& text) {
            QCOMPARE(at(c, r), text);
            if (!text.isEmpty()) ++cells;
        };
        expect(1, 1, Txt(m.title(), true));
        expect(1, 2, Txt(timesheets::GroupSheetHeading(kind), true));
        expect(2, 2, Txt(QStringLiteral("Фамилия И.О."), true));
        for (int d = 1; d <= 31; ++d) expect(d + 3, 2, Num(QString::number(d), true));
        expect(35, 2, Txt(QStringLiteral("Итого (ч.)"), true));
        expect(36, 2, Txt(QStringLiteral("Итого (р.)"), true));
        expect(37, 2, Txt(QStringLiteral("Час (р.)"), true));
        int row = 3;
        for (const auto& g : groups) {
            expect(1, row++, Txt(g["s_nom"], true));
            const auto rows = Rows(cte + QStringLiteral("select * from q where id_nom = %1").arg(g["id_nom"]));
            QCOMPARE(int(rows.size()), g["n"].toInt());
            QStringList expected, written;
            for (const auto& r : rows) {
                expected << GroupRowText([&r](int c) {
                    if (c == 2) return Txt(r["fio"]);
                    if (c == 3) return Txt(r["s_night"]);
                    if (c <= 34) return Num(r[QStringLiteral("d%1").arg(c - 3)]);
                    return Num(r[c == 35 ? QStringLiteral("i_time") : c == 36 ? QStringLiteral("f_price") : QStringLiteral("average_price")]);
                });
                written << GroupRowText([&](int c) { return at(c, row); });
                for (int c = 1; c <= 37; ++c) cells += at(c, row).isEmpty() ? 0 : 1;
                QCOMPARE(at(1, row), QString());
                ++row;
            }
            expected.sort();
            written.sort();
            QCOMPARE(written, expected);
            expect(2, row, Txt(QStringLiteral("ИТОГО:"), true));
            expect(36, row++, Num(g["total"], true));
        }
        expect(1, row, Txt(QStringLiteral("ИТОГО:"), true));
        expect(36, row, Num(grand, true));
        QCOMPARE(wb.cellCount(), cells);
    }

    // Every cell of the workbook against the expected ones, and nothing else.
    static void CheckCells(const QString& path, const QMap<QString, QString>& expected) {
        Workbook wb(path);
        QVERIFY2(wb.ok(), qPrintable(wb.error()));
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QVERIFY2(Shown(wb.cell(it.key())) == it.value(),
                     qPrintable(it.key() + QStringLiteral(": ") + Shown(wb.cell(it.key())) + QStringLiteral(" != ") + it.value()));
        QCOMPARE(wb.cellCount(), int(expected.size()));
    }

    // The hand-counted month (March 2026): Андреев and Борисов in "Двери", Васильев alone in "Мелочь",
    // Андреев again in "Окна"; Андреев's 100 from an hour record and 100 from an entry on the same day
    // and group.
    const SheetMonth kCases{3, 2026};
    void FillCases() const {
        const QDate d3(2026, 3, 3);
        Fatigue(G1, 7777, A, d3, 2, QStringLiteral("50"));
        Entry(A, P1, d3, QStringLiteral("10"), 0, QStringLiteral("10"));
        Entry(A, P1, QDate(2026, 3, 4), QStringLiteral("1"), 0, QStringLiteral("0.1"));
        Fatigue(G1, 7778, B, QDate(2026, 3, 5), 1, QStringLiteral("0.2"));
        Entry(A, P2, QDate(2026, 3, 6), QStringLiteral("3"), 0, QStringLiteral("0.7"));
        Fatigue(G3, 7782, C, QDate(2026, 3, 7), 1, QStringLiteral("0.4"));
        TimeSheetRows();
    }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));  // the users' "1234,5"
        QVERIFY(m_tmp.isValid());
        excel::SetExportDir(m_tmp.path());
        m_prevHook = excel::SetOpenFileHook([this](const QString& path) {
            m_opened << path;
            return true;
        });
        m_db = std::make_unique<TestDb>();
        m_db->exec(QStringLiteral(
            "insert into accounts_dep.person(fio) values ('Андреев А.А.'), ('Борисов Б.Б.'), ('Васильев В.В.'), ('Дмитриев Д.Д.'), ('Егоров Е.Е.');"
            "insert into cmn_classifier.item(s_caption) values ('Двери'), ('Окна'), ('Мелочь '), ('Ящики');"));
        A = Id(QStringLiteral("select id from accounts_dep.person where fio='Андреев А.А.'"));
        B = Id(QStringLiteral("select id from accounts_dep.person where fio='Борисов Б.Б.'"));
        C = Id(QStringLiteral("select id from accounts_dep.person where fio='Васильев В.В.'"));
        D = Id(QStringLiteral("select id from accounts_dep.person where fio='Дмитриев Д.Д.'"));
        E = Id(QStringLiteral("select id from accounts_dep.person where fio='Егоров Е.Е.'"));
        G1 = Id(QStringLiteral("select id from cmn_classifier.item where s_caption='Двери'"));
        G2 = Id(QStringLiteral("select id from cmn_classifier.item where s_caption='Окна'"));
        G3 = Id(QStringLiteral("select id from cmn_classifier.item where s_caption='Мелочь '"));
        G4 = Id(QStringLiteral("select id from cmn_classifier.item where s_caption='Ящики'"));
        m_db->exec(QStringLiteral("insert into cmn_gds_and_srv.gds_and_srv(s_caption, id_class_item) values ('Д-1', %1), ('О-1', %2), ('М-1', %3)")
                       .arg(G1).arg(G2).arg(G3));
        P1 = Id(QStringLiteral("select id from cmn_gds_and_srv.gds_and_srv where s_caption='Д-1'"));
        P2 = Id(QStringLiteral("select id from cmn_gds_and_srv.gds_and_srv where s_caption='О-1'"));
        P3 = Id(QStringLiteral("select id from cmn_gds_and_srv.gds_and_srv where s_caption='М-1'"));
        m_dm = std::make_unique<TDataModule6>();
        QVERIFY(app::ConnectDataModule(*m_dm, m_db->args()));
        m_salary = std::make_unique<TForm30>();
        m_groups = std::make_unique<TForm31>();
        m_salaryModelCheck = std::make_unique<QAbstractItemModelTester>(
            m_salary->DBGridEh1->gridModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        m_groupsModelCheck = std::make_unique<QAbstractItemModelTester>(
            m_groups->DBGridEh1->gridModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }
    void cleanupTestCase() {
        m_groupsModelCheck.reset();
        m_salaryModelCheck.reset();
        m_groups.reset();
        m_salary.reset();
        m_dm.reset();
        m_db.reset();
        excel::SetOpenFileHook(m_prevHook);
        excel::SetExportDir(QString());
        QLocale::setDefault(QLocale::c());
    }
    void init() {
        m_opened.clear();
        m_db->exec(QStringLiteral("delete from accounts_dep.smena; delete from accounts_dep.h_tabel; delete from accounts_dep.fatigue;"));
    }

    void months_data() {
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("year");
        QTest::newRow("December, into January") << 12 << 2025;
        QTest::newRow("February of a leap year") << 2 << 2024;
        QTest::newRow("February of a common year") << 2 << 2023;
        QTest::newRow("starts on a Saturday") << 6 << 2024;
        QTest::newRow("starts on a Sunday") << 9 << 2024;
    }

    // The salary workbook of a month, cell by cell, against the database's own sums; the progress
    // counts every record once.
    void salaryWorkbook_data() { months_data(); }
    void salaryWorkbook() {
        QFETCH(int, month);
        QFETCH(int, year);
        const SheetMonth m{month, year};
        FillMonth(m);
        MessageScript msgs;
        excel::ExcelRef xl;
        QList<QPair<int, int>> steps;
        timesheets::ExportSalarySheet(m_dm->ADO_DB, m, xl, [&](int done, int total) { steps << qMakePair(done, total); });
        QVERIFY(msgs.shown().empty());
        QVERIFY(xl.saved());
        QCOMPARE(m_opened, QStringList{xl.filePath()});
        CheckCells(xl.filePath(), SalaryExpected(m));
        int records = 0;
        for (const auto& r : Rows(SalaryExpectedSql(m))) records += r["g_group"] == QLatin1String("0") ? 1 : 0;
        QVERIFY(records >= 6);
        QCOMPARE(steps.size(), records + 1);
        for (int i = 0; i < steps.size(); ++i) QCOMPARE(steps[i], qMakePair(i, records));
    }

    // The workbook by groups of each kind and month, cell by cell, against the database's own sums.
    void groupWorkbook_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("year");
        for (const int kind : {timesheets::kGroupsMaintenance, timesheets::kGroupsAverage}) {
            const char* k = kind == timesheets::kGroupsMaintenance ? "maintenance" : "average";
            QTest::addRow("%s, December", k) << kind << 12 << 2025;
            QTest::addRow("%s, leap February", k) << kind << 2 << 2024;
            QTest::addRow("%s, common February", k) << kind << 2 << 2023;
            QTest::addRow("%s, Saturday start", k) << kind << 6 << 2024;
            QTest::addRow("%s, Sunday start", k) << kind << 9 << 2024;
        }
    }
    void groupWorkbook() {
        QFETCH(int, kind);
        QFETCH(int, month);
        QFETCH(int, year);
        const SheetMonth m{month, year};
        FillMonth(m);
        MessageScript msgs;
        excel::ExcelRef xl;
        int last = -1, total = -1;
        timesheets::ExportGroupSheet(m_dm->ADO_DB, kind, m, xl, [&](int done, int all) { last = done, total = all; });
        QVERIFY(msgs.shown().empty());
        QVERIFY(last > 0 && last == total);
        CheckGroupWorkbook(xl.filePath(), kind, m);
    }

    // Two workers of the same name in one group are two rows with their own money, not one.
    void namesakesStayApart() {
        m_db->exec(QStringLiteral("insert into accounts_dep.person(fio) values ('Тёзкин Т.Т.'), ('Тёзкин Т.Т.')"));
        const QList<int> twins{Id(QStringLiteral("select min(id) from accounts_dep.person where fio='Тёзкин Т.Т.'")),
                               Id(QStringLiteral("select max(id) from accounts_dep.person where fio='Тёзкин Т.Т.'"))};
        Fatigue(G1, 7777, twins[0], QDate(2026, 5, 4), 2, QStringLiteral("10"));
        Fatigue(G1, 7777, twins[1], QDate(2026, 5, 4), 3, QStringLiteral("10"));
        db::Dataset q(m_dm->ADO_DB);
        q.setSql(timesheets::SalarySheetSql());
        timesheets::BindSalarySheet(q, {5, 2026});
        q.open();
        QStringList rows;
        for (q.first(); !q.eof(); q.next()) rows << q.field("fio").asString() + QLatin1Char('=') + q.field("sum_all").raw().toString();
        rows.sort();
        QCOMPARE(rows, (QStringList{QStringLiteral("Тёзкин Т.Т.=20.00"), QStringLiteral("Тёзкин Т.Т.=30.00")}));
        m_db->exec(QStringLiteral("delete from accounts_dep.fatigue; delete from accounts_dep.person where fio='Тёзкин Т.Т.'"));
    }

    // Counted by hand: two equal amounts of a worker's day and group both count; a worker
    // in two groups shows in both; a one-worker group repeats his amounts in its total; the grand total
    // follows the last group's total with "ИТОГО:" in column A; sums of 0.1 and 0.2 stay exact.
    void salaryByHand() {
        FillCases();
        excel::ExcelRef xl;
        timesheets::ExportSalarySheet(m_dm->ADO_DB, kCases, xl);
        const QString itogo = Txt(QStringLiteral("ИТОГО:"), true);
        CheckCells(xl.filePath(), {
            {"A1", Txt("Март 2026", true)},
            {"A2", Txt("Общая ЗП", true)}, {"B2", Txt("Фамилия И.О.", true)},
            {"C2", Txt("Сумма (р.)", true)}, {"D2", Txt("Сумма без РК (р.)", true)},
            {"A3", Txt("Двери", true)},
            {"B4", Txt("Андреев А.А.")}, {"C4", "n:200.1"}, {"D4", "n:166.75"},  // both sources' 100
            {"B5", Txt("Борисов Б.Б.")}, {"C5", "n:0.2"}, {"D5", "n:0.17"},
            {"B6", itogo}, {"C6", "n:200.3*"}, {"D6", "n:166.92*"},
            {"A7", Txt("Мелочь", true)},
            {"B8", Txt("Васильев В.В.")}, {"C8", "n:0.4"}, {"D8", "n:0.33"},
            {"B9", itogo}, {"C9", "n:0.4*"}, {"D9", "n:0.33*"},
            {"A10", Txt("Окна", true)},
            {"B11", Txt("Андреев А.А.")}, {"C11", "n:2.1"}, {"D11", "n:1.75"},
            {"B12", itogo}, {"C12", "n:2.1*"}, {"D12", "n:1.75*"},
            {"A13", itogo}, {"C13", "n:202.8*"}, {"D13", "n:169*"},
        });
    }

    // Counted by hand, maintenance by groups: a worker with kind 7783 hours only shows his day but no
    // hours or money; the group's total is its money of the month (also of a worker without a row);
    // the grand total of 1204.6 and 0.1 is exactly 1204.7.
    void groupsByHand() {
        const QDate d2(2026, 3, 2), d3(2026, 3, 3), d4(2026, 3, 4), d5(2026, 3, 5);
        Fatigue(G1, 7777, A, d2, 8, QStringLiteral("150.5"));
        Fatigue(G1, 7777, A, d3, 4, QStringLiteral("0.1"), 1);
        Fatigue(G1, 7783, D, d5, 5, QStringLiteral("100"));
        Fatigue(G3, 7782, C, d4, 1, QStringLiteral("0.1"));
        TimeSheetRows();
        Fatigue(G1, 7777, B, d4, 1, QStringLiteral("0.2"));  // not yet in the time-sheet rows
        excel::ExcelRef xl;
        timesheets::ExportGroupSheet(m_dm->ADO_DB, timesheets::kGroupsMaintenance, kCases, xl);
        Workbook wb(xl.filePath());
        QVERIFY(wb.ok());
        const auto at = [&wb](const char* ref) { return Shown(wb.cell(QLatin1String(ref))); };
        QCOMPARE(at("A3"), Txt("Двери", true));
        // Андреев by day, Андреев by night, Дмитриев
        QCOMPARE(at("B4"), Txt("Андреев А.А."));
        QCOMPARE(at("B5"), Txt("Андреев А.А."));
        const int day = at("C4") == Txt("дн.") ? 4 : 5, night = 9 - day;
        QCOMPARE(at(qPrintable(Ref(5, day))), "n:8");  // 2 March
        QCOMPARE(at(qPrintable(Ref(35, day))), "n:8");
        QCOMPARE(at(qPrintable(Ref(36, day))), "n:1204");
        QCOMPARE(at(qPrintable(Ref(37, day))), "n:150.5");
        QCOMPARE(at(qPrintable(Ref(3, night))), Txt("ноч."));
        QCOMPARE(at(qPrintable(Ref(6, night))), "n:4");
        QCOMPARE(at(qPrintable(Ref(36, night))), "n:0.4");
        QCOMPARE(at("B6"), Txt("Дмитриев Д.Д."));
        QCOMPARE(at("H6"), "n:5");  // 5 March
        QCOMPARE(at("AI6"), QString());
        QCOMPARE(at("AJ6"), QString());
        QCOMPARE(at("AK6"), "n:0");
        QCOMPARE(at("B7"), Txt("ИТОГО:", true));
        QCOMPARE(at("AJ7"), "n:1204.6*");  // 1204 + 0.4 + Борисов's 0.2; kind 7783 counts nothing
        QCOMPARE(at("A8"), Txt("Мелочь", true));
        QCOMPARE(at("B9"), Txt("Васильев В.В."));
        QCOMPARE(at("AJ10"), "n:0.1*");
        QCOMPARE(at("A11"), Txt("ИТОГО:", true));
        QCOMPARE(at("AJ11"), "n:1204.7*");
        QCOMPARE(wb.maxRow(), 11);
    }

    // A month without rows: the titles and a grand total of 0, no group.
    void emptyMonth() {
        excel::ExcelRef salary, groups;
        timesheets::ExportSalarySheet(m_dm->ADO_DB, kCases, salary);
        CheckCells(salary.filePath(), {
            {"A1", Txt("Март 2026", true)},
            {"A2", Txt("Общая ЗП", true)}, {"B2", Txt("Фамилия И.О.", true)},
            {"C2", Txt("Сумма (р.)", true)}, {"D2", Txt("Сумма без РК (р.)", true)},
            {"A3", Txt("ИТОГО:", true)}, {"C3", "n:0*"}, {"D3", "n:0*"},
        });
        timesheets::ExportGroupSheet(m_dm->ADO_DB, timesheets::kGroupsAverage, kCases, groups);
        Workbook wb(groups.filePath());
        QVERIFY(wb.ok());
        QCOMPARE(Shown(wb.cell("A3")), Txt("ИТОГО:", true));
        QCOMPARE(Shown(wb.cell("AJ3")), "n:0*");
        QCOMPARE(wb.maxRow(), 3);
    }

    // The salary window: opened for the current month with the current year listed; another month
    // chosen in the boxes; groups with headings and exact footers; "Обновить" reads new rows; a
    // failing read keeps the rows and the month shown; "Excel" counts in its caption.
    void salaryWindow() {
        FillCases();
        TForm30* w = m_salary.get();
        const SheetMonth now = SheetMonth::Of(QDate::currentDate());
        MessageScript msgs;
        Windows windows;
        int shown = 0;
        windows.script = [&](QDialog* d) {
            QCOMPARE(d, static_cast<QDialog*>(w));
            ++shown;
            QCOMPARE(w->windowTitle(), QStringLiteral("Общий табель ЗП (30)"));
            QCOMPARE(w->ComboBox1->currentIndex(), now.month - 1);
            QCOMPARE(w->cb_year->currentText(), QString::number(now.year));
            QVERIFY(w->cb_year->findText(QStringLiteral("2026")) >= 0);
            // March 2026 through the boxes, as the user picks it
            w->cb_year->setCurrentIndex(w->cb_year->findText(QStringLiteral("2026")));
            w->ComboBox1->setCurrentIndex(2);
            emit w->ComboBox1->activated(2);
            ui::GroupedGrid* g = w->DBGridEh1;
            QVERIFY(g->isColumnHidden(2));  // the group column
            QVERIFY(g->verticalHeader()->isHidden());
            QCOMPARE(g->model()->rowCount(), 10);
            // the shown columns: name, sum, sum without the coefficient
            // money with two decimals
            const QStringList expected{"Двери||", "Андреев А.А.|200,10|166,75", "Борисов Б.Б.|0,20|0,17", "ИТОГО:|200,30|166,92",
                                       "Мелочь||", "Васильев В.В.|0,40|0,33", "ИТОГО:|0,40|0,33",
                                       "Окна||", "Андреев А.А.|2,10|1,75", "ИТОГО:|2,10|1,75"};
            for (int r = 0; r < expected.size(); ++r) {
                const bool heading = g->gridModel()->rowKind(r) == ui::GroupedModel::RowKind::Heading;
                const QStringList cells{g->cellText(r, 0), heading ? QString() : g->cellText(r, 1),
                                        heading ? QString() : g->cellText(r, 3)};
                QCOMPARE(cells.join(QLatin1Char('|')), expected[r]);
            }
            QCOMPARE(g->rowSpan(0, 0), 1);
            QCOMPARE(g->columnSpan(0, 0), 4);  // the heading runs across the row
            // a record row becomes the dataset's current record; a footer cannot be selected
            g->setCurrentIndex(g->model()->index(5, 0));
            QCOMPARE(w->H_Tabel->field("fio").asString(), QStringLiteral("Васильев В.В."));
            QVERIFY(!(g->model()->flags(g->model()->index(3, 0)) & Qt::ItemIsSelectable));

            // new money in the month: "Обновить" shows it in a group of its own, the current row stays
            Fatigue(G4, 7778, E, QDate(2026, 3, 9), 2, QStringLiteral("0.05"));
            w->Button5->click();
            QCOMPARE(g->model()->rowCount(), 13);
            QCOMPARE(g->cellText(10, 0), QStringLiteral("Ящики"));
            QCOMPARE(g->cellText(12, 1), QStringLiteral("0,10"));
            QCOMPARE(w->H_Tabel->field("fio").asString(), QStringLiteral("Васильев В.В."));

            // the workbook of the rows shown, its progress in the caption
            w->Button2->click();
            QCOMPARE(w->Button2->text(), QStringLiteral("Excel"));  // the caption is back once the rows are written
            QCOMPARE(m_opened.size(), 1);
            Workbook wb(m_opened.last());
            QVERIFY(wb.ok());
            QCOMPARE(Shown(wb.cell("A16")), Txt("ИТОГО:", true));
            QCOMPARE(Shown(wb.cell("C16")), "n:202.9*");
            QVERIFY(msgs.shown().empty());

            // the statement fails: the rows and the month stay, the server's words are shown
            m_db->exec(QStringLiteral("alter table cmn_gds_and_srv.gds_and_srv rename to gds_and_srv_away"));
            w->Button5->click();
            QCOMPARE(msgs.shown().size(), size_t(1));
            QCOMPARE(msgs.shown()[0].caption, QStringLiteral("Ошибка"));
            QVERIFY(msgs.shown()[0].text.contains(QStringLiteral("gds_and_srv")));
            QCOMPARE(g->model()->rowCount(), 13);
            w->ComboBox1->setCurrentIndex(3);
            emit w->ComboBox1->activated(3);
            QCOMPARE(msgs.shown().size(), size_t(2));
            QCOMPARE(w->ComboBox1->currentIndex(), 2);  // back to March, whose rows are shown
            QCOMPARE(g->model()->rowCount(), 13);
            m_db->exec(QStringLiteral("alter table cmn_gds_and_srv.gds_and_srv_away rename to gds_and_srv"));
            w->ComboBox1->setCurrentIndex(3);
            emit w->ComboBox1->activated(3);
            QCOMPARE(g->model()->rowCount(), 0);  // April has nothing
        };
        w->OpenFor(now);
        QCOMPARE(shown, 1);
        QVERIFY(!w->H_Tabel->isOpen());
        QCOMPARE(msgs.shown().size(), size_t(2));
    }

    // The window by groups in each mode: title, groups with the sums of the rows' money, weekend and
    // beyond-the-month day colours, "Обновить", the workbook with its progress in the caption.
    // "Начисления" writes the month shown as CSV and workbook into the export folder and says where;
    // the control total is the sheet's.
    void salaryWindowAccruals() {
        FillCases();
        TForm30* w = m_salary.get();
        MessageScript msgs;
        Windows windows;
        windows.script = [&](QDialog*) { w->AccrualsButton->click(); };
        w->OpenFor(kCases);
        QCOMPARE(int(msgs.shown().size()), 1);
        const QString csv = m_tmp.filePath(QStringLiteral("Начисления 03.2026.csv"));
        QVERIFY2(msgs.shown().front().text.contains(QDir::toNativeSeparators(csv)), qPrintable(msgs.shown().front().text));
        QCOMPARE(msgs.shown().front().flags, app::MB_OK | app::MB_ICONINFORMATION);
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QVERIFY(lines.last().startsWith(QStringLiteral(";ИТОГО;")));
        QVERIFY2(lines.last().endsWith(QStringLiteral(";202,80")), qPrintable(lines.last()));
        QVERIFY(Workbook(m_tmp.filePath(QStringLiteral("Начисления 03.2026.xlsx"))).ok());
        QVERIFY(m_opened.isEmpty());  // nothing handed to the desktop
    }

    // The accountant's codes window: a typed code and a column left out reach the next file; a code
    // typed twice is refused with what was typed kept, and nothing is written.
    void accrualCodesWindow() {
        FillCases();
        TForm45 codes;
        MessageScript msgs;
        Windows windows;
        const auto row = [](QTableWidget* t, const QString& meaning) {
            for (int i = 0; i < t->rowCount(); ++i)
                if (t->item(i, 0)->text() == meaning) return i;
            return -1;
        };
        windows.scripts["TForm45"] = [&] {
            QCOMPARE(codes.Kinds->rowCount(), 7);
            QVERIFY(!(codes.Kinds->item(0, 0)->flags() & Qt::ItemIsEditable));
            const int helpers = row(codes.Kinds, timesheets::AccrualKindMeaning(QStringLiteral("helpers")));
            const int piecework = row(codes.Kinds, timesheets::AccrualKindMeaning(QStringLiteral("piecework")));
            codes.Kinds->item(helpers, 1)->setText(QStringLiteral("101"));  // piecework's code
            codes.Button1->click();
            QCOMPARE(int(msgs.shown().size()), 1);
            QVERIFY2(msgs.shown().back().text.contains(QStringLiteral("Код 101 указан у двух видов")), qPrintable(msgs.shown().back().text));
            QCOMPARE(codes.Kinds->item(helpers, 1)->text(), QStringLiteral("101"));
            QCOMPARE(m_db->scalar(QStringLiteral("select code from accounts_dep.accrual_kinds where kind='helpers'")), QStringLiteral("102"));
            codes.Kinds->item(piecework, 1)->setText(QStringLiteral("П-01"));
            codes.Columns->item(row(codes.Columns, timesheets::AccrualFieldMeaning(QStringLiteral("days"))), 2)->setText(QStringLiteral("0"));
            codes.Button1->click();
            QCOMPARE(int(msgs.shown().size()), 2);
            QVERIFY2(msgs.shown().back().text.startsWith(QStringLiteral("Записано")), qPrintable(msgs.shown().back().text));
            codes.Button2->click();
        };
        codes.Open();
        const timesheets::Accruals a = timesheets::ComputeAccruals(m_dm->ADO_DB, kCases);
        const QString csv = QString::fromUtf8(timesheets::AccrualsCsv(a));
        QCOMPARE(m_db->scalar(QStringLiteral("select code from accounts_dep.accrual_kinds where kind='helpers'")), QStringLiteral("101"));
        QVERIFY2(csv.contains(QStringLiteral(";П-01;Сдельная оплата;")), qPrintable(csv));
        QVERIFY(!csv.section(QStringLiteral("\r\n"), 0, 0).contains(QStringLiteral("Дни")));
    }

    // Two groups of one name show under one heading; each keeps its own money in the footer, also for a
    // worker with hours in both (100 in one, 200 in the other: 300, not 100).
    void groupWindowTwoGroupsOfOneName() {
        m_db->exec(QStringLiteral("insert into cmn_classifier.item(s_caption) values ('Двери')"));
        const int twin = Id(QStringLiteral("select max(id) from cmn_classifier.item where s_caption='Двери'"));
        QVERIFY(twin != G1);
        const auto dropTwin = qScopeGuard([&] {
            m_db->exec(QStringLiteral("delete from accounts_dep.fatigue; delete from accounts_dep.h_tabel; "
                                      "delete from cmn_classifier.item where id=%1").arg(twin));
        });
        Fatigue(G1, 7777, A, QDate(2026, 3, 3), 2, QStringLiteral("50"));
        Fatigue(twin, 7777, A, QDate(2026, 3, 4), 4, QStringLiteral("50"));
        Fatigue(twin, 7783, A, QDate(2026, 3, 5), 1, QStringLiteral("10"));  // a second row of A in the twin group
        TimeSheetRows();
        TForm31* w = m_groups.get();
        MessageScript msgs;
        Windows windows;
        QStringList footers;
        windows.script = [&](QDialog*) {
            ui::GroupedGrid* g = w->DBGridEh1;
            ui::GroupedModel* model = g->gridModel();
            for (int r = 0; r < model->rowCount(); ++r)
                if (model->rowKind(r) == ui::GroupedModel::RowKind::Footer) {
                    QString money = g->cellText(r, TForm31::kPriceColumn);
                    money.remove(QRegularExpression(QStringLiteral("[^0-9,.]")));
                    footers << money.replace(QLatin1Char(','), QLatin1Char('.'));
                }
        };
        w->OpenMode(timesheets::kGroupsMaintenance, kCases);
        QVERIFY(msgs.shown().empty());
        QCOMPARE(footers.size(), 1);
        QCOMPARE(footers.first().toDouble(), 300.0);
    }

    void groupWindow_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("title");
        QTest::newRow("maintenance, June 2024 (Saturday start)") << 7777 << 6 << 2024 << "Табель по ном. гр. хоз. работы (31)";
        QTest::newRow("average, February 2023") << 7778 << 2 << 2023 << "Табель по ном. гр. ср. сдельная (31)";
        QTest::newRow("maintenance, September 2024 (Sunday start)") << 7777 << 9 << 2024 << "Табель по ном. гр. хоз. работы (31)";
    }
    void groupWindow() {
        QFETCH(int, kind);
        QFETCH(int, month);
        QFETCH(int, year);
        QFETCH(QString, title);
        const SheetMonth m{month, year};
        FillMonth(m);
        TForm31* w = m_groups.get();
        MessageScript msgs;
        Windows windows;
        int shown = 0;
        windows.script = [&](QDialog*) {
            ++shown;
            QCOMPARE(w->windowTitle(), title);
            QCOMPARE(w->Tag, kind);
            QCOMPARE(w->ComboBox1->currentIndex(), month - 1);
            QCOMPARE(w->cb_year->currentText(), QString::number(year));
            ui::GroupedGrid* g = w->DBGridEh1;
            ui::GroupedModel* model = g->gridModel();
            QVERIFY(g->isColumnHidden(0));
            QCOMPARE(g->columnWidth(TForm31::kNightColumn), 50);
            // the groups and their footers: the rows' money, exactly, each worker's day or night money once
            // (a worker with rows of two kinds in a group has his group money on both)
            const QString cte = GroupExpectedCte(kind, m);
            const auto groups = Rows(cte + QStringLiteral(
                "select s_nom, count(*) n, (select coalesce(sum(x.f_price), 0) from (select distinct q2.id_nom, q2.w_id, q2.i_night, q2.f_price "
                "from q q2 where q2.s_nom = q.s_nom) x) s from q group by 1 order by 1"));
            QCOMPARE(model->groupCount(), int(groups.size()));
            int row = 0;
            for (int i = 0; i < int(groups.size()); ++i) {
                QCOMPARE(g->cellText(row, 1), groups[i]["s_nom"]);
                QCOMPARE(model->rowKind(row), ui::GroupedModel::RowKind::Heading);
                QVERIFY(!model->mapToSource(model->index(row, 1)).isValid());
                // a record row is its dataset row through the proxy, both ways
                for (int r = row + 1; r <= row + groups[i]["n"].toInt(); ++r) {
                    const QModelIndex source = model->mapToSource(model->index(r, TForm31::kNameColumn));
                    QCOMPARE(source.row() + 1, model->recNoAt(r));
                    QCOMPARE(model->mapFromSource(source), model->index(r, TForm31::kNameColumn));
                    QCOMPARE(g->cellText(r, TForm31::kNameColumn), source.data().toString());
                }
                row += 1 + groups[i]["n"].toInt();
                QCOMPARE(model->rowKind(row), ui::GroupedModel::RowKind::Footer);
                QCOMPARE(g->cellText(row, TForm31::kNameColumn), QStringLiteral("ИТОГО:"));
                QCOMPARE(g->cellText(row, TForm31::kPriceColumn), ui::MoneyText(Num(groups[i]["s"]).mid(2)));
                ++row;
            }
            QCOMPARE(model->rowCount(), row);
            // day columns: weekend titles and values red, days beyond the month kept, titled silver, blank
            const QColor red(255, 0, 0), silver(192, 192, 192);
            const int firstRecord = 1;
            for (int d = 1; d <= 31; ++d) {
                const int c = TForm31::kFirstDayColumn + d - 1;
                QVERIFY(!g->isColumnHidden(c));
                const QVariant titleColour = model->headerData(c, Qt::Horizontal, Qt::ForegroundRole);
                const QVariant cellColour = model->data(model->index(firstRecord, c), Qt::ForegroundRole);
                if (d > m.days()) {
                    QCOMPARE(titleColour.value<QColor>(), silver);
                    QCOMPARE(g->cellText(firstRecord, c), QString());
                } else if (m.isWeekend(d)) {
                    QCOMPARE(titleColour.value<QColor>(), red);
                    QCOMPARE(cellColour.value<QColor>(), red);
                } else {
                    QVERIFY(!titleColour.isValid());
                    QVERIFY(cellColour.value<QColor>() != red);
                }
            }
            if (m.first().dayOfWeek() == Qt::Saturday)
                for (const int d : {1, 2, 8, 9, 15, 16, 22, 23, 29, 30}) QVERIFY(m.isWeekend(d));
            if (m.first().dayOfWeek() == Qt::Sunday) QVERIFY(m.isWeekend(1) && !m.isWeekend(2));

            // new hours of the kind in a new group: "Обновить" shows them
            const int before = model->groupCount();
            Fatigue(G4, kind, E, m.first().addDays(3), 2, QStringLiteral("0.05"));
            TimeSheetRows();
            w->Button5->click();
            QCOMPARE(model->groupCount(), before + (kind == 7777 ? 0 : 1));  // in maintenance, "Ящики" had its 7783 row

            w->Button2->click();
            QCOMPARE(w->Button2->text(), QStringLiteral("Excel"));
            QCOMPARE(m_opened.size(), 1);
            CheckGroupWorkbook(m_opened.last(), kind, m);
        };
        w->OpenMode(kind, m);
        QCOMPARE(shown, 1);
        QVERIFY(msgs.shown().empty());
        QVERIFY(!w->SheetQuery->isOpen());
    }
};

QTEST_MAIN(TestGroupSheets)
#include "test_group_sheets.moc"
