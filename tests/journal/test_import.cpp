// Shift entries imported from a file: reading the CSV, the refusals, all or nothing, the pricing and
// the time-sheet days.
#include "../support/Fixture.h"
#include "core/monthclose/History.h"
#include "../support/LockWait.h"
#include "../support/Program.h"
#include "../support/TestDb.h"
#include "../support/Workbook.h"
#include "core/import/Import.h"
#include "core/journal/Calendar.h"
#include "core/journal/ShiftEntry.h"
#include "core/monthclose/MonthLock.h"
#include "core/refbooks/Prices.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Transaction.h"

#include <QTemporaryDir>
#include <QtTest>
#include <xlsxwriter.h>
#include <memory>

using entryimport::ImportEntries;
using entryimport::ReadCsv;
using entryimport::Refusal;
using testsupport::Fixture;
using testsupport::TestDb;

namespace {
// A text of the test written as a literal or built.
struct Text {
    QString s;
    // Implicit on purpose, so Row accepts a UTF-8 literal such as a Cyrillic name as well as a
    // QString built at run time, for example from an id.
    Text(const char* c) : s(QString::fromUtf8(c)) {}
    Text(const QString& q) : s(q) {}
};
// Splits a UTF-8 literal on '|' into expected cells; an empty piece stays an empty cell, so
// "12.5||8" in the xlsx check expects a blank Брак column between the two numbers.
QStringList List(const char* cells) { return QString::fromUtf8(cells).split(QLatin1Char('|')); }
const QByteArray kHeader = "Дата;Смена;Работник;Операция;Количество;Брак;Часы\n";
}

// All slots share one TestDb and Fixture built once in initTestCase; init() clears entries,
// time-sheet rows, month locks, import history and any leftover fault trigger before every slot,
// so each slot starts from "0/0/0" as Nothing() reports.
class TestImport : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    // Ids of the fixture's workers, product, operation, kind and group that the rows and the
    // checking queries refer to; assigned in initTestCase.
    Fixture m_fx;
    // The connection handed to ImportEntries and the journal and history calls; setup and checks
    // go through m_db instead.
    db::Connection m_conn;

    // Returns one query value as text; several checks glue columns with || so a single comparison
    // covers them all.
    QString Q(const QString& sql) const { return m_db->scalar(sql); }
    // Prefixes kHeader, parses with ReadCsv and imports under the name "смены.csv", which goodFile
    // later expects in the history's 'file' field; without the flag the run is real.
    entryimport::ImportResult Run(const QByteArray& body, bool dryRun = false) {
        return ImportEntries(m_conn, ReadCsv(kHeader + body), QStringLiteral("смены.csv"), dryRun);
    }
    // Builds one line: date;shift;worker;operation;rest, where rest is Количество;Брак;Часы, by
    // default 10 pieces, 0 defects, 8 hours. Row("07.04.2026", 1, "Иванов И.И.", "5") gives
    // "07.04.2026;1;Иванов И.И.;5;10;0;8\n". An operation text containing ';' must come already
    // quoted.
    static QByteArray Row(const char* date, int smena, const Text& worker, const Text& oper, const char* rest = "10;0;8") {
        return QStringLiteral("%1;%2;%3;%4;%5\n").arg(QString::fromUtf8(date)).arg(smena).arg(worker.s, oper.s, QString::fromUtf8(rest)).toUtf8();
    }
    // Counts of shift entries, time-sheet rows and import history records as "a/b/c"; equal values
    // before and after a run show the run wrote nothing.
    QString Nothing() const {
        return Q(QStringLiteral("select (select count(*) from accounts_dep.smena) || '/' || (select count(*) from accounts_dep.h_tabel)"
                                " || '/' || (select count(*) from accounts_dep.change_log where table_name = 'entry_import')"));
    }

private slots:
    void initTestCase() {
        m_db = std::make_unique<TestDb>();
        // Must precede the inserts below, which use m_fx.group and m_fx.kind.
        m_fx = Fixture::Create(*m_db);
        // two people of one name
        m_db->exec(QStringLiteral("insert into accounts_dep.person(fio, s_staffpos_hl) values ('Кузнецов К.К.', ''), ('Кузнецов К.К.', '');"
                                  "insert into accounts_dep.vid_oper(vid) values ('Сборка');"));
        // a second product whose name differs only in letter case: its blanks read like the first one's
        m_db->exec(QStringLiteral("insert into cmn_gds_and_srv.gds_and_srv(s_caption, massa, id_class_item) values ('рк-500', 2, %1);"
                                  "insert into accounts_dep.oper(vid, naimen, i_id, cena_new) select %2, 1, id, 0 from accounts_dep.izdel "
                                  "where marka in ('РК-500', 'рк-500');"
                                  "insert into accounts_dep.norm(o_id, norma, price, prize) select id, 0, 2, 0 from accounts_dep.oper "
                                  "where naimen = 1;")
                       .arg(m_fx.group).arg(m_fx.kind));
        // a reserved hour kind with a price: still not an entry a file may bring
        m_db->exec(QStringLiteral("update accounts_dep.norm set price = 150 where o_id = 7777;"));
        // Opened once after all setup and kept across slots.
        m_conn.open(m_db->connectionString());
    }
    void cleanupTestCase() {
        // The connection is closed before the TestDb it points at is released.
        m_conn.close();
        m_db.reset();
    }
    void init() {
        // The fault trigger is dropped here too, so one left behind by injectedFault cannot break
        // later slots.
        m_db->exec(QStringLiteral("delete from accounts_dep.smena; delete from accounts_dep.h_tabel; delete from accounts_dep.month_lock;"
                                  "delete from accounts_dep.change_log where table_name = 'entry_import';"
                                  "drop trigger if exists import_fault on accounts_dep.h_tabel;"));
    }

    void csv_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<QString>("rows");  // line:cell|cell, rows joined by " / "
        // The BOM must not end up in the first header name and '\r' must not end up in the last
        // cell.
        QTest::newRow("bom, crlf") << QByteArray("\xEF\xBB\xBF" "А;Б\r\n1;2\r\n") << List("А|Б") << "2:1|2";
        QTest::newRow("blank lines keep the numbering") << QByteArray("А;Б\n\n;\n3;4") << List("А|Б") << "4:3|4";
        QTest::newRow("quoted ; and line break and quotes")
            << QByteArray("А;Б\n\"x; \"\"y\"\"\";\"два\nряда\"\n5;6\n") << List("А|Б") << "2:x; \"y\"|два\nряда / 4:5|6";
        // Rows are not padded to the header's width: one cell stays one cell.
        QTest::newRow("short row") << QByteArray("А;Б;В\n1\n") << List("А|Б|В") << "2:1";
    }
    void csv() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, header);
        QFETCH(QString, rows);
        const entryimport::Table t = ReadCsv(bytes);
        QCOMPARE(t.header, header);
        QStringList got;
        // Rebuilds every parsed row in the same "line:cells" form as the expected string.
        for (const auto& r : t.rows) got << QString::number(r.line) + QLatin1Char(':') + r.cells.join(QLatin1Char('|'));
        QCOMPARE(got.join(QStringLiteral(" / ")), rows);
    }
    void csvRefused_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        // Bytes that are not valid UTF-8 are refused with a message naming UTF-8.
        QTest::newRow("not utf-8") << QByteArray("\xC4\xE0\xF2\xE0\n") << "UTF-8";
        // A quote opened and never closed before the end of input.
        QTest::newRow("open quote") << QByteArray("А\n\"abc\n") << "кавычка";
        // Only blank lines: there is no header, so the input is refused as empty.
        QTest::newRow("empty") << QByteArray("\n\n") << "пуст";
    }
    void csvRefused() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        try {
            ReadCsv(bytes);
            // Reached only if ReadCsv accepted the input; the check wants a db::Refused.
            QFAIL("read");
        } catch (const db::Refused& r) {
            // Only a fragment of the wording is required, so the message may add details.
            QVERIFY2(r.text().contains(reason), qPrintable(r.text()));
        }
    }

    // A workbook's first sheet: shared and inline strings, numbers, a date cell, a blank row between.
    void xlsx() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("смены.xlsx"));
        // libxlsxwriter writes a real workbook; the Cyrillic path is passed as UTF-8.
        lxw_workbook* wb = workbook_new(path.toUtf8().constData());
        lxw_worksheet* ws = workbook_add_worksheet(wb, "Записи");
        lxw_format* dayFormat = workbook_add_format(wb);
        format_set_num_format(dayFormat, "dd.mm.yyyy");
        const char* names[] = {"Дата", "Смена", "Работник", "Операция", "Количество", "Брак", "Часы"};
        for (int c = 0; c < 7; ++c) worksheet_write_string(ws, 0, c, names[c], nullptr);
        worksheet_write_number(ws, 2, 0, double(QDate(1899, 12, 30).daysTo(QDate(2026, 4, 7))), dayFormat);
        worksheet_write_number(ws, 2, 1, 3, nullptr);
        worksheet_write_string(ws, 2, 2, "Иванов И.И.", nullptr);
        worksheet_write_string(ws, 2, 3, "РК-500; Сварка; Готовая продукция", nullptr);
        worksheet_write_number(ws, 2, 4, 12.5, nullptr);
        // Column 5 (Брак) is never written, so the reader must yield an empty cell between
        // quantity and hours.
        worksheet_write_number(ws, 2, 6, 8, nullptr);
        // The file exists only after workbook_close succeeds.
        QCOMPARE(int(workbook_close(wb)), int(LXW_NO_ERROR));
        const entryimport::Table t = entryimport::ReadTableFile(path);
        QCOMPARE(t.header, List("Дата|Смена|Работник|Операция|Количество|Брак|Часы"));
        QCOMPARE(t.rows.size(), 1);
        QCOMPARE(t.rows[0].line, 3);
        QCOMPARE(t.rows[0].cells, List("07.04.2026|3|Иванов И.И.|РК-500; Сварка; Готовая продукция|12.5||8"));
        // A dry run proves the read cells also pass validation: the blank Брак is accepted and the
        // quantity stays "12.5".
        const auto r = ImportEntries(m_conn, t, QStringLiteral("смены.xlsx"), true);
        QVERIFY(r.refusals.isEmpty());
        QCOMPARE(r.entries.size(), 1);
        QCOMPARE(r.entries[0].kolVo, QStringLiteral("12.5"));
        // anything else is refused in words, not read as garbage
        QFile other(dir.filePath(QStringLiteral("не книга.xlsx")));
        QVERIFY(other.open(QIODevice::WriteOnly));
        // A plain text file with an .xlsx name: ReadTableFile must refuse it as not a zip archive.
        other.write("Дата;Смена\n");
        other.close();
        try {
            entryimport::ReadTableFile(other.fileName());
            QFAIL("read");
        } catch (const db::Refused& e) {
            QVERIFY2(e.text().contains(QStringLiteral("не zip-архив")), qPrintable(e.text()));
        }
    }

    // Each bad row alone in a file: refused with its line and reason, and nothing written even on a real run.
    void refusals_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("reason");
        // The operation text contains ';', so it is quoted to stay one cell.
        const QString iv = QStringLiteral("Иванов И.И."), op = QStringLiteral("\"РК-500; Сварка; Готовая продукция\"");
        QTest::newRow("unknown worker") << Row("07.04.2026", 1, "Никто Н.Н.", op) << "неизвестный работник «Никто Н.Н.»";
        // Lower case and a doubled space still match both persons named "Кузнецов К.К." from
        // initTestCase, so the name is ambiguous.
        QTest::newRow("ambiguous name") << Row("07.04.2026", 1, "кузнецов  к.к.", op) << "неоднозначно указан работник";
        // A number in the operation cell is read as an operation id.
        QTest::newRow("unknown operation id") << Row("07.04.2026", 1, iv, "987654") << "неизвестная операция «987654»";
        QTest::newRow("unknown operation text") << Row("07.04.2026", 1, iv, "РК-500; Сварка") << "неизвестная операция";
        // Ambiguous because of the second product inserted in initTestCase.
        QTest::newRow("ambiguous operation") << Row("07.04.2026", 1, iv, "\"РК-500; Сварка; Заготовки\"") << "неоднозначно указана операция";
        // Refused although initTestCase gave operation 7777 a price.
        QTest::newRow("reserved operation") << Row("07.04.2026", 1, iv, "7777") << "служебная операция 7777";
        QTest::newRow("bad date") << Row("2026-04-07", 1, iv, op) << "не в виде ДД.ММ.ГГГГ";
        // The right shape but no such day; same message as a wrong shape.
        QTest::newRow("no such day") << Row("31.04.2026", 1, iv, op) << "не в виде ДД.ММ.ГГГГ";
        QTest::newRow("shift 5") << Row("07.04.2026", 5, iv, op) << "смена «5» не от 1 до 4";
        QTest::newRow("quantity text") << Row("07.04.2026", 1, iv, op, "много;0;8") << "количество «много» не число";
        QTest::newRow("negative quantity") << Row("07.04.2026", 1, iv, op, "-1;0;8") << "количество «-1» не число от 0";
        QTest::newRow("defects above pieces") << Row("07.04.2026", 1, iv, op, "5;6;8") << "брак больше количества";
        // A comma decimal is fine for quantity (see goodFile) but defects must be whole.
        QTest::newRow("fractional defects") << Row("07.04.2026", 1, iv, op, "5;1,5;8") << "брак «1,5» не целое";
        QTest::newRow("hours over 24") << Row("07.04.2026", 1, iv, op, "5;0;25") << "часов больше 24";
        QTest::newRow("fractional hours") << Row("07.04.2026", 1, iv, op, "5;0;7.5") << "часы «7.5» не целое";
        // refusals() locks March 2026 before running.
        QTest::newRow("closed month") << Row("07.03.2026", 1, iv, op) << "месяц 03.2026 закрыт";
        // Collides with the entry refusals() adds for Иванов on 06.04.2026.
        QTest::newRow("existing entry") << Row("06.04.2026", 1, iv, op) << "уже заведена в журнале";
        QTest::newRow("another row") << Row("07.04.2026", 2, iv, op) + Row("07.04.2026", 2, iv, QString::number(m_fx.oper))
                                     << "повторяет строку 2";
        // All faults of one row are joined with "; " into a single refusal: shift, then worker,
        // then defects.
        QTest::newRow("two faults at once") << Row("07.04.2026", 7, "Никто", op, "5;9;8") << "смена «7» не от 1 до 4; неизвестный работник «Никто»; брак больше количества";
    }
    void refusals() {
        QFETCH(QByteArray, body);
        QFETCH(QString, reason);
        // Each case runs with the March lock and the 06.04 entry in place; init() removes both
        // before the next case.
        m_db->exec(QStringLiteral("insert into accounts_dep.month_lock(i_year, i_mnth) values (2026, 3);"));
        m_fx.addEntry(*m_db, m_fx.ivanov, QDate(2026, 4, 6), 1, 3, 0, 1.255, 8);
        const QString before = Nothing();
        // Dry and real runs must give the same single refusal, and neither may write.
        for (const bool dryRun : {true, false}) {
            const auto r = Run(body, dryRun);
            QCOMPARE(r.refusals.size(), 1);
            QCOMPARE(r.refusals.front().line, body.count('\n') + 1);
            QVERIFY2(r.refusals.front().reason.contains(reason), qPrintable(r.refusals.front().reason));
            QVERIFY(!r.written);
        }
        QCOMPARE(Nothing(), before);
    }

    void missingColumn() {
        try {
            // The header lacks Часы: the whole file is refused by exception naming the column,
            // even on a dry run, instead of per-row refusals.
            ImportEntries(m_conn, ReadCsv("Дата;Смена;Работник;Операция;Количество;Брак\n"), QStringLiteral("x.csv"), true);
            QFAIL("checked");
        } catch (const db::Refused& r) {
            QVERIFY(r.text().contains(QStringLiteral("«Часы»")));
        }
    }

    // Two good rows and one bad: the real run writes none of them and lists the bad one.
    void halfGoodHalfBad() {
        const QString op = QString::number(m_fx.oper);
        const auto r = Run(Row("07.04.2026", 1, "Иванов И.И.", op) + Row("07.04.2026", 1, "Петров П.П.", op, "5;0;99") +
                           Row("08.04.2026", 1, "Петров П.П.", op));
        // Only the bad row is listed; the good rows get no refusal yet are not written.
        QCOMPARE(r.refusals, (QList<Refusal>{{3, QStringLiteral("часов больше 24")}}));
        QCOMPARE(Nothing(), QStringLiteral("0/0/0"));
    }

    // A good file: priced by the editor's function with the calendar's day off and the shift factors,
    // stored rounded as the editor stores, the days in the shift rows, the import in the history.
    void goodFile() {
        // Set through m_conn, so the import sees 08.04.2026 as a day off.
        journal::SetDayKind(m_conn, QDate(2026, 4, 8), journal::DayKind::Holiday);  // a Wednesday
        // Padded, lower case and with a double space, the text must still resolve to m_fx.oper, as
        // the checks below require.
        const QString op = QStringLiteral("\" рк-500;  сварка; готовая продукция \"");
        // Workers by id here, by name next, and by Fixture::kErpPersonCode in the third row, which
        // is stored under Fixture::kErpPersonId.
        const QByteArray body = Row("07.04.2026", 1, QString::number(m_fx.ivanov), op, "10;2;8")      // by id, a working day
                                + Row("08.04.2026", 3, "Петров П.П.", QString::number(m_fx.oper), "4,5;0;6")  // holiday, shift 3
                                + Row("11.04.2026", 4, QString::number(Fixture::kErpPersonCode), op, "3;0;4");  // Saturday, overtime
        // A dry run first: no refusals and nothing written.
        const auto dry = Run(body, true);
        QVERIFY(dry.refusals.isEmpty());
        QCOMPARE(Nothing(), QStringLiteral("0/0/0"));
        const auto r = Run(body);
        QVERIFY(r.refusals.isEmpty());
        QVERIFY(r.written);
        const db::Decimal base = *db::Decimal::Parse(u"1.255");
        struct Expect { qint64 w; const char* date; int smena; bool dayOff; const char* kol; int hours; };
        const Expect expected[] = {{m_fx.ivanov, "2026-04-07", 1, false, "10", 8},
                                   {m_fx.petrov, "2026-04-08", 3, true, "4.5", 6},
                                   {Fixture::kErpPersonId, "2026-04-11", 4, true, "3", 4}};
        for (const Expect& e : expected) {
            // The expected price runs base 1.255 through refbooks::PickPrice with the row's
            // day-off flag and shift, then rounds to 4 places half-even; the stored cena must
            // equal that text.
            const QString price = refbooks::PickPrice(base, e.dayOff, e.smena).rounded(4, db::Rounding::HalfEven).toString();
            // Each entry must carry the fixture product, color 0 and ok "no"; the quantity "4,5"
            // must come back as "4.5".
            QCOMPARE(Q(QStringLiteral("select cena::numeric || '/' || kol_vo || '/' || time || '/' || ok from accounts_dep.smena "
                                      "where w_id=%1 and data='%2' and smena=%3 and i_id=%4 and o_id=%5 and color=0")
                           .arg(e.w).arg(QString::fromLatin1(e.date)).arg(e.smena).arg(m_fx.product).arg(m_fx.oper)),
                     QStringLiteral("%1/%2/%3/no").arg(price, QString::fromLatin1(e.kol)).arg(e.hours));
            // Time-sheet columns are d1..d31: the row for 11.04 puts its 4 hours in d11 of that
            // worker's April 2026 row for shift 4.
            const int day = QDate::fromString(QString::fromLatin1(e.date), Qt::ISODate).day();
            QCOMPARE(Q(QStringLiteral("select d%1 from accounts_dep.h_tabel where w_id=%2 and smena=%3 and month=4 and year=2026")
                           .arg(day).arg(e.w).arg(e.smena)),
                     QString::number(e.hours));
        }
        QCOMPARE(Q(QStringLiteral("select count(*) from accounts_dep.smena")), QStringLiteral("3"));
        // One history record with the file name, the row count 3 and a non-empty database user.
        QCOMPARE(Q(QStringLiteral("select new_values->>'file' || '/' || (new_values->>'rows') || '/' || (db_user <> '') from "
                                  "accounts_dep.change_log where table_name = 'entry_import'")),
                 QStringLiteral("смены.csv/3/true"));
        // the same file again: every row is now a duplicate
        QCOMPARE(Run(body).refusals.size(), 3);
    }

    // A month another client closed: its rows are refused, nothing lands.
    void closedByAnotherClient() {
        db::Connection other;
        other.open(m_db->connectionString());
        // The lock is made through a second connection, so the import must learn of it from the
        // database.
        monthclose::CloseMonth(other, {4, 2026});
        const auto r = Run(Row("07.04.2026", 1, "Петров П.П.", QString::number(m_fx.oper)));
        QCOMPARE(r.refusals.size(), 1);
        QVERIFY(r.refusals.front().reason.contains(QStringLiteral("месяц 04.2026 закрыт")));
        QCOMPARE(Nothing(), QStringLiteral("0/0/0"));
    }

    // Another client saves the same entry while the import waits for the worker's lock: the import checks
    // again under the lock and refuses the row; nothing of the file lands.
    void secondClientMeanwhile() {
        db::Connection other;
        other.open(m_db->connectionString());
        // The entry saved inside this open transaction holds Иванов's lock until hold ends.
        db::Transaction hold(other);
        journal::EntryDraft d = m_fx.draft(m_fx.ivanov, QDate(2026, 4, 7));
        journal::SaveEntry(other, d);
        entryimport::ImportResult r;
        const QString op = QString::number(m_fx.oper);
        // The import runs through testsupport::WaitedFor with hold, and the test requires it to
        // return true; r is captured by reference and checked afterwards.
        QVERIFY(testsupport::WaitedFor(*m_db, hold, [&] {
            r = Run(Row("07.04.2026", 2, "Петров П.П.", op) + Row("07.04.2026", 1, "Иванов И.И.", op));
        }));
        QCOMPARE(r.refusals, (QList<Refusal>{{3, QStringLiteral("такая позиция уже заведена в журнале")}}));
        // Петров's valid row is not written either: the file lands whole or not at all.
        QCOMPARE(Q(QStringLiteral("select count(*) from accounts_dep.smena where w_id=%1").arg(m_fx.petrov)), QStringLiteral("0"));
    }

    // The command line: refusals one per line on stdout with exit 1, the dry run writes nothing, the real run
    // writes; wrong arguments exit 2, an unreachable database 3.
    void commandLine() {
        QTemporaryDir dir;
        // QVERIFY returns from the enclosing function on failure, so it sits in its own lambda
        // while this one returns the file name; each file starts with a BOM and kHeader.
        const auto file = [&](const QString& name, const QByteArray& body) {
            QFile f(dir.filePath(name));
            [&] { QVERIFY(f.open(QIODevice::WriteOnly)); }();
            f.write("\xEF\xBB\xBF" + kHeader + body);
            return f.fileName();
        };
        const QString op = QString::number(m_fx.oper);
        const QString bad = file(QStringLiteral("bad.csv"), Row("07.04.2026", 1, "Петров П.П.", op) + Row("07.04.2026", 9, "Никто", op));
        const QString good = file(QStringLiteral("good.csv"), Row("07.04.2026", 1, "Петров П.П.", op, "12,5;1;8"));
        // m_db->args() points the program at the test database.
        const auto run = [&](const QStringList& args) { return testsupport::RunProgram(args + m_db->args()); };
        const QString book = dir.filePath(QStringLiteral("отказы.xlsx"));
        // --out names a workbook that receives the refusals.
        testsupport::ProgramRun r = run({QStringLiteral("--import"), QStringLiteral("entries"), bad, QStringLiteral("--out"), book});
        QCOMPARE(r.code, 1);
        const QString reason = QStringLiteral("смена «9» не от 1 до 4; неизвестный работник «Никто»");
        QVERIFY2(r.out.startsWith(QStringLiteral("Строка 3: ") + reason + QLatin1Char('\n')), qPrintable(r.out));
        const testsupport::Workbook refused(book);
        QVERIFY2(refused.ok(), qPrintable(refused.error()));
        QCOMPARE(refused.cell(QStringLiteral("A1")).value.toString(), QStringLiteral("Строка"));
        // The line number is stored as a number and the reason as text, one refusal per row below
        // the header.
        QCOMPARE(refused.cell(QStringLiteral("A2")).value.toDouble(), 3.0);
        QCOMPARE(refused.cell(QStringLiteral("B2")).value.toString(), reason);
        QCOMPARE(refused.maxRow(), 2);
        r = run({QStringLiteral("--import"), QStringLiteral("entries"), good, QStringLiteral("--dry-run")});
        QCOMPARE(r.code, 0);
        QCOMPARE(Nothing(), QStringLiteral("0/0/0"));
        r = run({QStringLiteral("--import"), QStringLiteral("entries"), good});
        QVERIFY2(r.code == 0, qPrintable(r.err + r.out));
        // "12,5" from the file is stored as 12.5 with 1 defect.
        QCOMPARE(Q(QStringLiteral("select kol_vo || '/' || brak from accounts_dep.smena")), QStringLiteral("12.5/1"));
        QCOMPARE(Q(QStringLiteral("select new_values->>'file' from accounts_dep.change_log where table_name = 'entry_import'")),
                 QStringLiteral("good.csv"));
        // the history window's filter by kind finds the import alone, with its file and rows
        monthclose::HistoryFilter filter;
        // Today's range with the imports table as kind must return just the one real import.
        filter.from = filter.to = QDate::currentDate();
        filter.table = monthclose::kImportsTable;
        QVERIFY(monthclose::HistoryTables().contains(monthclose::kImportsTable));
        const QList<monthclose::HistoryRow> imports = monthclose::ReadHistory(m_conn, filter);
        QCOMPARE(imports.size(), 1);
        QVERIFY2(imports.front().summary().contains(QStringLiteral("good.csv")), qPrintable(imports.front().summary()));
        // A wrong kind, a missing file, and --dry-run without --import must each exit 2, checked
        // without the database arguments.
        for (const QStringList& args : {QStringList{QStringLiteral("--import"), QStringLiteral("hours"), good},
                                        QStringList{QStringLiteral("--import"), QStringLiteral("entries")},
                                        QStringList{QStringLiteral("--dry-run")}})
            QCOMPARE(testsupport::RunProgram(args).code, 2);
        QCOMPARE(testsupport::RunProgram({QStringLiteral("--import"), QStringLiteral("entries"), good, QStringLiteral("nobase"),
                                          QStringLiteral("/nonexistent")}).code,
                 3);
    }

    // A fault in the middle of the write (a trigger that raises on the time-sheet rows) leaves nothing.
    void injectedFault() {
        // The trigger raises on every insert into h_tabel, so the failure comes during the write,
        // after validation has passed.
        m_db->exec(QStringLiteral("create or replace function import_fault_fn() returns trigger language plpgsql as $$ begin "
                                  "raise exception 'сбой для проверки'; end $$;"
                                  "create trigger import_fault before insert on accounts_dep.h_tabel for each row "
                                  "execute function import_fault_fn();"));
        const QString op = QString::number(m_fx.oper);
        bool thrown = false;
        try {
            Run(Row("07.04.2026", 1, "Петров П.П.", op) + Row("07.04.2026", 1, "Иванов И.И.", op));
        } catch (const std::exception& e) {
            // Only an exception carrying the trigger's message counts as the expected failure.
            thrown = QString::fromUtf8(e.what()).contains(QStringLiteral("сбой для проверки"));
        }
        // Dropped before the checks, so a failed QVERIFY does not leave it behind.
        m_db->exec(QStringLiteral("drop trigger import_fault on accounts_dep.h_tabel; drop function import_fault_fn();"));
        QVERIFY(thrown);
        QCOMPARE(Nothing(), QStringLiteral("0/0/0"));
        // the connection is usable and the same file goes through
        QVERIFY(Run(Row("07.04.2026", 1, "Петров П.П.", op)).written);
    }
};

// Runs the slots without a GUI application; the .moc include supplies the Q_OBJECT code for a
// class declared in a .cpp file.
QTEST_GUILESS_MAIN(TestImport)
#include "test_import.moc"
