// Maintenance and average-piecework hours: saves that carry every change into the time-sheet cell,
// the monthly average-piecework rate, and the hours list and dialog through the real windows.
#include "../support/Fixture.h"
#include "../support/LockWait.h"
#include "../support/MessageScript.h"
#include "../support/OtherClient.h"
#include "../support/TestDb.h"
#include "../support/Windows.h"
#include "windows/ui/Messages.h"
#include "windows/app/Unit6.h"
#include "db/Command.h"
#include "db/Dataset.h"
#include "db/DbError.h"
#include "db/Transaction.h"
#include "core/journal/Statements.h"
#include "core/journal/Hours.h"
#include "core/journal/ShiftDay.h"
#include "windows/journal/Unit24.h"
#include "windows/journal/Unit25.h"
#include "windows/refbooks/Unit26.h"
#include "windows/refbooks/Unit5.h"
#include "windows/ui/DbGrid.h"
#include "windows/ui/Display.h"
#include "windows/ui/Modal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <functional>
#include <memory>

using namespace journal;
using testsupport::Fixture;
using testsupport::MessageScript;
using testsupport::OtherClient;
using testsupport::TestDb;
using testsupport::WaitedFor;
using testsupport::Windows;

namespace {
const QDate kTuesday(2026, 4, 7);
const QDate kSaturday(2026, 4, 11);

// The monthly rate as it was first written: dates as day-first texts and the products table in the
// sub-select without a condition. For comparison only.
QString AverageRateWithProductsSql(int month, int year) {
    const int nextMonth = month == 12 ? 1 : month + 1, nextYear = month == 12 ? year + 1 : year;
    return QStringLiteral(
               "UPDATE accounts_dep.fatigue f SET price=coalesce((select case when coalesce(sum(s.time),0)::numeric(10,2)=0 then 0 else  "
               "coalesce(sum((s.kol_vo-s.brak)*((s.cena+s.cena*f.i_night*0.2)*(case when f.i_holiday = 0 then 1 else 2 end)))/sum(time),0)"
               "::numeric(10,2) end as price  from accounts_dep.smena s, accounts_dep.izdel gas, accounts_dep.person p where  "
               "s.data<'01.%1.%2' and s.data>='01.%3.%4' and p.id=s.w_id and p.id=f.id_p group by p.id order by fio),0) "
               "where i_mnth = %3 and i_year = %4 and id_o =7778")
        .arg(nextMonth).arg(nextYear).arg(month).arg(year);
}
}  // namespace

class TestHours : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    Fixture m_fx;
    int m_group2 = 0;
    std::unique_ptr<TDataModule6> m_dm;
    std::unique_ptr<TForm5> m_workers;
    std::unique_ptr<TForm26> m_groups;
    std::unique_ptr<TForm24> m_dialog;
    std::unique_ptr<TForm25> m_list;

    QString Q(const QString& sql) const { return m_db->scalar(sql); }
    // The kind's rate as the dialog reads it.
    QString Rate(qint64 kind) const {
        db::Dataset q(m_dm->ADO_DB);
        q.setSql(journal::Sql().hourKinds);
        q.setParam("cnt", 0);
        q.open();
        [&] { QVERIFY(q.locate("id", kind)); }();
        return q.field("price").raw().toString();
    }
    HourDraft Draft(int worker, qint64 kind = kMaintenanceKind, int group = 0, const QString& hours = "8") const {
        HourDraft d;
        d.workerId = worker;
        d.groupId = group ? group : m_fx.group;
        d.kind = kind;
        d.hours = hours;
        d.kindRate = Rate(kind);
        d.date = kTuesday;
        return d;
    }
    // A day's cell of a row of hour records: "-" for empty, "no row" when the row does not exist.
    QString Cell(int worker, qint64 kind, int night, int group, int day, int month = 4, int year = 2026) const {
        const QString v = Q(QStringLiteral("select coalesce(d%1::text, '-') from accounts_dep.h_tabel where w_id=%2 and i_type=%3 "
                                           "and i_night=%4 and id_nom=%5 and month=%6 and year=%7 and smena=0")
                                .arg(day).arg(worker).arg(kind).arg(night).arg(group).arg(month).arg(year));
        return v.isEmpty() ? QStringLiteral("no row") : v;
    }
    QString Count(const char* table) const { return Q(QStringLiteral("select count(*) from accounts_dep.%1").arg(QLatin1String(table))); }
    static QString Refusal(const std::function<void()>& action) {
        try {
            action();
        } catch (const db::Refused& e) {
            return e.text();
        }
        return {};
    }
    void FailTimeSheetWrites() const {
        m_db->exec(QStringLiteral(
            "create function pg_temp_fail() returns trigger language plpgsql as $$ begin raise exception 'табель недоступен'; end $$;"
            "create trigger fail_h before insert or update or delete on accounts_dep.h_tabel for each row execute function pg_temp_fail();"));
    }
    void HealTimeSheetWrites() const {
        m_db->exec(QStringLiteral("drop trigger fail_h on accounts_dep.h_tabel; drop function pg_temp_fail();"));
    }

private slots:
    void initTestCase() {
        m_db = std::make_unique<TestDb>();
        m_fx = Fixture::Create(*m_db);
        m_db->exec(QStringLiteral(
            "insert into cmn_classifier.item(s_caption, b_excluded) values ('Поддоны', 0);"
            "update accounts_dep.norm set price = case o_id when 7777 then 150 when 7782 then 120 when 7783 then 1.255 else 420 end "
            "where o_id in (7777, 7778, 7782, 7783);"));
        m_group2 = Q("select id from cmn_classifier.item where s_caption='Поддоны'").toInt();
        m_dm = std::make_unique<TDataModule6>();
        QVERIFY(app::ConnectDataModule(*m_dm, m_db->args()));
        m_workers = std::make_unique<TForm5>();
        m_groups = std::make_unique<TForm26>();
        m_dialog = std::make_unique<TForm24>();
        m_list = std::make_unique<TForm25>();
    }
    void cleanupTestCase() {
        m_list.reset();
        m_dialog.reset();
        m_groups.reset();
        m_workers.reset();
        m_dm.reset();
        m_db.reset();
    }
    void init() {
        m_db->exec(QStringLiteral("delete from accounts_dep.smena; delete from accounts_dep.h_tabel; delete from accounts_dep.fatigue;"));
    }

    void exactRates_data() {
        QTest::addColumn<QString>("kindRate");
        QTest::addColumn<bool>("holiday");
        QTest::addColumn<bool>("night");
        QTest::addColumn<QString>("rate");
        QTest::newRow("day off and night") << "150.000000" << true << true << "360";
        QTest::newRow("working day") << "150" << false << false << "150";
        QTest::newRow("night: no binary fraction") << "0.1" << false << true << "0.12";
        QTest::newRow("three decimals") << "1.255" << true << true << "3.012";
        QTest::newRow("carries through") << "99999.999999" << true << true << "239999.9999976";
        QTest::newRow("no number") << "1,5" << false << false << "";
    }
    // The rate is multiplied exactly: what the database stores is the decimal the factors give.
    void exactRates() {
        QFETCH(QString, kindRate);
        QFETCH(bool, holiday);
        QFETCH(bool, night);
        QFETCH(QString, rate);
        const std::optional<db::Decimal> r = HourRate(kindRate, holiday, night);
        QCOMPARE(r ? r->toString() : QString(), rate);
    }

    void addCarriesIntoTheCell_data() {
        QTest::addColumn<qint64>("kind");
        QTest::addColumn<bool>("holiday");
        QTest::addColumn<bool>("night");
        QTest::addColumn<QString>("price");
        QTest::newRow("8 h of 7777 at 150, day off and night") << qint64(7777) << true << true << "360.0000";
        QTest::newRow("working day") << qint64(7777) << false << false << "150.0000";
        QTest::newRow("night on a working day") << qint64(7783) << false << true << "1.5060";
        QTest::newRow("average piecework on a day off") << qint64(7778) << true << false << "840.0000";
    }
    // A new record is stored with the factors in its rate and its hours in the worker's cell of the
    // day, in the row of its kind, night flag and group; no other day or row gets anything.
    void addCarriesIntoTheCell() {
        QFETCH(qint64, kind);
        QFETCH(bool, holiday);
        QFETCH(bool, night);
        QFETCH(QString, price);
        HourDraft d = Draft(m_fx.ivanov, kind);
        d.holiday = holiday;
        d.night = night;
        const qint64 id = AddHours(m_dm->ADO_DB, d);
        QCOMPARE(Q(QStringLiteral("select price||'/'||cnt||'/'||i_holiday||'/'||i_night||'/'||i_smena||'/'||d_date||'/'||i_mnth||'/'||i_year "
                                  "from accounts_dep.fatigue where id=%1").arg(id)),
                 QStringLiteral("%1/8/%2/%3/1/2026-04-07/4/2026").arg(price).arg(int(holiday)).arg(int(night)));
        QCOMPARE(Cell(m_fx.ivanov, kind, night, m_fx.group, 7), QStringLiteral("8"));
        QCOMPARE(Cell(m_fx.ivanov, kind, night, m_fx.group, 6), QStringLiteral("-"));
        QCOMPARE(Count("h_tabel"), QStringLiteral("1"));
    }

    // Two records of one worker, kind, night flag, group and day are summed in the cell; deleting one
    // leaves the other's hours; deleting the last clears that cell alone, the row's other days stay.
    void cellFollowsAddsAndDeletes() {
        const qint64 first = AddHours(m_dm->ADO_DB, Draft(m_fx.ivanov, 7777, 0, "3"));
        const qint64 second = AddHours(m_dm->ADO_DB, Draft(m_fx.ivanov, 7777, 0, "5"));
        HourDraft night = Draft(m_fx.ivanov, 7777, 0, "2");
        night.night = true;
        AddHours(m_dm->ADO_DB, night);  // another row: night hours
        HourDraft earlier = Draft(m_fx.ivanov, 7777, 0, "7");
        earlier.date = kTuesday.addDays(-6);
        AddHours(m_dm->ADO_DB, earlier);  // another day of the same row
        QCOMPARE(Cell(m_fx.ivanov, 7777, 0, m_fx.group, 7), QStringLiteral("8"));
        QCOMPARE(Cell(m_fx.ivanov, 7777, 1, m_fx.group, 7), QStringLiteral("2"));

        QVERIFY(DeleteHours(m_dm->ADO_DB, first));
        QCOMPARE(Cell(m_fx.ivanov, 7777, 0, m_fx.group, 7), QStringLiteral("5"));
        QVERIFY(DeleteHours(m_dm->ADO_DB, second));
        QCOMPARE(Cell(m_fx.ivanov, 7777, 0, m_fx.group, 7), QStringLiteral("-"));
        QCOMPARE(Cell(m_fx.ivanov, 7777, 0, m_fx.group, 1), QStringLiteral("7"));
        QCOMPARE(Cell(m_fx.ivanov, 7777, 1, m_fx.group, 7), QStringLiteral("2"));
        QVERIFY(!DeleteHours(m_dm->ADO_DB, second));  // already gone
    }

    void changeRefreshesBothCells_data() {
        QTest::addColumn<int>("worker");
        QTest::addColumn<qint64>("kind");
        QTest::addColumn<bool>("otherGroup");
        QTest::newRow("kind") << 0 << qint64(7782) << false;
        QTest::newRow("group") << 0 << qint64(7777) << true;
        QTest::newRow("worker") << 1 << qint64(7777) << false;
        QTest::newRow("all three") << 1 << qint64(7778) << true;
    }
    // A change moves the hours out of the old cell (leaving what other records put there) into the
    // new one; the record keeps its day and night flag, and its rate follows the new kind.
    void changeRefreshesBothCells() {
        QFETCH(int, worker);
        QFETCH(qint64, kind);
        QFETCH(bool, otherGroup);
        const int w = worker ? m_fx.petrov : m_fx.ivanov, g = otherGroup ? m_group2 : m_fx.group;
        HourDraft d = Draft(m_fx.ivanov, 7777, 0, "8");
        d.night = true;
        const qint64 id = AddHours(m_dm->ADO_DB, d);
        HourDraft stays = d;
        stays.hours = "2";
        AddHours(m_dm->ADO_DB, stays);
        QCOMPARE(Cell(m_fx.ivanov, 7777, 1, m_fx.group, 7), QStringLiteral("10"));

        HourDraft changed = Draft(w, kind, g, "6");
        changed.night = false;  // the box is disabled in change mode: the record's flag stays
        changed.date = kTuesday.addDays(3);  // and so does its day
        ChangeHours(m_dm->ADO_DB, id, changed);
        QCOMPARE(Cell(m_fx.ivanov, 7777, 1, m_fx.group, 7), QStringLiteral("2"));
        QCOMPARE(Cell(w, kind, 1, g, 7), QStringLiteral("6"));
        QCOMPARE(Q(QStringLiteral("select i_night||'/'||d_date||'/'||price from accounts_dep.fatigue where id=%1").arg(id)),
                 QStringLiteral("1/2026-04-07/%1").arg(kind == 7782 ? "144.0000" : kind == 7778 ? "504.0000" : "180.0000"));
    }

    void averageRate_data() {
        QTest::addColumn<int>("worker");
        QTest::addColumn<qint64>("kind");
        QTest::addColumn<int>("night");
        QTest::addColumn<int>("holiday");
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("price");
        // Ivanov's December: 10 pieces (2 defective) at 1.255 in 8 h, 20 at 2 in 4 h; 30 November and
        // 1 January lie outside
        QTest::newRow("December, day hours") << 0 << qint64(7778) << 0 << 0 << 12 << "4.1700";        // 50.04 / 12
        QTest::newRow("December, night on a day off") << 0 << qint64(7778) << 1 << 1 << 12 << "10.0100";  // × 2.4
        QTest::newRow("December, night") << 0 << qint64(7778) << 1 << 0 << 12 << "5.0000";           // × 1.2
        QTest::newRow("no entries in the month") << 1 << qint64(7778) << 0 << 0 << 12 << "0.0000";
        QTest::newRow("maintenance is left alone") << 0 << qint64(7777) << 0 << 0 << 12 << "150.0000";
        QTest::newRow("another month is left alone") << 0 << qint64(7778) << 0 << 0 << 1 << "420.0000";
    }
    // "Расчитать ср.сд." for December 2025: the entries from 1 December to 1 January give the rate of
    // the month's average-piecework records, with each record's own factors; others stay as they were.
    void averageRate() {
        QFETCH(int, worker);
        QFETCH(qint64, kind);
        QFETCH(int, night);
        QFETCH(int, holiday);
        QFETCH(int, month);
        QFETCH(QString, price);
        m_fx.addEntry(*m_db, m_fx.ivanov, QDate(2025, 11, 30), 1, 10, 0, 1, 2);
        m_fx.addEntry(*m_db, m_fx.ivanov, QDate(2025, 12, 1), 1, 10, 2, 1.255, 8);
        m_fx.addEntry(*m_db, m_fx.ivanov, QDate(2025, 12, 31), 2, 20, 0, 2, 4);
        m_fx.addEntry(*m_db, m_fx.ivanov, QDate(2026, 1, 1), 1, 100, 0, 5, 8);
        // stored at the plain kind rate, then given the row's flags, so that a record left alone shows it
        HourDraft d = Draft(worker ? m_fx.petrov : m_fx.ivanov, kind);
        d.date = month == 12 ? QDate(2025, 12, 15) : QDate(2026, 1, 15);
        const qint64 id = AddHours(m_dm->ADO_DB, d);
        m_db->exec(QStringLiteral("update accounts_dep.fatigue set i_night=%1, i_holiday=%2 where id=%3").arg(night).arg(holiday).arg(id));
        QVERIFY(ComputeAverageRates(m_dm->ADO_DB, 12, 2025) >= 0);
        QCOMPARE(Q(QStringLiteral("select price from accounts_dep.fatigue where id=%1").arg(id)), price);
        QVERIFY(!m_dm->ADO_DB.inTransaction());
    }

    // The rate without the products table in its sub-select is the rate with it, record by record,
    // including a worker deleted from the reference book (0, as the person join leaves him out) and a
    // month whose entries have no hours (0, no division).
    void averageRateEqualsTheFormWithProducts() {
        const int gone = Q("insert into accounts_dep.person(fio) values ('Уволен У.У.') returning id").toInt();
        for (const int w : {m_fx.ivanov, gone}) {
            m_fx.addEntry(*m_db, w, QDate(2026, 3, 2), 1, 7, 1, 1.255, 3);
            m_fx.addEntry(*m_db, w, QDate(2026, 3, 31), 3, 13, 0, 0.7, 5);
        }
        m_fx.addEntry(*m_db, m_fx.ivanov, QDate(2026, 4, 1), 1, 50, 0, 9, 1);  // the next month
        m_fx.addEntry(*m_db, m_fx.petrov, QDate(2026, 3, 21), 1, 1, 0, 3.3, 0);  // Petrov's month has no hours
        m_db->exec(QStringLiteral(
            "insert into accounts_dep.fatigue(id_nom, id_o, id_p, d_date, i_mnth, i_year, cnt, price, i_holiday, i_night) "
            "select %1, 7778, w, '2026-03-10', 3, 2026, 8, 1, h, n from unnest(array[%2, %3, %4, 999999]) w, "
            "(values (0), (1)) a(h), (values (0), (1)) b(n);"
            "delete from accounts_dep.person where id=%4;"
            "create table orig as select id, price from accounts_dep.fatigue;")
                       .arg(m_fx.group).arg(m_fx.ivanov).arg(m_fx.petrov).arg(gone));
        m_db->exec(AverageRateWithProductsSql(3, 2026));
        m_db->exec(QStringLiteral("create table with_products as select id, price from accounts_dep.fatigue;"
                                  "update accounts_dep.fatigue f set price = o.price from orig o where o.id = f.id;"));
        QCOMPARE(ComputeAverageRates(m_dm->ADO_DB, 3, 2026), qint64(16));
        QCOMPARE(Q("select count(*) from accounts_dep.fatigue f join with_products s using (id) where s.price = f.price"), QStringLiteral("16"));
        QCOMPARE(Q("select count(*) from accounts_dep.fatigue where price > 0"), QStringLiteral("4"));  // Ivanov's four
        m_db->exec(QStringLiteral("drop table orig; drop table with_products;"));
    }

    void refusals_data() {
        QTest::addColumn<int>("worker");
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("a whole day") << 1 << 1 << "24" << "";
        QTest::newRow("no worker") << 0 << 1 << "8" << "Все поля должны быть заполнены!";
        QTest::newRow("no group") << 1 << 0 << "8" << "Все поля должны быть заполнены!";
        QTest::newRow("no hours") << 1 << 1 << "0" << "Нужно завести количество!";
        QTest::newRow("an empty box") << 1 << 1 << "" << "Нужно завести количество!";
        QTest::newRow("more than a day") << 1 << 1 << "25" << "Время одной записи не может быть больше 24 часов!";
        QTest::newRow("beyond any integer") << 1 << 1 << "99999999999999999999" << "Время одной записи не может быть больше 24 часов!";
        QTest::newRow("no number") << 1 << 1 << "8; drop table accounts_dep.fatigue" << "Нужно завести количество!";
    }
    // Bad input is refused with its reason and writes nothing.
    void refusals() {
        QFETCH(int, worker);
        QFETCH(int, group);
        QFETCH(QString, hours);
        QFETCH(QString, refusal);
        HourDraft d = Draft(worker ? m_fx.ivanov : 0, 7777, 0, hours);
        d.groupId = group ? m_fx.group : 0;
        QCOMPARE(HourDraftError(d), refusal);
        QCOMPARE(Refusal([&] { AddHours(m_dm->ADO_DB, d); }), refusal);
        QCOMPARE(Count("fatigue"), refusal.isEmpty() ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(Count("h_tabel"), refusal.isEmpty() ? QStringLiteral("1") : QStringLiteral("0"));
    }

    // A day whose total no longer fits the cell, and a rate too large for its column, are refused with
    // a message (never "smallint out of range" or an overflow), and nothing is written.
    void numbersBeyondTheColumns() {
        m_db->exec(QStringLiteral("insert into accounts_dep.fatigue(id_nom, id_o, id_p, d_date, i_mnth, i_year, cnt, price) values "
                                  "(%1, 7777, %2, '2026-04-07', 4, 2026, 20000, 1), (%1, 7777, %2, '2026-04-07', 4, 2026, 12767, 1)")
                       .arg(m_fx.group).arg(m_fx.ivanov));
        const QString tooMany = Refusal([&] { AddHours(m_dm->ADO_DB, Draft(m_fx.ivanov, 7777, 0, "1")); });
        QVERIFY2(tooMany.contains(QStringLiteral("32768 ч.")) && tooMany.contains(QStringLiteral("не помещается в табель")),
                 qPrintable(tooMany));
        QCOMPARE(Count("fatigue"), QStringLiteral("2"));
        QVERIFY(!m_dm->ADO_DB.inTransaction());

        HourDraft d = Draft(m_fx.petrov);
        d.kindRate = "99999999999";  // fits alone, not with the day-off factor
        d.holiday = true;
        QVERIFY(Refusal([&] { AddHours(m_dm->ADO_DB, d); }).contains(QStringLiteral("слишком велика")));
        d.holiday = false;
        AddHours(m_dm->ADO_DB, d);
        QCOMPARE(Q(QStringLiteral("select price from accounts_dep.fatigue where id_p=%1").arg(m_fx.petrov)), QStringLiteral("99999999999.0000"));
    }

    // A time-sheet write that fails mid-way leaves nothing of the save, the change or the delete.
    void failedSheetWriteLeavesNothing() {
        const qint64 id = AddHours(m_dm->ADO_DB, Draft(m_fx.ivanov));
        FailTimeSheetWrites();
        QVERIFY_THROWS_EXCEPTION(db::DbError, AddHours(m_dm->ADO_DB, Draft(m_fx.petrov)));
        QVERIFY_THROWS_EXCEPTION(db::DbError, ChangeHours(m_dm->ADO_DB, id, Draft(m_fx.petrov, 7782, m_group2, "4")));
        QVERIFY_THROWS_EXCEPTION(db::DbError, DeleteHours(m_dm->ADO_DB, id));
        HealTimeSheetWrites();
        QVERIFY(!m_dm->ADO_DB.inTransaction());
        QCOMPARE(Q("select string_agg(id_p||'/'||id_o||'/'||id_nom||'/'||cnt, ',') from accounts_dep.fatigue"),
                 QStringLiteral("%1/7777/%2/8").arg(m_fx.ivanov).arg(m_fx.group));
        QCOMPARE(Count("h_tabel"), QStringLiteral("1"));
        QCOMPARE(Cell(m_fx.ivanov, 7777, 0, m_fx.group, 7), QStringLiteral("8"));
    }

    // While another client holds a worker's lock (a save of his in progress), adding his hours, moving
    // a record away from him and deleting his record all wait for it.
    void secondClientHoldingTheWorkerMakesSavesWait() {
        const qint64 moved = AddHours(m_dm->ADO_DB, Draft(m_fx.ivanov));
        const qint64 deleted = AddHours(m_dm->ADO_DB, Draft(m_fx.ivanov, 7783));
        auto other = OtherClient(*m_db);
        bool wentAway = false;
        const std::vector<std::function<void()>> saves{
            [&] { AddHours(m_dm->ADO_DB, Draft(m_fx.ivanov, 7782)); },
            [&] { ChangeHours(m_dm->ADO_DB, moved, Draft(m_fx.petrov)); },
            [&] { wentAway = DeleteHours(m_dm->ADO_DB, deleted); },
        };
        for (const auto& save : saves) {
            db::Transaction hold(other->ADO_DB);
            LockWorkers(other->ADO_DB, {m_fx.ivanov});
            QVERIFY(WaitedFor(*m_db, hold, save));
        }
        QVERIFY(wentAway);
        QCOMPARE(Cell(m_fx.ivanov, 7782, 0, m_fx.group, 7), QStringLiteral("8"));
        QCOMPARE(Cell(m_fx.ivanov, 7777, 0, m_fx.group, 7), QStringLiteral("no row"));  // its only day went
        QCOMPARE(Cell(m_fx.petrov, 7777, 0, m_fx.group, 7), QStringLiteral("8"));
        QCOMPARE(Cell(m_fx.ivanov, 7783, 0, m_fx.group, 7), QStringLiteral("no row"));
    }

    // A record another user changed or deleted while the dialog was open is not overwritten; a worker
    // deleted from the reference book gets no hours.
    void changedOrDeletedMeanwhile() {
        const qint64 id = AddHours(m_dm->ADO_DB, Draft(m_fx.ivanov));
        const auto shown = [&] {
            db::Dataset q(m_dm->ADO_DB);
            q.setSql(journal::Sql().hoursList);
            q.setParam("d_date", kTuesday);
            q.open();
            [&] { QVERIFY(q.locate("id", id)); }();
            return HourRecordOf(q);
        };
        const HourRecord original = shown();
        ChangeHours(m_dm->ADO_DB, id, Draft(m_fx.ivanov, 7777, 0, "6"), original);  // unchanged meanwhile: saved
        m_db->exec(QStringLiteral("update accounts_dep.fatigue set cnt=5 where id=%1").arg(id));
        QVERIFY(Refusal([&] { ChangeHours(m_dm->ADO_DB, id, Draft(m_fx.ivanov, 7777, 0, "4"), shown()); }).isEmpty());
        QVERIFY(Refusal([&] { ChangeHours(m_dm->ADO_DB, id, Draft(m_fx.ivanov, 7777, 0, "3"), original); })
                    .startsWith(QStringLiteral("Запись изменил другой пользователь")));
        QCOMPARE(Q(QStringLiteral("select cnt from accounts_dep.fatigue where id=%1").arg(id)), QStringLiteral("4"));
        m_db->exec(QStringLiteral("delete from accounts_dep.fatigue where id=%1").arg(id));
        QCOMPARE(Refusal([&] { ChangeHours(m_dm->ADO_DB, id, Draft(m_fx.ivanov)); }),
                 QStringLiteral("Запись удалил другой пользователь. Изменения не сохранены."));
        QCOMPARE(Count("fatigue"), QStringLiteral("0"));

        const int gone = Q("insert into accounts_dep.person(fio) values ('Уволен У.У.') returning id").toInt();
        m_db->exec(QStringLiteral("delete from accounts_dep.person where id=%1").arg(gone));
        QCOMPARE(Refusal([&] { AddHours(m_dm->ADO_DB, Draft(gone)); }),
                 QStringLiteral("Работник удалён из справочника другим пользователем. Выберите работника заново."));
        QCOMPARE(Count("fatigue"), QStringLiteral("0"));
    }

    // The list statement without the unjoined operations table lists exactly what the form with that
    // table and "select distinct" lists, on every day of the demo data.
    void listEqualsTheDistinctForm() {
        TestDb demo(TestDb::Kind::Demo);
        const QString distinctForm = QStringLiteral(
            "select distinct vo.vid, p.fio, i.s_caption, (f.cnt*f.price) as summ, f.*, case when f.i_holiday=0 then '' else '+' end "
            "as s_holiday, case when f.i_night=0 then '' else '+' end as s_night from accounts_dep.fatigue f, cmn_classifier.item i, "
            "accounts_dep.person p,accounts_dep.vid_oper vo, accounts_dep.oper o where f.id_nom =i.id and p.id=f.id_p and "
            "vo.id = f.id_o and (o.i_id >=7777) and f.d_date = dd.day");
        const QString ours = QString(journal::Sql().hoursList.sql).replace(QStringLiteral(":d_date"), QStringLiteral("dd.day")).section(QStringLiteral("order by"), 0, 0);
        const QString per = QStringLiteral("(select dd.day, x.* from (select distinct d_date as day from accounts_dep.fatigue) dd, lateral (%1) x)");
        const QString a = per.arg(distinctForm), b = per.arg(ours);
        const QString listed = demo.scalar(QStringLiteral("select count(*) from %1 t").arg(a));
        QVERIFY2(listed.toInt() >= 10, qPrintable(listed));
        QCOMPARE(demo.scalar(QStringLiteral("select count(*) from (%1 except all %2) t").arg(a, b)), QStringLiteral("0"));
        QCOMPARE(demo.scalar(QStringLiteral("select count(*) from (%1 except all %2) t").arg(b, a)), QStringLiteral("0"));
    }

    // Choosing a Saturday or Sunday in the list ticks "Выходной", a weekday unticks it; opening the
    // window for a date (no journal's day to follow) takes the calendar's day, not the box's last state.
    void dayOffFollowsTheDateChangedInTheList() {
        Windows w;
        m_list->DTPcker1->setDate(kSaturday);
        QVERIFY(m_list->CBox1->isChecked());
        m_list->DTPcker1->setDate(kSaturday.addDays(1));
        QVERIFY(m_list->CBox1->isChecked());
        m_list->DTPcker1->setDate(kTuesday);
        QVERIFY(!m_list->CBox1->isChecked());
        bool shown = false;
        w.scripts["TForm25"] = [&] {
            shown = true;
            QCOMPARE(m_list->DTPcker1->date(), kSaturday);
            QVERIFY(m_list->CBox1->isChecked());
        };
        m_list->OpenFor(kSaturday);
        QVERIFY(shown);
    }

    // "Изменить" keeps the day-off flag the record was priced with, whatever the list's box says now.
    void changeKeepsTheRecordsDayOffFlag() {
        HourDraft d = Draft(m_fx.ivanov);
        d.date = kSaturday;
        d.holiday = true;
        AddHours(m_dm->ADO_DB, d);
        QCOMPARE(Q("select count(*) from accounts_dep.fatigue where price = 300 and i_holiday = 1"), QStringLiteral("1"));
        Windows w;
        MessageScript msgs;
        w.scripts["TForm24"] = [&] {
            QVERIFY(m_dialog->Holiday);
            QCOMPARE(m_dialog->DBEdit2->text(), QStringLiteral("2400"));  // 150 × 2 × 8
            m_dialog->Button1Click();
        };
        w.scripts["TForm25"] = [&] {
            m_list->CBox1->setChecked(false);  // the user unticks the list's box
            QCOMPARE(m_list->fatigue->recordCount(), 1);
            m_list->Button6Click();
        };
        m_list->OpenFor(kSaturday);
        QVERIFY(msgs.shown().empty());
        QCOMPARE(Q("select count(*) from accounts_dep.fatigue where price = 300 and i_holiday = 1"), QStringLiteral("1"));
    }

    // Add through the dialog with both pickers, change and delete, as the user does it: the list, the
    // records and the time-sheet cells follow; refusals and a failed write keep the dialog open.
    void throughTheWindows() {
        Windows w;
        MessageScript msgs;
        w.scripts["TForm5"] = [&] {
            QVERIFY(Form5->DBGrid1->dataset()->locate("id", m_fx.ivanov));
            Form5->Button2Click();
        };
        int pickGroup = m_fx.group;
        w.scripts["TForm26"] = [&] {
            QVERIFY(Form26->item->locate("id", pickGroup));
            Form26->DBGrid1DblClick();
        };
        w.scripts["TForm24"] = [&] {
            QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Хоз. работы/среднесдельная (24)"));
            QCOMPARE(m_dialog->Kind(), qint64(7777));
            QCOMPARE(m_dialog->cb_type_work->count(), 4);
            QCOMPARE(m_dialog->Edit6->text(), QStringLiteral("0"));
            m_dialog->Button1Click();
            QCOMPARE(msgs.shown().back().text, QStringLiteral("Все поля должны быть заполнены!"));
            QCOMPARE(msgs.shown().back().flags, 16);
            m_dialog->Button3Click();
            m_dialog->Button4Click();
            QCOMPARE(m_dialog->Edit1->text(), QStringLiteral("Иванов И.И."));
            QCOMPARE(m_dialog->Edit2->text(), QStringLiteral("Радиаторы"));
            m_dialog->Button1Click();
            QCOMPARE(msgs.shown().back().text, QStringLiteral("Нужно завести количество!"));
            m_dialog->SetKind(7782);
            m_dialog->Edit6->setText("8");
            QCOMPARE(m_dialog->DBEdit1->text(), QStringLiteral("120"));
            QCOMPARE(m_dialog->DBEdit2->text(), QStringLiteral("960"));  // the sum follows the hours
            m_dialog->CBox1->setChecked(true);
            QCOMPARE(m_dialog->DBEdit2->text(), QStringLiteral("1152"));  // and the night factor, as the list will show it
            FailTimeSheetWrites();
            m_dialog->Button1Click();
            HealTimeSheetWrites();
            QVERIFY2(msgs.shown().back().text.contains(QStringLiteral("табель недоступен")), qPrintable(msgs.shown().back().text));
            QCOMPARE(Count("fatigue"), QStringLiteral("0"));
            QCOMPARE(m_dialog->result(), int(QDialog::Rejected));  // still open, the boxes as typed
            QCOMPARE(m_dialog->Edit6->text(), QStringLiteral("8"));
            m_dialog->Button1Click();
            QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
        };
        w.scripts["TForm25"] = [&] {
            QCOMPARE(m_list->windowTitle(), QStringLiteral("Хоз. работы (25)"));
            m_list->Button5Click();
            db::Dataset* list = m_list->fatigue;
            QCOMPARE(list->recordCount(), 1);
            const QStringList shown{m_list->DBGrid1->cellText(1, 0), m_list->DBGrid1->cellText(1, 1), m_list->DBGrid1->cellText(1, 2),
                                    m_list->DBGrid1->cellText(1, 3), m_list->DBGrid1->cellText(1, 4), m_list->DBGrid1->cellText(1, 5),
                                    m_list->DBGrid1->cellText(1, 6), m_list->DBGrid1->cellText(1, 7)};
            QCOMPARE(shown, QStringList({"Иванов И.И.", "Радиаторы", "Хоз. работы 2", "144", "8", ui::MoneyText("1152"), "", "+"}));
            QCOMPARE(Cell(m_fx.ivanov, 7782, 1, m_fx.group, 7), QStringLiteral("8"));

            // change: another group and 6 hours; the night flag cannot be changed
            pickGroup = m_group2;
            w.scripts["TForm24"] = [&] {
                QCOMPARE(m_dialog->Edit1->text(), QStringLiteral("Иванов И.И."));
                QCOMPARE(m_dialog->Kind(), qint64(7782));
                QVERIFY(m_dialog->CBox1->isChecked() && !m_dialog->CBox1->isEnabled());
                m_dialog->Button4Click();
                m_dialog->Edit6->setText("6");
                m_dialog->Button1Click();
            };
            m_list->DBGrid1->rowDoubleClicked();
            QCOMPARE(list->field("s_caption").asString(), QStringLiteral("Поддоны"));
            QCOMPARE(list->field("cnt").asInt64(), qint64(6));
            QCOMPARE(Cell(m_fx.ivanov, 7782, 1, m_fx.group, 7), QStringLiteral("no row"));  // its only day moved
            QCOMPARE(Cell(m_fx.ivanov, 7782, 1, m_group2, 7), QStringLiteral("6"));

            m_list->Button7Click();  // answered No
            QCOMPARE(list->recordCount(), 1);
            msgs.answer(app::IDYES);
            m_list->Button7Click();
            QCOMPARE(msgs.shown().back().text, QStringLiteral("Удалить позицию из списка?"));
            QCOMPARE(msgs.shown().back().flags, app::MB_YESNO | app::MB_ICONQUESTION | app::MB_DEFBUTTON2);  // "Нет" the default
            QCOMPARE(list->recordCount(), 0);
            QCOMPARE(Cell(m_fx.ivanov, 7782, 1, m_group2, 7), QStringLiteral("no row"));
        };
        m_list->OpenFor(kTuesday);
        QCOMPARE(Count("fatigue"), QStringLiteral("0"));
    }

    // "Расчитать ср.сд." in the window computes the month of the list's date and shows the new rates.
    void averageRateFromTheWindow() {
        Windows w;
        m_fx.addEntry(*m_db, m_fx.ivanov, QDate(2026, 4, 1), 1, 100, 0, 1.5, 10);
        AddHours(m_dm->ADO_DB, Draft(m_fx.ivanov, 7778));
        w.scripts["TForm25"] = [&] {
            QCOMPARE(m_list->fatigue->field("price").asString(), QStringLiteral("420"));
            m_list->Button1Click();
            QCOMPARE(m_list->fatigue->field("price").asString(), QStringLiteral("15"));
            QCOMPARE(m_list->fatigue->field("summ").asString(), QStringLiteral("120"));
        };
        m_list->OpenFor(kTuesday);
    }
};

QTEST_MAIN(TestHours)
#include "test_hours.moc"
