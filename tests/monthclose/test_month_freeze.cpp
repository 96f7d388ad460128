// A closed month's outputs never move: every sheet export, the printed sheet, the period reports of the
// month, the product list, the check and the drill-down read the same after any edit of the reference
// data (names of workers, products, kinds and groups, a product's group and boxes, an operation's kind
// and product kind, norms) as at the close; the sheet windows show what the exports write. Opening the
// month lets them follow the edits again; closing it again keeps the new state.
#include "../support/Modals.h"
#include "../support/TestDb.h"
#include "../support/Workbook.h"
#include "windows/app/Unit6.h"
#include "windows/timesheets/Unit27.h"
#include "windows/timesheets/Unit30.h"
#include "core/excel/ExcelBridge.h"
#include "core/monthclose/Explain.h"
#include "core/monthclose/MonthLock.h"
#include "core/monthclose/PreCloseCheck.h"
#include "core/reports/PeriodReports.h"
#include "core/reports/TimesheetReport.h"
#include "core/timesheets/GroupSheets.h"
#include "core/timesheets/MonthSheet.h"
#include "core/timesheets/Rebuild.h"

#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <map>
#include <memory>

using testsupport::Modals;
using testsupport::TestDb;
using testsupport::Workbook;

namespace {
using Outputs = std::map<QString, QString>;

// The names of the outputs that differ between two runs.
QStringList Differing(const Outputs& a, const Outputs& b) {
    QStringList out;
    for (const auto& [name, text] : a)
        if (!b.count(name) || b.at(name) != text) out << name;
    return out;
}
// Empty when both runs are equal; else the outputs that differ and the first line that differs.
QString Moved(const Outputs& before, const Outputs& after) {
    const QStringList names = Differing(before, after);
    if (names.isEmpty()) return QString();
    const QStringList a = before.at(names.front()).split(QLatin1Char('\n')), b = after.at(names.front()).split(QLatin1Char('\n'));
    int i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return QStringLiteral("%1; in %2 at line %3:\n  before: %4\n  after:  %5")
        .arg(names.join(QStringLiteral(", ")), names.front())
        .arg(i + 1)
        .arg(a.value(i, QStringLiteral("<end>")), b.value(i, QStringLiteral("<end>")));
}
}  // namespace

class TestMonthFreeze : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    std::unique_ptr<TDataModule6> m_dm;
    QTemporaryDir m_tmp;
    excel::OpenFileHook m_prevHook;
    timesheets::SheetMonth m_month;
    QList<qint64> m_workers;  // workers with entries or hour records in the month, whose drill-down is compared

    db::Connection& Conn() { return m_dm->ADO_DB; }
    QString Q(const QString& sql) const { return m_db->scalar(sql); }

    QString Book(const std::function<void(excel::ExcelRef&)>& write) {
        excel::ExcelRef xl;
        write(xl);
        const Workbook wb(xl.filePath());
        if (!wb.ok()) return QStringLiteral("unreadable: ") + wb.error();
        return wb.dump();
    }

    // Every output of the month, each as comparable text.
    Outputs All() {
        db::Connection& conn = Conn();
        const timesheets::SheetMonth m = m_month;
        Outputs o;
        o["by shifts"] = Book([&](excel::ExcelRef& xl) { timesheets::ExportShiftSheet(conn, m, xl, {}); });
        for (const int mode : {timesheets::kPieceworkMode, timesheets::kMaintenanceMode, timesheets::kAverageMode,
                               timesheets::kGeneralMode})
            o[QStringLiteral("sheet %1").arg(mode)] =
                Book([&](excel::ExcelRef& xl) { timesheets::ExportMonthSheet(conn, mode, m, xl, {}); });
        o["salary"] = Book([&](excel::ExcelRef& xl) { timesheets::ExportSalarySheet(conn, m, xl); });
        for (const int kind : {timesheets::kGroupsMaintenance, timesheets::kGroupsAverage})
            o[QStringLiteral("groups %1").arg(kind)] = Book([&](excel::ExcelRef& xl) { timesheets::ExportGroupSheet(conn, kind, m, xl); });
        o["printed sheet"] = reports::Dump(reports::PrepareTimesheet(conn, m));
        for (const auto which : {reports::PeriodReport::Workers, reports::PeriodReport::WorkersDetail, reports::PeriodReport::Products,
                                 reports::PeriodReport::ProductsDetail})
            for (const auto kind : {reports::ProductKind::All, reports::ProductKind::Finished, reports::ProductKind::Blanks})
                o[QStringLiteral("report %1 %2").arg(int(which)).arg(int(kind))] =
                    reports::Dump(reports::PreparePeriodReport(conn, which, m.first(), m.next(), kind));
        o["product list"] = Book([&](excel::ExcelRef& xl) {
            reports::ExportProductList(conn, m.first(), m.next(), reports::ProductKind::All, xl, {});
        });
        QString text;
        {
            QTextStream out(&text);
            monthclose::RunCheck(conn, m, out);
        }
        o["check"] = text;
        for (const qint64 w : m_workers) {
            QString explained;
            QTextStream out(&explained);
            monthclose::RunExplain(conn, w, m, QString(), out);
            out.flush();
            o[QStringLiteral("explain %1").arg(w)] = explained;
        }
        return o;
    }

    // Every kind of reference data the outputs read, edited as another client would.
    void EditEverything(const QString& mark) {
        const QString ym = QStringLiteral("data >= '%1' and data < '%2'").arg(m_month.first().toString(Qt::ISODate),
                                                                             m_month.next().toString(Qt::ISODate));
        m_db->exec(QStringLiteral(
            "update accounts_dep.person set fio = fio || ' %1';"
            "update cmn_contractor.person set s_caption = s_caption || '*';"
            "update cmn_classifier.item set s_caption = s_caption || ' %1' where id_level = 2;"
            "update cmn_gds_and_srv.gds_and_srv set s_caption = s_caption || ' %1', massa = coalesce(massa, 0) + 1.5;"
            "update accounts_dep.vid_oper set vid = vid || ' %1';"
            "update accounts_dep.norm set price = price + 0.25, norma = norma + 3;"
            // the product of most entries moves to another group
            "update cmn_gds_and_srv.gds_and_srv g set id_class_item = (select i.id from cmn_classifier.item i "
            "  where i.id_level = 2 and i.id is distinct from g.id_class_item order by i.id limit 1)"
            "  where g.id = (select i_id from accounts_dep.smena where %2 group by i_id order by count(*) desc, i_id limit 1);"
            // the operation of most entries gets a new kind and the other product kind
            "insert into accounts_dep.vid_oper(vid) values ('Новый вид %1');"
            "update accounts_dep.oper set vid = (select max(id) from accounts_dep.vid_oper), naimen = 1 - naimen"
            "  where id = (select o_id from accounts_dep.smena where %2 group by o_id order by count(*) desc, o_id limit 1);")
                       .arg(mark, ym));
    }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        QVERIFY(m_tmp.isValid());
        excel::SetExportDir(m_tmp.path());
        m_prevHook = excel::SetOpenFileHook([](const QString&) { return true; });
        m_db = std::make_unique<TestDb>(TestDb::Kind::Demo);
        m_dm = std::make_unique<TDataModule6>();
        QVERIFY(app::ConnectDataModule(*m_dm, m_db->args()));
        // the demo month with the most entries, its time-sheet rows built
        const QStringList ym = Q(QStringLiteral("select to_char(data, 'YYYY MM') from accounts_dep.smena group by 1 "
                                                "order by count(*) desc limit 1")).split(QLatin1Char(' '));
        QCOMPARE(ym.size(), 2);
        m_month = {ym[1].toInt(), ym[0].toInt()};
        const QString first = m_month.first().toString(Qt::ISODate), next = m_month.next().toString(Qt::ISODate);
        // a finding for the check, which names the worker, the product and the operation: more defects
        // than pieces (no hours, so that the time sheet keeps its figures)
        m_db->exec(QStringLiteral("insert into accounts_dep.smena(data, smena, w_id, i_id, o_id, cena, kol_vo, brak, time, ok) "
                                  "select data, smena, w_id, i_id, o_id, cena, 1, 2, 0, 'ok' from accounts_dep.smena "
                                  "where data >= '%1' and data < '%2' order by id limit 1").arg(first, next));
        timesheets::RebuildShiftRows(Conn(), m_month);
        timesheets::RebuildHourRows(Conn(), m_month);
        for (const QString& w : Q(QStringLiteral("select string_agg(w::text, ',' order by w) from (select w_id as w from "
                                                 "accounts_dep.smena where data >= '%1' and data < '%2' union select id_p "
                                                 "from accounts_dep.fatigue where d_date >= '%1' and d_date < '%2') x")
                                      .arg(first, next))
                                    .split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (m_workers.size() < 8) m_workers << w.toLongLong();
        QCOMPARE(m_workers.size(), 8);
    }
    void cleanupTestCase() {
        m_dm.reset();
        m_db.reset();
        excel::SetOpenFileHook(m_prevHook);
        excel::SetExportDir(QString());
        QLocale::setDefault(QLocale::c());
    }

    void closedMonthNeverMoves() {
        const Outputs open = All();
        QVERIFY(open.at("salary").contains(QStringLiteral("ИТОГО")));
        monthclose::CloseMonth(Conn(), m_month);
        const int ym = m_month.year * 100 + m_month.month;
        QCOMPARE(Q(QStringLiteral("select count(distinct tbl) from accounts_dep.frozen_row where ym = %1").arg(ym)), QStringLiteral("8"));
        // the planner knows the copy's rows at once (otherwise it takes each relation for one row and a
        // closed month's sheets run for minutes on factory data)
        QCOMPARE(Q(QStringLiteral("select count(*) from pg_stats where schemaname = 'accounts_dep' and tablename = 'frozen_row' "
                                  "and attname = 'ym' and %1 = any(most_common_vals::text::integer[])").arg(ym)),
                 QStringLiteral("1"));
        const QString closing = Moved(open, All());
        QVERIFY2(closing.isEmpty(), qPrintable(QStringLiteral("closing moved ") + closing));

        EditEverything(QStringLiteral("(правка)"));
        const QString moved = Moved(open, All());
        QVERIFY2(moved.isEmpty(), qPrintable(QStringLiteral("the edits moved ") + moved));

        // open: the outputs follow the edits (the comparison above is not vacuous)
        monthclose::ReopenMonth(Conn(), m_month);
        QCOMPARE(Q(QStringLiteral("select count(*) from accounts_dep.frozen_row where ym = %1").arg(ym)), QStringLiteral("0"));
        const Outputs edited = All();
        const QStringList followed = Differing(open, edited);
        for (const auto& [name, text] : open)
            QVERIFY2(followed.contains(name), qPrintable(name + QStringLiteral(" did not follow the edits")));
        QVERIFY(edited.at("salary").contains(QStringLiteral("(правка)")));

        // closed again: the copy of now, kept through further edits
        monthclose::CloseMonth(Conn(), m_month);
        EditEverything(QStringLiteral("(ещё)"));
        const QString movedAgain = Moved(edited, All());
        QVERIFY2(movedAgain.isEmpty(), qPrintable(QStringLiteral("after closing again the edits moved ") + movedAgain));
    }

    // A report of a period within the closed month reads its copy; a period reaching into the next month
    // reads the reference rows of today (its rows sum both months under one name each and round once, which
    // no copy of one month can give). Runs after the test above: the month is closed and edited.
    void periodsBeyondTheMonthReadLive_data() {
        QTest::addColumn<int>("lastDay");  // counted from the month's first day: the period's end
        QTest::addColumn<bool>("frozen");
        QTest::newRow("the whole month") << 0 << true;
        QTest::newRow("its first half") << -15 << true;
        QTest::newRow("a day into the next month") << 1 << false;
    }
    void periodsBeyondTheMonthReadLive() {
        QFETCH(int, lastDay);
        QFETCH(bool, frozen);
        QVERIFY(monthclose::IsMonthClosed(Conn(), m_month));
        const QDate next = m_month.next().addDays(lastDay);
        const QString report = reports::Dump(
            reports::PreparePeriodReport(Conn(), reports::PeriodReport::Workers, m_month.first(), next, reports::ProductKind::All));
        QVERIFY(report.contains(QStringLiteral("(правка)")));  // both copies were taken after the first edits
        QCOMPARE(!report.contains(QStringLiteral("(ещё)")), frozen);
    }

    // The sheet windows of a closed month show its frozen rows: what their Excel button writes from the
    // grid's rows equals the frozen export. Runs after the test above: the month is closed and edited.
    void windowsShowTheFrozenRows() {
        QVERIFY(monthclose::IsMonthClosed(Conn(), m_month));
        const QString salary = Book([&](excel::ExcelRef& xl) { timesheets::ExportSalarySheet(Conn(), m_month, xl); });
        const QString general = Book([&](excel::ExcelRef& xl) {
            timesheets::ExportMonthSheet(Conn(), timesheets::kGeneralMode, m_month, xl, {});
        });
        QVERIFY(!salary.contains(QStringLiteral("(ещё)")) && !general.contains(QStringLiteral("(ещё)")));
        // what a window's Excel button writes from its grid: the only workbook in the folder then
        const auto written = [this](const std::function<void()>& open, const std::function<void()>& excel) {
            QString shown;
            Modals modals;
            modals.onShow = [&](QDialog*) {
                for (const QFileInfo& f : QDir(m_tmp.path()).entryInfoList({QStringLiteral("*.xlsx")}, QDir::Files))
                    QFile::remove(f.absoluteFilePath());
                excel();
                const QFileInfoList files = QDir(m_tmp.path()).entryInfoList({QStringLiteral("*.xlsx")}, QDir::Files);
                shown = files.size() == 1 ? Workbook(files.front().absoluteFilePath()).dump() : QStringLiteral("%1 workbooks").arg(files.size());
            };
            open();
            return shown;
        };
        TForm30 salaryWindow;
        QCOMPARE(written([&] { salaryWindow.OpenFor(m_month); }, [&] { salaryWindow.Button2Click(); }), salary);
        TForm27 sheetWindow;
        QCOMPARE(written([&] { sheetWindow.OpenMode(timesheets::kGeneralMode, m_month); }, [&] { sheetWindow.Button2Click(); }), general);
    }
};

QTEST_MAIN(TestMonthFreeze)
#include "test_month_freeze.moc"
