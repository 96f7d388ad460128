// The month sheets without windows: each rebuild against the day-by-day algorithm it replaces on
// generated months; rebuilds that fail or meet another client; the rows the editing windows keep
// against what a rebuild writes; the footer sums; every export read back cell by cell against sums
// computed from the entries and hour records.
#include "../support/Fixture.h"
#include "../support/DayByDay.h"
#include "../support/LockWait.h"
#include "../support/MessageScript.h"
#include "../support/OtherClient.h"
#include "../support/TestDb.h"
#include "../support/Workbook.h"
#include "windows/ui/Messages.h"
#include "windows/app/Unit6.h"
#include "db/Command.h"
#include "db/Dataset.h"
#include "db/DbError.h"
#include "db/Transaction.h"
#include "core/journal/Hours.h"
#include "core/journal/Painting.h"
#include "core/journal/ShiftDay.h"
#include "core/journal/ShiftEntry.h"
#include "core/excel/ExcelBridge.h"
#include "core/timesheets/MonthSheet.h"
#include "core/timesheets/Rebuild.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <map>
#include <memory>

using namespace timesheets;
using testsupport::Fixture;
using testsupport::MessageScript;
using testsupport::TestDb;
using testsupport::Workbook;

Q_DECLARE_METATYPE(timesheets::SheetMonth)

namespace {
const SheetMonth kLeapFebruary{2, 2024}, kCommonFebruary{2, 2023}, kDecember{12, 2023}, kSaturdayStart{6, 2024};

QString Iso(const QDate& d) { return d.toString(Qt::ISODate); }

// Every row of the time-sheet table (all months and both families) as text, sorted: the keys and the
// 31 days, "-" for an empty day.
QStringList Rows(const TestDb& db) {
    QStringList days;
    for (int n = 1; n <= 31; ++n) days << QStringLiteral("coalesce(d%1::text,'-')").arg(n);
    return db.scalar("select string_agg(r, E'\\n' order by r) from (select concat_ws('|', w_id, month, year, smena, i_type, "
                     "i_night, coalesce(id_nom::text,'-'), concat_ws(','," + days.join(',') + ")) r from accounts_dep.h_tabel) t")
        .split('\n', Qt::SkipEmptyParts);
}
}  // namespace

class TestSheets : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    Fixture m_fx;
    std::vector<int> m_workers;  // accounts_dep.person ids; entries also use the ERP person's code
    std::vector<int> m_groups;
    std::unique_ptr<TDataModule6> m_dm;
    QTemporaryDir m_tmp;
    excel::OpenFileHook m_prevHook;

    db::Connection& Conn() { return m_dm->ADO_DB; }
    QString Q(const QString& sql) const { return m_db->scalar(sql); }

    // ---- Generated months: the cases that go wrong first, then random entries and hour records.
    QString EntryValues(int w, const QDate& d, int smena, int time, int kolVo = 10, int brak = 0, const QString& cena = "1.255") const {
        return QStringLiteral("('%1', %2, %3, %4, %5, %6, %7, %8, 0, %9, now(), 'no', 0)")
            .arg(Iso(d)).arg(smena).arg(w).arg(m_fx.product).arg(m_fx.oper).arg(cena).arg(kolVo).arg(brak).arg(time);
    }
    static QString RecordValues(int w, const QDate& d, int kind, int night, int group, int cnt, const QString& price = "150") {
        return QStringLiteral("(%1, %2, %3, '%4', %5, %6, 1, %7, %8, 0, %9)")
            .arg(group).arg(kind).arg(w).arg(Iso(d)).arg(d.month()).arg(d.year()).arg(cnt).arg(price).arg(night);
    }
    void InsertEntries(const QStringList& values) const {
        if (!values.isEmpty())
            m_db->exec("insert into accounts_dep.smena(data, smena, w_id, i_id, o_id, cena, kol_vo, brak, color, time, vvod, ok, prize) "
                       "values " + values.join(','));
    }
    void InsertRecords(const QStringList& values) const {
        if (!values.isEmpty())
            m_db->exec("insert into accounts_dep.fatigue(id_nom, id_o, id_p, d_date, i_mnth, i_year, i_smena, cnt, price, i_holiday, "
                       "i_night) values " + values.join(','));
    }
    void Generate(const SheetMonth& m, int entries, int records) const {
        const int a = m_workers[0], b = m_workers[1], erp = Fixture::kErpPersonCode;
        const QDate first = m.first(), second = first.addDays(1), last = m.next().addDays(-1);
        QStringList e{
            EntryValues(a, first, 1, 5), EntryValues(a, first, 1, 3),  // two entries of one day and shift: 8
            EntryValues(a, first, 2, 4),                               // the same day in another shift
            EntryValues(a, last, 4, 9),                                // overtime, above 8
            EntryValues(b, second, 1, 0),                              // an entry without hours: the day holds 0
            EntryValues(erp, last, 3, 8),                              // a worker known by his ERP code
            EntryValues(a, first.addDays(-1), 1, 6),                   // the neighbouring months count nowhere
            EntryValues(a, m.next(), 1, 6),
        };
        QStringList r{
            RecordValues(a, first, 7777, 0, m_groups[0], 3), RecordValues(a, first, 7777, 0, m_groups[0], 5),
            RecordValues(a, first, 7783, 0, m_groups[0], 2, "1.255"),  // a second maintenance kind on the same day
            RecordValues(a, second, 7777, 1, m_groups[0], 8, "180"),   // by night
            RecordValues(b, last, 7778, 0, m_groups[1], 4, "0.1"),
            RecordValues(b, first, 7778, 0, m_groups[1], 6, "0.1"),   // the same row, another day
            RecordValues(b, first, 7778, 0, m_groups[2], 6, "0.1"),   // another group: another row
            RecordValues(b, second, 7782, 0, m_groups[2], 0, "120"),  // no hours: the day holds 0
            RecordValues(a, first.addDays(-1), 7777, 0, m_groups[0], 7), RecordValues(a, m.next(), 7777, 0, m_groups[0], 7),
        };
        QRandomGenerator rnd(quint32(m.year * 100 + m.month));
        std::vector<int> who = m_workers;
        who.push_back(erp);
        const QStringList prices{"1.255", "0.1", "2.5", "0.35", "12", "0", "3.333"};
        for (int i = 0; i < entries; ++i) {
            const int w = who[rnd.bounded(int(who.size()))];
            const QDate d = first.addDays(rnd.bounded(m.days()));
            const int kol = rnd.bounded(200);
            e << EntryValues(w, d, 1 + rnd.bounded(4), rnd.bounded(10) == 0 ? 0 : 1 + rnd.bounded(12), kol, rnd.bounded(qMin(kol, 5) + 1),
                             prices[rnd.bounded(int(prices.size()))]);
        }
        const QList<int> kinds{7777, 7782, 7783, 7778};
        const QStringList rates{"150", "120", "1.255", "360", "0.1", "0"};
        for (int i = 0; i < records; ++i)
            r << RecordValues(m_workers[rnd.bounded(int(m_workers.size()))], first.addDays(rnd.bounded(m.days())),
                              kinds[rnd.bounded(kinds.size())], rnd.bounded(4) == 0 ? 1 : 0, m_groups[rnd.bounded(int(m_groups.size()))],
                              rnd.bounded(20) == 0 ? 0 : 1 + rnd.bounded(12), rates[rnd.bounded(int(rates.size()))]);
        InsertEntries(e);
        InsertRecords(r);
    }
    // Rows a rebuild finds in place: stale rows of the month that must go, and rows of the neighbouring
    // months that must stay.
    void StaleRows(const SheetMonth& m) const {
        const SheetMonth before = SheetMonth::Of(m.first().addMonths(-1)), after = SheetMonth::Of(m.next());
        QStringList v;
        for (const SheetMonth& x : {m, before, after}) {
            v << QStringLiteral("(%1, %2, %3, 2, 0, 0, null, 7, 7)").arg(m_workers[0]).arg(x.month).arg(x.year)
              << QStringLiteral("(99999, %1, %2, 1, 0, 0, null, 8, null)").arg(x.month).arg(x.year)
              << QStringLiteral("(99999, %1, %2, 0, 7777, 0, %3, null, 4)").arg(x.month).arg(x.year).arg(m_groups[0]);
        }
        m_db->exec("insert into accounts_dep.h_tabel(w_id, month, year, smena, i_type, i_night, id_nom, d1, d3) values " + v.join(','));
    }
    void Rebuild(const SheetMonth& m) {
        RebuildShiftRows(Conn(), m);
        RebuildHourRows(Conn(), m);
    }
    void ClearMonthData() const {
        m_db->exec("delete from accounts_dep.smena; delete from accounts_dep.h_tabel; delete from accounts_dep.fatigue; "
                   "delete from accounts_dep.painting_temp; delete from accounts_dep.person_temp;");
    }

    // ---- Expected sheets, from the entries and hour records directly: one list of cell texts per line
    // (numbers with a point, "" for an empty cell), lines in the sheet's order.
    using Lines = QList<QStringList>;
    Lines Expected(int sheet, const SheetMonth& m) {
        QString sql;
        const QString month = QStringLiteral("%1 >= '%2' and %1 < '%3'");
        const QString eMonth = month.arg("data", Iso(m.first()), Iso(m.next())), fMonth = month.arg("d_date", Iso(m.first()), Iso(m.next()));
        // per line: the name, its key, the day or night mark, then one row per day with hours
        if (sheet == 0) {
            sql = "with src as (select w_id as w, data as dd, time::bigint as h from accounts_dep.smena where smena>0 and " + eMonth +
                  " union all select id_p::integer, d_date, cnt from accounts_dep.fatigue where " + fMonth +
                  ") select p.s_caption as fio, p.id::text as k, '' as night, extract(day from src.dd)::integer as d, sum(src.h) as h, "
                  "'' as hours, '' as money, '' as avg from src join cmn_contractor.person p on p.s_code::integer = src.w "
                  "group by p.s_caption, p.id, src.dd order by p.s_caption, p.id, d";
        } else if (sheet == kPieceworkMode) {
            sql = "with e as (select * from accounts_dep.smena where " + eMonth +
                  ") select p.s_caption as fio, p.id::text as k, '' as night, x.d, x.h, t.hours::text, t.money::text, t.avg::text "
                  "from cmn_contractor.person p "
                  "join lateral (select sum(time) as hours, round(sum((kol_vo-brak)*cena::numeric),2) as money, "
                  "  case when coalesce(sum(time),0)=0 then 0 else round(sum((kol_vo-brak)*cena::numeric)/sum(time),2) end as avg "
                  "  from e where e.w_id=p.id) t on true "
                  "join lateral (select extract(day from data)::integer as d, sum(time) as h from e where e.w_id=p.id and e.smena>0 "
                  "  group by 1) x on true order by p.s_caption, p.id, x.d";
        } else if (sheet == kMaintenanceMode || sheet == kAverageMode) {
            const QString kinds = sheet == kMaintenanceMode ? "7777, 7782, 7783" : "7778";
            sql = "with f as (select * from accounts_dep.fatigue where id_o in (" + kinds + ") and " + fMonth +
                  ") select p.s_caption as fio, p.id || '/' || g.id_o || '/' || g.i_night as k, "
                  "case when g.i_night=0 then 'дн.' else 'ноч.' end as night, x.d, x.h, t.hours::text, t.money::text, t.avg::text "
                  "from (select distinct id_p, id_o, i_night from f) g join cmn_contractor.person p on p.id=g.id_p "
                  "join lateral (select sum(cnt) as hours, round(sum(cnt*price),2) as money, "
                  "  case when sum(cnt)=0 then 0 else round(sum(cnt*price)/sum(cnt),2) end as avg "
                  "  from f where f.id_p=g.id_p and f.i_night=g.i_night) t on true "
                  "join lateral (select extract(day from d_date)::integer as d, sum(cnt) as h from f "
                  "  where f.id_p=g.id_p and f.id_o=g.id_o and f.i_night=g.i_night group by 1) x on true "
                  "order by p.s_caption, k, x.d";
        } else {
            sql = "with e as (select w_id as w, data as dd, time::bigint as h, (kol_vo-brak)*cena::numeric as money, smena "
                  "  from accounts_dep.smena where " + eMonth + "), "
                  "f as (select id_p::integer as w, d_date as dd, cnt::bigint as h, cnt*price as money from accounts_dep.fatigue where " +
                  fMonth + "), src as (select w, dd, h from e where smena>0 union all select w, dd, h from f) "
                  "select p.s_caption as fio, p.id::text as k, '' as night, x.d, x.h, "
                  "(coalesce((select sum(h) from e where e.w=p.id),0)+coalesce((select sum(h) from f where f.w=p.id),0))::text as hours, "
                  "(coalesce((select round(sum(money),2) from e where e.w=p.id),0)+"
                  " coalesce((select round(sum(money),2) from f where f.w=p.id),0))::text as money, '' as avg "
                  "from cmn_contractor.person p join lateral (select extract(day from dd)::integer as d, sum(h) as h from src "
                  "  where src.w=p.id group by 1) x on true order by p.s_caption, p.id, x.d";
        }
        db::Dataset q(Conn());
        q.setSql(sql);
        q.open();
        Lines lines;
        QString key;
        for (q.first(); !q.eof(); q.next()) {
            if (q.field("k").raw().toString() != key || lines.isEmpty()) {
                key = q.field("k").raw().toString();
                QStringList l(sheet == 0 ? 33 : 36);
                l[0] = q.field("fio").raw().toString();
                if (sheet == kMaintenanceMode || sheet == kAverageMode) l[1] = q.field("night").raw().toString();
                if (sheet != 0) {
                    l[33] = q.field("hours").raw().toString();
                    l[34] = q.field("money").raw().toString();
                    if (sheet != kGeneralMode) l[35] = q.field("avg").raw().toString();
                }
                lines << l;
            }
            const int day = q.field("d").asInteger();
            lines.last()[(sheet == 0 ? 1 : 2) + day - 1] = q.field("h").raw().toString();
        }
        if (sheet == 0)  // the total of the days, always written
            for (QStringList& l : lines) {
                qint64 sum = 0;
                for (int d = 1; d <= 31; ++d) sum += l[d].toLongLong();
                l[32] = QString::number(sum);
            }
        return lines;
    }
    // A cell's value as comparable text: numbers in one form, texts as they are, "" for no cell.
    static QString Canonical(const QString& text) {
        bool ok = false;
        const double v = text.toDouble(&ok);
        return ok ? QString::number(v, 'g', 15) : text;
    }
    static QString Canonical(const testsupport::WorkbookCell& c) {
        if (!c.present) return {};
        return c.type == "n" ? QString::number(c.value.toDouble(), 'g', 15) : c.value.toString();
    }

private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));  // the users' decimal comma
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_tmp.isValid());
        excel::SetExportDir(m_tmp.path());
        m_prevHook = excel::SetOpenFileHook([](const QString&) { return true; });
        m_db = std::make_unique<TestDb>();
        m_fx = Fixture::Create(*m_db);
        // two workers of one name: every sheet keeps a line for each
        m_db->exec("insert into accounts_dep.person(fio, s_staffpos_hl) values ('Андреев А.А.', ''), ('Борисов Б.Б.', ''), "
                   "('Васильев В.В.', ''), ('Григорьев Г.Г.', ''), ('Дмитриев Д.Д.', ''), ('Егоров Е.Е.', ''), ('Андреев А.А.', '');"
                   "insert into cmn_classifier.item(s_caption, b_excluded) values ('Поддоны', 0), ('Ящики', 0);");
        m_workers = {m_fx.ivanov, m_fx.petrov};
        for (const QString& id : Q("select string_agg(id::text, ',' order by id) from accounts_dep.person where fio not in "
                                   "('Иванов И.И.', 'Петров П.П.')").split(','))
            m_workers.push_back(id.toInt());
        m_groups = {m_fx.group};
        for (const QString& id : Q("select string_agg(id::text, ',' order by id) from cmn_classifier.item where s_caption in "
                                   "('Поддоны', 'Ящики')").split(','))
            m_groups.push_back(id.toInt());
        m_dm = std::make_unique<TDataModule6>();
        QVERIFY(app::ConnectDataModule(*m_dm, m_db->args()));
    }
    void cleanupTestCase() {
        excel::SetOpenFileHook(m_prevHook);
        excel::SetExportDir(QString());
        m_dm.reset();
        m_db.reset();
    }
    void init() {
        ClearMonthData();
        // as the schema has them (a test may have let them be empty)
        m_db->exec("alter table accounts_dep.fatigue alter column id_nom set not null, alter column id_p set not null");
    }

    void rebuildMatchesDayByDay_data() {
        QTest::addColumn<SheetMonth>("month");
        QTest::addColumn<bool>("hours");
        for (const auto& [name, m] : {std::pair{"leap February", kLeapFebruary}, std::pair{"common February", kCommonFebruary},
                                      std::pair{"December", kDecember}, std::pair{"month from a Saturday", kSaturdayStart}}) {
            QTest::addRow("shift rows, %s", name) << m << false;
            QTest::addRow("hour rows, %s", name) << m << true;
        }
    }
    // On the same generated month, the set-based rebuild leaves the table exactly as the day-by-day
    // algorithm does: the same rows with the same days, the month's stale rows gone, the other family and
    // the neighbouring months untouched.
    void rebuildMatchesDayByDay() {
        QFETCH(SheetMonth, month);
        QFETCH(bool, hours);
        Generate(month, 300, 200);
        StaleRows(month);
        const QStringList before = Rows(*m_db);
        hours ? testsupport::DayByDayHourRows(Conn(), month) : testsupport::DayByDayShiftRows(Conn(), month);
        const QStringList dayByDay = Rows(*m_db);
        QVERIFY(dayByDay != before);
        m_db->exec("delete from accounts_dep.h_tabel");
        StaleRows(month);
        hours ? RebuildHourRows(Conn(), month) : RebuildShiftRows(Conn(), month);
        QCOMPARE(Rows(*m_db), dayByDay);
        // and a second rebuild changes nothing
        hours ? RebuildHourRows(Conn(), month) : RebuildShiftRows(Conn(), month);
        QCOMPARE(Rows(*m_db), dayByDay);
    }

    // Hour records without a group are kept in a row of their own with an empty group (the day-by-day
    // algorithm stopped at them), and count in the sheet by people.
    void hourRecordsWithoutGroup() {
        m_db->exec("alter table accounts_dep.fatigue alter column id_nom drop not null");
        const QDate d(2024, 3, 5);
        InsertRecords({RecordValues(m_fx.ivanov, d, 7777, 0, m_fx.group, 2), RecordValues(m_fx.ivanov, d, 7777, 0, m_fx.group, 1)});
        m_db->exec(QStringLiteral("insert into accounts_dep.fatigue(id_nom, id_o, id_p, d_date, cnt, price, i_night) values "
                                  "(null, 7777, %1, '2024-03-05', 3, 150, 0), (null, 7777, %1, '2024-03-05', 4, 150, 0), "
                                  "(null, 7777, %1, '2024-03-06', 5, 150, 0)")
                       .arg(m_fx.ivanov));
        RebuildHourRows(Conn(), {3, 2024});
        QCOMPARE(Q(QStringLiteral("select concat_ws(',', d5, d6) from accounts_dep.h_tabel where id_nom is null and w_id=%1").arg(m_fx.ivanov)),
                 "7,5");
        QCOMPARE(Q(QStringLiteral("select d5 from accounts_dep.h_tabel where id_nom=%1").arg(m_fx.group)), "3");
        db::Dataset q(Conn());
        q.setSql(SheetSql(kMaintenanceMode));
        BindSheet(q, kMaintenanceMode, {3, 2024});
        q.open();
        QCOMPARE(q.recordCount(), 1);
        QCOMPARE(q.field("d5").asInt64(), 10);
        QCOMPARE(q.field("i_time").asInt64(), 15);
    }

    void failedRebuildLeavesMonth_data() {
        QTest::addColumn<bool>("hours");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");  // a refusal's words; empty for the server's error
        QTest::newRow("shift rows, a row refused halfway") << false << "trigger" << "";
        QTest::newRow("hour rows, a row refused halfway") << true << "trigger" << "";
        QTest::newRow("shift rows, a day beyond a cell") << false << "too many hours" << "в смене 1 (32768 ч.) не помещается";
        QTest::newRow("hour rows, a day beyond a cell") << true << "too many hours" << "(32768 ч.) не помещается";
        QTest::newRow("hour rows, a record without a worker") << true << "no worker" << "без рабочего, вида работ или признака ночи";
    }
    // A rebuild that fails, at any point, leaves the month's rows as they were; a refusal says why.
    void failedRebuildLeavesMonth() {
        QFETCH(bool, hours);
        QFETCH(QString, fault);
        QFETCH(QString, message);
        const SheetMonth m = kLeapFebruary;
        Generate(m, 100, 60);
        StaleRows(m);
        Rebuild(m);
        InsertEntries({EntryValues(m_fx.petrov, {2024, 2, 20}, 1, 7)});  // a change the failed rebuild must not bring
        InsertRecords({RecordValues(m_fx.petrov, {2024, 2, 20}, 7777, 0, m_fx.group, 7)});
        const QStringList before = Rows(*m_db);
        if (fault == "trigger") {
            // the statement that writes the rows fails on one of them, after the month's rows were deleted
            m_db->exec(QStringLiteral("create function sheets_fail() returns trigger language plpgsql as $$ begin "
                                      "if new.w_id = %1 then raise exception 'строка табеля отклонена'; end if; return new; end $$;"
                                      "create trigger sheets_fail before insert on accounts_dep.h_tabel for each row "
                                      "execute function sheets_fail();")
                           .arg(m_fx.petrov));
        } else if (fault == "too many hours") {
            if (hours)
                InsertRecords({RecordValues(m_fx.petrov, {2024, 2, 21}, 7777, 0, m_fx.group, 32767),
                               RecordValues(m_fx.petrov, {2024, 2, 21}, 7777, 0, m_fx.group, 1)});
            else
                InsertEntries({EntryValues(m_fx.petrov, {2024, 2, 21}, 1, 32767), EntryValues(m_fx.petrov, {2024, 2, 21}, 1, 1)});
        } else {
            m_db->exec("alter table accounts_dep.fatigue alter column id_p drop not null;"
                       "insert into accounts_dep.fatigue(id_nom, id_o, id_p, d_date, cnt, price, i_night) "
                       "values (" + QString::number(m_fx.group) + ", 7777, null, '2024-02-22', 3, 150, 0)");
        }
        QString error;
        bool refused = false;
        try {
            hours ? RebuildHourRows(Conn(), m) : RebuildShiftRows(Conn(), m);
        } catch (const db::Refused& e) {
            refused = true;
            error = e.text();
        } catch (const db::DbError& e) {
            error = e.serverText();
        }
        m_db->exec("drop trigger if exists sheets_fail on accounts_dep.h_tabel; drop function if exists sheets_fail();");
        QCOMPARE(refused, !message.isEmpty());
        QVERIFY2(error.contains(message.isEmpty() ? "строка табеля отклонена" : message), qPrintable(error));
        QCOMPARE(Rows(*m_db), before);
    }

    void twoClientsAtOnce_data() {
        QTest::addColumn<bool>("hours");
        QTest::addColumn<bool>("otherRebuilds");  // else the other client saves an entry or an hour record
        QTest::newRow("shift rows, both rebuild") << false << true;
        QTest::newRow("hour rows, both rebuild") << true << true;
        QTest::newRow("shift rows, an entry saved meanwhile") << false << false;
        QTest::newRow("hour rows, an hour record saved meanwhile") << true << false;
    }
    // A rebuild waits for another client's rebuild of the month, or for a save that writes one of its
    // days, and then writes the rows once, with what the other client wrote.
    void twoClientsAtOnce() {
        QFETCH(bool, hours);
        QFETCH(bool, otherRebuilds);
        const SheetMonth m = kDecember;
        Generate(m, 150, 80);
        auto other = testsupport::OtherClient(*m_db);
        const auto rebuild = [hours, m](db::Connection& c) { hours ? RebuildHourRows(c, m) : RebuildShiftRows(c, m); };
        {
            MessageScript msgs;
            db::Transaction otherTx(other->ADO_DB);
            if (otherRebuilds) {
                rebuild(other->ADO_DB);
            } else if (hours) {
                journal::HourDraft d;
                d.workerId = m_fx.petrov;
                d.groupId = m_fx.group;
                d.kind = journal::kMaintenanceKind;
                d.hours = "6";
                d.kindRate = "150";
                d.date = {2023, 12, 14};
                journal::AddHours(other->ADO_DB, d);
            } else {
                journal::EntryDraft d;
                d.workerId = m_fx.petrov;
                d.operId = m_fx.oper;
                d.productId = m_fx.product;
                d.piecePrice = db::Decimal(15, 1);
                d.kolVo = "10";
                d.brak = "0";
                d.hours = "6";
                d.date = {2023, 12, 14};
                d.smena = 2;
                QVERIFY(journal::SaveEntry(other->ADO_DB, d) > 0);
            }
            QVERIFY(testsupport::WaitedFor(*m_db, otherTx, [&] { rebuild(Conn()); }));
            QVERIFY(msgs.shown().empty());
        }
        const QStringList rows = Rows(*m_db);
        hours ? testsupport::DayByDayHourRows(Conn(), m) : testsupport::DayByDayShiftRows(Conn(), m);
        QCOMPARE(rows, Rows(*m_db));
        if (!otherRebuilds) {
            const QString row = hours ? QStringLiteral("smena=0 and i_type=7777 and id_nom=%1").arg(m_fx.group) : QStringLiteral("smena=2");
            QVERIFY(Q(QStringLiteral("select d14 from accounts_dep.h_tabel where month=12 and w_id=%1 and ").arg(m_fx.petrov) + row).toInt() >= 6);
        }
        other.reset();
    }

    // What the journal's saves and deletes keep entry by entry is what a rebuild writes: after edits of
    // every kind through the library, rebuilding the month changes nothing.
    void editsAgreeWithRebuild() {
        const SheetMonth m{3, 2024};
        Generate(m, 120, 60);
        Rebuild(m);
        MessageScript msgs;
        int colour = 100;  // generated entries have colour 0: these are never duplicates of them
        const auto entry = [&](int worker, const QDate& d, int smena, const QString& hours) {
            journal::EntryDraft e;
            e.color = ++colour;
            e.workerId = worker;
            e.operId = m_fx.oper;
            e.productId = m_fx.product;
            e.piecePrice = db::Decimal(1255, 3);
            e.kolVo = "12";
            e.brak = "1";
            e.hours = hours;
            e.date = d;
            e.smena = smena;
            return e;
        };
        const int a = m_workers[2], b = m_workers[3];
        // a new row, a day that has entries already, another shift of that day, overtime
        const auto added = journal::SaveEntry(m_dm->ADO_DB, entry(a, {2024, 3, 4}, 1, "5"));
        QVERIFY(added > 0);
        QVERIFY(journal::SaveEntry(m_dm->ADO_DB, entry(m_workers[0], {2024, 3, 1}, 1, "2")) > 0);
        QVERIFY(journal::SaveEntry(m_dm->ADO_DB, entry(a, {2024, 3, 4}, 3, "4")) > 0);
        const auto moved = journal::SaveEntry(m_dm->ADO_DB, entry(a, {2024, 3, 5}, 4, "3"));
        // an entry moved to another worker, shift and day: both days are rewritten
        journal::EntryDraft change = entry(b, {2024, 3, 9}, 2, "7");
        QVERIFY(journal::SaveEntry(m_dm->ADO_DB, change, moved) > 0);
        // deleted: one of several on a day, and the only one of a day in a row that keeps other days
        QVERIFY(journal::DeleteEntry(Conn(), Q("select min(id) from accounts_dep.smena where data='2024-03-01' and smena=1 and w_id=" +
                                                 QString::number(m_workers[0])).toLongLong()));
        QVERIFY(journal::SaveEntry(m_dm->ADO_DB, entry(a, {2024, 3, 6}, 1, "8")) > 0);
        QVERIFY(journal::DeleteEntry(Conn(), Q("select id from accounts_dep.smena where data='2024-03-06' and w_id=" + QString::number(a))
                                                 .toLongLong()));
        // auxiliary workers of an entry get entries of their own
        journal::StageMember(m_dm->ADO_DB, m_dm->StagingOwner, added, b, db::Decimal(875, 1), 4);
        journal::StageMember(m_dm->ADO_DB, m_dm->StagingOwner, added, m_workers[4], 50, 3);
        QCOMPARE(journal::SaveMembers(m_dm->ADO_DB, m_dm->StagingOwner, added, m_fx.product, {2024, 3, 4}, 1, 0), 2);
        // a painting operator's pay
        m_db->exec(QStringLiteral("insert into accounts_dep.painting_temp(id_p, id_w, v_id, f_count, f_time, color, s_owner) "
                                  "values (%1, %2, %3, 10, 8, 0, '%4')")
                       .arg(m_workers[5]).arg(a).arg(m_fx.kind).arg(m_dm->StagingOwner));
        journal::PayDraft pay;
        pay.workerId = m_workers[5];
        pay.date = {2024, 3, 4};
        pay.smena = 2;
        pay.hours = "6";
        QVERIFY(journal::SavePay(m_dm->ADO_DB, m_dm->StagingOwner, pay).entryId > 0);
        // hour records: added, added to a day that has some, moved to another kind and group, deleted
        journal::HourDraft h;
        h.workerId = a;
        h.groupId = m_groups[1];
        h.kind = journal::kMaintenanceKind;
        h.hours = "5";
        h.kindRate = "150";
        h.date = {2024, 3, 4};
        const qint64 r1 = journal::AddHours(Conn(), h);
        h.workerId = m_workers[0];
        h.groupId = m_groups[0];
        h.date = {2024, 3, 1};
        journal::AddHours(Conn(), h);
        h.date = {2024, 3, 11};
        const qint64 r3 = journal::AddHours(Conn(), h);
        h.workerId = b;
        h.kind = journal::kAveragePieceworkKind;
        h.groupId = m_groups[2];
        h.kindRate = "420";
        journal::ChangeHours(Conn(), r1, h);
        QVERIFY(journal::DeleteHours(Conn(), r3));
        QVERIFY2(msgs.shown().empty(), qPrintable(msgs.shown().empty() ? QString() : msgs.shown().front().text));

        const QStringList kept = Rows(*m_db);
        Rebuild(m);
        QCOMPARE(Rows(*m_db), kept);
    }

    void editsOfEmptyDaysAgreeWithRebuild_data() {
        QTest::addColumn<QString>("edit");
        QTest::newRow("an entry without hours") << "entry without hours";
        QTest::newRow("the last entry of a row deleted") << "last entry";
        QTest::newRow("the last hour record of a row deleted") << "last record";
    }
    // The journal's day writes where they once differed from a rebuild: a day whose entries have no
    // hours holds 0 (so a worker whose month has only such entries keeps his row, and the piecework
    // sheet his money), and a row whose last day was emptied goes, as a rebuild leaves it.
    void editsOfEmptyDaysAgreeWithRebuild() {
        QFETCH(QString, edit);
        const SheetMonth m{3, 2024};
        Rebuild(m);
        MessageScript msgs;
        journal::EntryDraft e;
        e.workerId = m_fx.petrov;
        e.operId = m_fx.oper;
        e.productId = m_fx.product;
        e.piecePrice = 2;
        e.kolVo = "5";
        e.brak = "0";
        e.hours = edit == "entry without hours" ? "0" : "4";
        e.date = {2024, 3, 12};
        if (edit == "last record") {
            journal::HourDraft h;
            h.workerId = m_fx.petrov;
            h.groupId = m_fx.group;
            h.kind = journal::kMaintenanceKind;
            h.hours = "5";
            h.kindRate = "150";
            h.date = {2024, 3, 12};
            QVERIFY(journal::DeleteHours(Conn(), journal::AddHours(Conn(), h)));
        } else {
            const auto saved = journal::SaveEntry(m_dm->ADO_DB, e);
            QVERIFY(saved > 0);
            if (edit == "last entry") QVERIFY(journal::DeleteEntry(Conn(), saved));
        }
        const QStringList kept = Rows(*m_db);
        Rebuild(m);
        QCOMPARE(Rows(*m_db), kept);
    }

    void footer_data() {
        QTest::addColumn<bool>("entries");
        QTest::addColumn<bool>("maintenance");
        QTest::addColumn<bool>("average");
        QTest::addColumn<QString>("piecework");  // the footer's texts: Сделка, Хоз. работы, Ср. сдел., Итого
        QTest::addColumn<QString>("maint");
        QTest::addColumn<QString>("avg");
        QTest::addColumn<QString>("total");
        QTest::newRow("everything") << true << true << true << "16,44" << "1200,4" << "0,3" << "1217,14";
        QTest::newRow("entries only") << true << false << false << "16,44" << "" << "" << "16,44";
        QTest::newRow("hour records only") << false << true << true << "" << "1200,4" << "0,3" << "1200,7";
        QTest::newRow("average piecework only") << false << false << true << "" << "" << "0,3" << "0,3";
        QTest::newRow("an empty month") << false << false << false << "" << "" << "" << "";
    }
    // The footer's sums; "Итого" is the sum of the parts the month has (empty only when it has none).
    // Only the month's entries with a price and a quantity, and its records with hours and a rate, count.
    void footer() {
        QFETCH(bool, entries);
        QFETCH(bool, maintenance);
        QFETCH(bool, average);
        const QDate d(2024, 12, 31);
        if (entries)
            InsertEntries({EntryValues(m_fx.ivanov, d, 1, 8, 10, 2, "1.255"), EntryValues(m_fx.petrov, {2024, 12, 1}, 4, 2, 4, 0, "1.6"),
                           EntryValues(m_fx.petrov, d, 1, 8, 10, 0, "0"), EntryValues(m_fx.petrov, d, 2, 8, 0, 0, "5"),
                           EntryValues(m_fx.ivanov, {2025, 1, 1}, 1, 8, 100, 0, "5")});
        if (maintenance)
            InsertRecords({RecordValues(m_fx.ivanov, d, 7777, 0, m_fx.group, 8, "150"), RecordValues(m_fx.ivanov, d, 7783, 1, m_fx.group, 4, "0.1"),
                           RecordValues(m_fx.ivanov, d, 7782, 0, m_fx.group, 3, "0"), RecordValues(m_fx.ivanov, {2024, 11, 30}, 7777, 0, m_fx.group, 8)});
        if (average)
            InsertRecords({RecordValues(m_fx.petrov, d, 7778, 0, m_fx.group, 3, "0.1"), RecordValues(m_fx.petrov, d, 7778, 0, m_fx.group, 0, "7")});
        const SheetFooter f = ReadFooter(Conn(), {12, 2024});
        const auto text = [](const std::optional<db::Decimal>& v) { return v ? v->general() : QString(); };
        QTEST(text(f.piecework), "piecework");
        QTEST(text(f.maintenance), "maint");
        QTEST(text(f.average), "avg");
        QTEST(text(f.total), "total");
    }

    // The sheet by shifts: each shift's money per hour is the money of its own entries over its own hours
    // (a worker with money in two shifts must not carry the other shift's money), the month's money of
    // all his entries stands beside it, and a shift without hours shows 0 instead of dividing by zero.
    void shiftMoneyPerHour() {
        const int a = m_workers[0], b = m_workers[1];
        const QDate first = kDecember.first(), second = first.addDays(1);
        InsertEntries({EntryValues(a, first, 1, 5, 10, 0, "2"),     // shift 1: 20 + 10 in 8 h
                       EntryValues(a, second, 1, 3, 10, 0, "1"),
                       EntryValues(a, first, 2, 4, 10, 0, "10"),    // shift 2: 100 in 4 h
                       EntryValues(b, first, 3, 0, 10, 0, "1")});   // shift 3: 10 in no hours
        Rebuild(kDecember);
        QMap<QString, QString> shown;  // "worker/shift" -> "hours|per hour|month money"
        for (int smena = 1; smena <= 3; ++smena) {
            db::Dataset q(Conn());
            BindShiftSheet(q, smena, kDecember);
            q.open();
            for (q.first(); !q.eof(); q.next())
                shown[QStringLiteral("%1/%2").arg(q.field("w_id").asInt64()).arg(smena)] =
                    QStringList{q.field("summ").raw().toString(), db::Decimal::Of(q.field("average_price")).toString(),
                                db::Decimal::Of(q.field("cena_all")).toString()}.join('|');
        }
        const QMap<QString, QString> expected{{QStringLiteral("%1/1").arg(a), QStringLiteral("8|3.75|130")},
                                              {QStringLiteral("%1/2").arg(a), QStringLiteral("4|25|130")},
                                              {QStringLiteral("%1/3").arg(b), QStringLiteral("0|0|10")}};
        QCOMPARE(shown, expected);
    }

    void exports_data() {
        QTest::addColumn<int>("sheet");  // 0: the sheet by shifts; else the monthly sheet's mode
        QTest::addColumn<SheetMonth>("month");
        const std::pair<const char*, int> sheets[] = {{"by shifts", 0},           {"piecework", kPieceworkMode}, {"maintenance", kMaintenanceMode},
                                                      {"average", kAverageMode}, {"general", kGeneralMode}};
        for (const auto& [sheet, mode] : sheets)
            for (const auto& [name, m] : {std::pair{"leap February", kLeapFebruary}, std::pair{"common February", kCommonFebruary},
                                          std::pair{"December", kDecember}, std::pair{"month from a Saturday", kSaturdayStart}})
                QTest::addRow("%s, %s", sheet, name) << mode << m;
    }
    // Each export read back: the title, the headers with their formats, one line per worker (per kind and
    // day or night in the hour sheets) with his days, hours, money and money per hour as sums computed from
    // the entries and hour records, the totals row, nothing else; the progress runs from 0 to the number
    // of lines.
    void exports() {
        QFETCH(int, sheet);
        QFETCH(SheetMonth, month);
        Generate(month, 40, 30);
        Rebuild(month);
        const Lines expected = Expected(sheet, month);
        QVERIFY(expected.size() >= 2);
        MessageScript msgs;
        excel::ExcelRef xl;
        QList<std::pair<int, int>> progress;
        const auto track = [&progress](int done, int total) { progress << std::pair{done, total}; };
        if (sheet == 0) ExportShiftSheet(Conn(), month, xl, track);
        else ExportMonthSheet(Conn(), sheet, month, xl, track);
        QVERIFY(xl.saved());
        QVERIFY(msgs.shown().empty());
        QCOMPARE(progress.size(), expected.size() + 1);
        QCOMPARE(progress.first(), std::pair(0, int(expected.size())));
        QCOMPARE(progress.last(), std::pair(int(expected.size()), int(expected.size())));

        const Workbook wb(xl.filePath());
        QVERIFY2(wb.ok(), qPrintable(wb.error()));
        const auto title = wb.cell(1, 1);
        QCOMPARE(title.value.toString(), month.title());
        QVERIFY(title.bold);
        QCOMPARE(title.format, "@");
        // it prints: named after the sheet and its month, landscape one page wide, title and headings on
        // every page, narrow day columns
        QCOMPARE(wb.sheetNames().size(), 1);
        QVERIFY2(wb.sheetNames().constFirst().endsWith(month.title()), qPrintable(wb.sheetNames().constFirst()));
        QVERIFY(QFileInfo(xl.filePath()).fileName().contains(month.title()));
        QCOMPARE(wb.page("orientation"), "landscape");
        QCOMPARE(wb.page("fitToWidth"), "1");
        QCOMPARE(wb.page("fitToHeight"), "0");
        QCOMPARE(wb.page("titleRows"), "$1:$2");
        QVERIFY(wb.width(Workbook::CellRef(sheet == 0 ? 2 : 3, 1).chopped(1)) < 6);
        // the headers: texts in text format, the day numbers as numbers, all bold; every day up to 31
        const int firstDay = sheet == 0 ? 2 : 3;
        QStringList headers(sheet == 0 ? 33 : 36);
        headers[0] = "Фамилия И.О.";
        for (int d = 1; d <= 31; ++d) headers[firstDay + d - 2] = QString::number(d);
        if (sheet == 0) {
            headers[32] = "Итого";
        } else {
            headers[33] = "Итого (ч.)";
            headers[34] = "Итого (р.)";
            if (sheet != kGeneralMode) headers[35] = "Час (р.)";
        }
        int cells = 1;
        for (int c = 1; c <= headers.size(); ++c) {
            const auto cell = wb.cell(c, 2);
            QCOMPARE(Canonical(cell), Canonical(headers[c - 1]));
            if (!cell.present) continue;
            ++cells;
            QVERIFY(cell.bold);
            const bool day = c >= firstDay && c < firstDay + 31;
            QCOMPARE(cell.format, day ? "General" : "@");
        }
        // the lines: the names in the sheet's order, and each line's cells
        Lines actual;
        for (int line = 0; line < expected.size(); ++line) {
            QStringList l;
            for (int c = 1; c <= headers.size(); ++c) {
                const auto cell = wb.cell(c, line + 3);
                l << Canonical(cell);
                if (!cell.present) continue;
                ++cells;
                QVERIFY(!cell.bold);
                const bool text = c == 1 || (c == 2 && sheet != 0);
                const bool money = sheet != 0 && (c == 35 || c == 36);  // "Итого (р.)", "Час (р.)"
                QCOMPARE(cell.format, text ? QString("@") : money ? QString::fromLatin1(excel::kMoneyFormat) : QString("General"));
                if (!text) QCOMPARE(cell.type, "n");
            }
            actual << l;
        }
        Lines wanted;
        for (const QStringList& l : expected) {
            QStringList w;
            for (const QString& t : l) w << Canonical(t);
            wanted << w;
        }
        QStringList names, wantedNames;
        for (const QStringList& l : actual) names << l[0];
        for (const QStringList& l : wanted) wantedNames << l[0];
        QCOMPARE(names, wantedNames);
        // a worker's several lines come in any order
        const auto byText = [](const QStringList& x, const QStringList& y) { return x.join('|') < y.join('|'); };
        std::sort(actual.begin(), actual.end(), byText);
        std::sort(wanted.begin(), wanted.end(), byText);
        for (int i = 0; i < wanted.size(); ++i) QCOMPARE(actual[i], wanted[i]);
        // the last row "ИТОГО": each day's and month column's sum over the lines, in bold (money in the
        // money format); "Час (р.)" stays empty, a rate does not add up
        const int totals = int(expected.size()) + 3;
        QCOMPARE(wb.cell(1, totals).value.toString(), QStringLiteral("ИТОГО"));
        ++cells;
        for (int c = 2; c <= headers.size(); ++c) {
            double sum = 0;
            for (int line = 0; line < expected.size(); ++line) sum += wb.cell(c, line + 3).value.toDouble();
            const auto cell = wb.cell(c, totals);
            const bool rate = sheet != 0 && c == 36;
            if (rate || (c < firstDay + 31 && qFuzzyIsNull(sum))) {
                QVERIFY2(!cell.present, qPrintable(QString::number(c)));
                continue;
            }
            if (c < firstDay) continue;  // the hour sheets' day or night column
            ++cells;
            QVERIFY(cell.bold);
            QCOMPARE(cell.type, "n");
            QVERIFY2(qAbs(cell.value.toDouble() - sum) < 0.005, qPrintable(QStringLiteral("%1: %2 / %3").arg(c).arg(cell.value.toDouble()).arg(sum)));
            if (sheet != 0 && c == 35) QCOMPARE(cell.format, QString::fromLatin1(excel::kMoneyFormat));
        }
        QCOMPARE(wb.cellCount(), cells);  // and nothing more
    }

    // An export whose workbook cannot be opened is refused with the bridge's text, shows nothing itself,
    // and writes nothing.
    void exportWithoutWorkbook() {
        excel::SetExportDir("/proc/no-such-folder");
        MessageScript msgs;
        excel::ExcelRef xl;
        bool called = false;
        QStringList refusals;
        for (const auto& exportIt : std::initializer_list<std::function<void()>>{
                 [&] { ExportMonthSheet(Conn(), kGeneralMode, kDecember, xl, [&called](int, int) { called = true; }); },
                 [&] { ExportShiftSheet(Conn(), kDecember, xl, [&called](int, int) { called = true; }); }}) {
            try {
                exportIt();
            } catch (const db::Refused& e) {
                refusals << e.text();
            }
        }
        excel::SetExportDir(m_tmp.path());
        QCOMPARE(refusals, QStringList(2, QStringLiteral("Ошибка открытия файла Microsoft Excel.")));
        QVERIFY(!called);
        QVERIFY(xl.isEmpty());
        QVERIFY(msgs.shown().empty());
    }
};

QTEST_MAIN(TestSheets)
#include "test_sheets.moc"
