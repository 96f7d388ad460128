// The accruals for accounting: on the demo months they add up to the salary sheet per worker and in all;
// a hand-counted month shows the split of the sheet's rounded sums over the kinds and the regional
// coefficient; the CSV and the workbook as the accounting loaders and a spreadsheet read them.
#include "../support/Refusal.h"
#include "../support/SalarySheet.h"
#include "../support/TestDb.h"
#include "../support/Workbook.h"
#include "core/timesheets/Accruals.h"
#include "core/timesheets/GroupSheets.h"
#include "core/timesheets/SheetMonth.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/DbError.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <map>

using testsupport::TestDb;
using testsupport::Workbook;
using timesheets::Accruals;
using timesheets::SheetMonth;

namespace {

QString Lit(const QDate& d) { return QStringLiteral("date '%1'").arg(d.toString(Qt::ISODate)); }

QString Text(const QByteArray& csv) { return QString::fromUtf8(csv.mid(3)); }

}  // namespace

class TestAccruals : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;

private slots:
    // Every worker's rows add up to his sum on the salary sheet, the kinds without the coefficient to
    // the sheet's column without it, and the control total to the sheet's total; the demo's months
    // hold pay entries and hour records, so the kinds are really split.
    void demoMonthsEqualTheSalarySheet() {
        TestDb demo(TestDb::Kind::Demo);
        db::Connection conn;
        conn.open(demo.connectionString());
        const QDate today = QDate::currentDate();
        QSet<QString> kindsSeen;
        for (const SheetMonth m : {SheetMonth::Of(today.addDays(-30)), SheetMonth::Of(today)}) {
            const Accruals a = timesheets::ComputeAccruals(conn, m);
            const auto sheet = testsupport::SalarySheetPerWorker(conn, m);
            QVERIFY2(!sheet.empty(), qPrintable(m.title()));
            std::map<qint64, std::pair<db::Decimal, db::Decimal>> got;  // all, all but the coefficient
            db::Decimal total;
            for (const timesheets::AccrualRow& r : a.rows) {
                got[r.workerId].first += r.amount;
                if (r.kind != QLatin1String(timesheets::kAccrualRegional)) got[r.workerId].second += r.amount;
                kindsSeen << r.kind;
                QVERIFY(!r.personnelNumber.isEmpty());
            }
            db::Decimal sheetTotal;
            for (const auto& [worker, sums] : sheet) {
                QCOMPARE(got[worker].first.toString(), sums.first.toString());
                QCOMPARE(got[worker].second.toString(), sums.second.toString());
                sheetTotal += sums.first;
            }
            QCOMPARE(got.size(), sheet.size());
            QCOMPARE(a.amount.toString(), sheetTotal.toString());
        }
        for (const char* k : {timesheets::kAccrualPiecework, timesheets::kAccrualHelpers, timesheets::kAccrualPainting,
                              timesheets::kAccrualRegional})
            QVERIFY2(kindsSeen.contains(QLatin1String(k)), k);
    }

    // A worker whose day of piecework and a helper's share rounds on the sheet as one sum (1,005 + 1,005 =
    // 2,01, not 1,01 + 1,01), with maintenance hours; a second worker with painting pay and no ERP code.
    // The accountant's settings rename a code and leave the days out.
    void handCountedMonthAndItsFiles() {
        TestDb db;
        const SheetMonth m{3, 2026};
        db.exec(QStringLiteral(
            "insert into accounts_dep.person(fio) values ('Андреев А.А.'), ('Борисов; Б.Б.');"
            "insert into cmn_classifier.item(s_caption) values ('Двери');"));
        const QString w = db.scalar(QStringLiteral("select id from accounts_dep.person where fio='Андреев А.А.'"));
        const QString w2 = db.scalar(QStringLiteral("select id from accounts_dep.person where fio like 'Борисов%'"));
        const QString g = db.scalar(QStringLiteral("select id from cmn_classifier.item where s_caption='Двери'"));
        db.exec(QStringLiteral("insert into cmn_gds_and_srv.gds_and_srv(s_caption, id_class_item) values ('Д-1', %1)").arg(g));
        const QString p = db.scalar(QStringLiteral("select id from cmn_gds_and_srv.gds_and_srv where s_caption='Д-1'"));
        const QString d1 = Lit(QDate(2026, 3, 2)), d2 = Lit(QDate(2026, 3, 3));
        db.exec(QStringLiteral(
                    "update cmn_contractor.person set s_code = '9001' where id = %1;"
                    "delete from cmn_contractor.person where id = %2;"
                    "insert into accounts_dep.smena(data, smena, w_id, i_id, o_id, cena, kol_vo, brak, time) values "
                    "  (%3, 1, %1, %5, 1, 1.005, 1, 0, 8), (%3, 1, %1, %5, 7779, 1.005, 1, 0, 8),"
                    "  (%3, 1, %2, 7780, 7780, 100, 1, 0, 6),"
                    "  (date '2026-04-01', 1, %1, %5, 1, 1000, 1, 0, 8);"
                    "insert into accounts_dep.fatigue(id_nom, id_o, id_p, d_date, i_mnth, i_year, cnt, price) values "
                    "  (%6, 7777, %1, %4, 3, 2026, 8, 150.5);"
                    "update accounts_dep.accrual_kinds set code = 'P-1' where kind = 'painting';"
                    "update accounts_dep.accrual_columns set position = 0 where field = 'days';")
                    .arg(w, w2, d1, d2, p, g));
        // painting's pseudo-product belongs to the excluded group 2: the sheet counts it there
        db::Connection conn;
        conn.open(db.connectionString());
        const Accruals a = timesheets::ComputeAccruals(conn, m);

        // with the coefficient: piecework 1,00 (the kopeck the day's rounding saved), helpers 1,01,
        // maintenance 1204,00 = 1206,01; without it 0,83 + 0,84 + 1003,33, and the kopeck of 1005,01 to
        // the largest; the coefficient 1206,01 - 1005,01. Painting 100: 83,33 and 16,67.
        const QByteArray csv = timesheets::AccrualsCsv(a);
        QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
        const QString expected = QStringLiteral(
            "Табельный номер;ФИО;Код вида;Вид начисления;Часы;Сумма\r\n"
            "9001;Андреев А.А.;101;Сдельная оплата;8;0,83\r\n"
            "9001;Андреев А.А.;102;Доли подсобных рабочих;8;0,84\r\n"
            "9001;Андреев А.А.;105;Хозяйственные работы (повременно);8;1003,34\r\n"
            "9001;Андреев А.А.;110;Районный коэффициент;;201,00\r\n"
            "%1;\"Борисов; Б.Б.\";P-1;Оплата оператора покраски;6;83,33\r\n"
            "%1;\"Борисов; Б.Б.\";110;Районный коэффициент;;16,67\r\n"
            ";ИТОГО;;;30;1306,01\r\n").arg(w2);
        QCOMPARE(Text(csv), expected);
        QCOMPARE(a.amount.toString(u".", 2), QStringLiteral("1306.01"));

        // the files: written whole onto the target; the workbook's numbers are number cells
        const QString csvPath = m_tmp.filePath(QStringLiteral("acc.csv")), xlsxPath = m_tmp.filePath(QStringLiteral("acc.xlsx"));
        timesheets::WriteAccruals(a, csvPath);
        timesheets::WriteAccruals(a, xlsxPath);
        QFile f(csvPath);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), csv);
        const Workbook book(xlsxPath);
        QVERIFY2(book.ok(), qPrintable(book.error()));
        QCOMPARE(book.cell(QStringLiteral("A1")).value.toString(), QStringLiteral("Табельный номер"));
        QCOMPARE(book.cell(QStringLiteral("A2")).type, QStringLiteral("s"));  // a personnel number stays text
        QCOMPARE(book.cell(QStringLiteral("F4")).type, QStringLiteral("n"));
        QCOMPARE(book.cell(QStringLiteral("F4")).value.toDouble(), 1003.34);
        QCOMPARE(book.cell(QStringLiteral("F8")).value.toDouble(), 1306.01);
        QCOMPARE(book.cell(QStringLiteral("E8")).value.toDouble(), 30.0);
        QCOMPARE(QDir(m_tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 2);

        // a suffix the loaders do not take is refused, and the target stays as it was
        QVERIFY_THROWS_EXCEPTION(db::Refused, timesheets::WriteAccruals(a, m_tmp.filePath(QStringLiteral("acc.txt"))));
        QVERIFY(!QFile::exists(m_tmp.filePath(QStringLiteral("acc.txt"))));

        // a spreadsheet program reads both with numbers as numbers (where one is installed)
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (!soffice.isEmpty()) {
            for (const QString& in : {csvPath, xlsxPath}) {
                QTemporaryDir out;
                QProcess lo;
                // the CSV is read as the Russian users' spreadsheet reads it: ';', UTF-8, decimal comma
                QStringList args{QStringLiteral("--headless"), QStringLiteral("-env:UserInstallation=file://") + out.path() + QStringLiteral("/profile"),
                                 QStringLiteral("--convert-to"), QStringLiteral("xlsx"), QStringLiteral("--outdir"), out.path()};
                if (in.endsWith(QLatin1String(".csv"))) args << QStringLiteral("--infilter=CSV:59,34,76,1,,1049");
                args << in;
                lo.start(soffice, args);
                QVERIFY(lo.waitForFinished(120000));
                const Workbook back(out.filePath(QFileInfo(in).completeBaseName() + QStringLiteral(".xlsx")));
                QVERIFY2(back.ok(), qPrintable(in + QLatin1Char(' ') + back.error() + QString::fromUtf8(lo.readAllStandardError())));
                QCOMPARE(back.cell(QStringLiteral("F4")).type, QStringLiteral("n"));
                QCOMPARE(back.cell(QStringLiteral("F4")).value.toDouble(), 1003.34);
                QCOMPARE(back.cell(QStringLiteral("F8")).value.toDouble(), 1306.01);
                QCOMPARE(back.cell(QStringLiteral("B6")).value.toString(), QStringLiteral("Борисов; Б.Б."));
            }
        }
    }

    // A name typed as a formula reaches the CSV as text a spreadsheet does not run.
    void csvRunsNoFormula() {
        Accruals a;
        a.columns = {{QStringLiteral("tab_no"), QStringLiteral("Таб")}, {QStringLiteral("fio"), QStringLiteral("ФИО")},
                     {QStringLiteral("amount"), QStringLiteral("Сумма")}};
        timesheets::AccrualRow r;
        r.personnelNumber = QStringLiteral("-7");
        r.name = QStringLiteral("=HYPERLINK(\"http://x\";\"a\")");
        r.amount = db::Decimal(-5, 0);
        a.rows.push_back(r);
        QCOMPARE(Text(timesheets::AccrualsCsv(a)).section(QStringLiteral("\r\n"), 1, 1),
                 QStringLiteral("'-7;\"'=HYPERLINK(\"\"http://x\"\";\"\"a\"\")\";-5,00"));
    }

    // The accountant's settings: written as typed and used by the next file; a bad set is refused whole,
    // a removed row included (the rows updated before it are rolled back).
    void settingsSavedWholeOrNotAtAll_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty code") << "kind:piecework:code:" << "не заполнено поле «Код»";
        QTest::newRow("code of two kinds") << "kind:helpers:code:106" << "Код 106 указан у двух видов";
        QTest::newRow("two kinds at one place") << "kind:helpers:position:1" << "один порядковый номер 1";
        QTest::newRow("two columns at one place") << "column:fio:position:1" << "один порядковый номер 1";
        QTest::newRow("no amount") << "column:amount:position:0" << "Без столбца суммы";
        QTest::newRow("too long title") << QStringLiteral("column:fio:title:") + QString(255, QLatin1Char('x')) << "длиннее 254";
        QTest::newRow("row removed meanwhile") << "removed:days" << "уже нет в базе";
    }
    void settingsSavedWholeOrNotAtAll() {
        QFETCH(QString, change);
        QFETCH(QString, message);
        TestDb db;
        db::Connection conn;
        conn.open(db.connectionString());
        timesheets::AccrualSettings s = timesheets::ReadAccrualSettings(conn);
        QCOMPARE(int(s.kinds.size()), 7);
        QCOMPARE(int(s.columns.size()), 7);
        // a sound change first, so that a refusal must roll it back
        s.kinds[0].code = QStringLiteral("П-01");
        const QStringList c = change.split(QLatin1Char(':'));
        if (c[0] == QLatin1String("removed")) {
            db.exec(QStringLiteral("delete from accounts_dep.accrual_columns where field = '%1'").arg(c[1]));
        } else if (c[0] == QLatin1String("kind")) {
            for (auto& k : s.kinds)
                if (k.kind == c[1]) {
                    if (c[2] == QLatin1String("code")) k.code = c[3];
                    else k.position = c[3].toInt();
                }
        } else {
            for (auto& col : s.columns)
                if (col.field == c[1]) {
                    if (c[2] == QLatin1String("title")) col.title = c[3];
                    else col.position = c[3].toInt();
                }
        }
        const QString refusal = testsupport::RefusalOf([&] { timesheets::SaveAccrualSettings(conn, s); });
        QVERIFY2(refusal.contains(message), qPrintable(refusal));
        QCOMPARE(db.scalar(QStringLiteral("select code from accounts_dep.accrual_kinds where kind = 'piecework'")), QStringLiteral("101"));
    }
    void settingsUsedByTheFile() {
        TestDb db;
        db::Connection conn;
        conn.open(db.connectionString());
        timesheets::AccrualSettings s = timesheets::ReadAccrualSettings(conn);
        for (auto& k : s.kinds)
            if (k.kind == QLatin1String("piecework")) k.code = QStringLiteral(" П-01 "), k.position = 9;
        for (auto& col : s.columns) {
            if (col.field == QLatin1String("fio")) col.position = 0;
            if (col.field == QLatin1String("amount")) col.title = QStringLiteral("Начислено"), col.position = 2;
            if (col.field == QLatin1String("code")) col.position = 7;
        }
        timesheets::SaveAccrualSettings(conn, s);
        const timesheets::AccrualSettings back = timesheets::ReadAccrualSettings(conn);
        QCOMPARE(back.kinds.back().code, QStringLiteral("П-01"));
        QCOMPARE(back.columns.back().field, QStringLiteral("fio"));  // left out, listed last
        const Accruals a = timesheets::ComputeAccruals(conn, SheetMonth{3, 2026});
        QStringList titles;
        for (const auto& col : a.columns) titles << col.title;
        QCOMPARE(titles.join(QLatin1Char(';')), QStringLiteral("Табельный номер;Начислено;Вид начисления;Дни;Часы;Код вида"));
    }
};

QTEST_GUILESS_MAIN(TestAccruals)
#include "test_accruals.moc"
