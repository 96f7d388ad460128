// Saving a shift entry with its time-sheet day, and the auxiliary workers of an entry.
#include "../support/Fixture.h"
#include "../support/TestDb.h"
#include "app/Startup.h"
#include "app/Unit6.h"
#include "db/Transaction.h"
#include "db/Command.h"
#include "db/DbError.h"
#include "journal/ShiftEntry.h"

#include <QtTest>
#include <atomic>
#include <memory>
#include <thread>

using namespace journal;
using testsupport::Fixture;
using testsupport::MessageScript;
using testsupport::TestDb;

class TestEntry : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    Fixture m_fx;
    std::unique_ptr<TDataModule6> m_dm;
    const QDate m_day{2026, 4, 7};

    EntryDraft Draft(int worker, int smena = 1, int color = 0) const {
        EntryDraft d;
        d.workerId = worker;
        d.operId = m_fx.oper;
        d.productId = m_fx.product;
        d.piecePrice = 10;
        d.kolVo = QStringLiteral("100");
        d.brak = QStringLiteral("0");
        d.hours = QStringLiteral("8");
        d.date = m_day;
        d.smena = smena;
        d.color = color;
        return d;
    }
    QString Q(const QString& sql) const { return m_db->scalar(sql); }
    QString Day(int worker, int smena, int day) const {
        return Q(QStringLiteral("select coalesce(d%1::text, '-') from accounts_dep.h_tabel where w_id=%2 and smena=%3 and month=4 and year=2026")
                     .arg(day).arg(worker).arg(smena));
    }

private slots:
    void initTestCase() {
        m_db = std::make_unique<TestDb>();
        m_fx = Fixture::Create(*m_db);
        m_dm = std::make_unique<TDataModule6>();
        QVERIFY(app::ConnectDataModule(*m_dm, m_db->args()));
    }
    void cleanupTestCase() {
        m_dm.reset();
        m_db.reset();
    }
    void init() { m_db->exec(QStringLiteral("delete from accounts_dep.smena; delete from accounts_dep.h_tabel; delete from accounts_dep.person_temp;")); }

    void rounding_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("text");
        QTest::newRow("1.23456 to 4") << 1.23456 << 4 << "1.2346";
        QTest::newRow("half to even down") << 1.23445 << 4 << "1.2344";
        QTest::newRow("half to even up") << 1.23455 << 4 << "1.2346";
        QTest::newRow("2.4 times 1.255") << 1.255 * 2.4 << 4 << "3.012";
        QTest::newRow("whole number") << 10.0 << 4 << "10";
        QTest::newRow("kopecks half even") << 0.125 << 2 << "0.12";
        QTest::newRow("87.5") << 87.5 << 2 << "87.5";
        QTest::newRow("negative zero") << -0.00001 << 4 << "0";
    }
    void rounding() {
        QFETCH(double, x);
        QFETCH(int, places);
        QFETCH(QString, text);
        QCOMPARE(GeneralNumber(RoundHalfEven(x, places), QLocale::c()), text);
        QCOMPARE(GeneralNumber(RoundHalfEven(x, places), QLocale(QLocale::Russian)), QString(text).replace('.', ','));
    }

    void paintingKind() {
        QLocale::setDefault(QLocale(QLocale::Russian));
        QVERIFY(IsPaintingKind(QStringLiteral("РК-500; Порошковая КРАСКА; Готовая продукция")));
        QVERIFY(!IsPaintingKind(QStringLiteral("РК-500; Грунтовка краской; Готовая продукция")));  // another word form
        QVERIFY(IsPaintingKind(QStringLiteral("КБ; покраска; Заготовки")));
        QVERIFY(!IsPaintingKind(QStringLiteral("КБ; Сварка; Заготовки")));
        QLocale::setDefault(QLocale::c());
    }

    // The first entry of a worker's month and shift creates his row with that day alone; later
    // entries rewrite the day with the day's total.
    void timeSheetDay() {
        const SaveResult first = SaveEntry(*m_dm, Draft(m_fx.ivanov));
        QCOMPARE(first.outcome, SaveOutcome::Saved);
        QVERIFY(first.entryId > 0);
        QCOMPARE(Day(m_fx.ivanov, 1, 7), QStringLiteral("8"));
        QCOMPARE(Day(m_fx.ivanov, 1, 6), QStringLiteral("-"));
        EntryDraft second = Draft(m_fx.ivanov);
        second.color = 3;
        second.hours = QStringLiteral("3");
        SaveEntry(*m_dm, second);
        QCOMPARE(Day(m_fx.ivanov, 1, 7), QStringLiteral("11"));
        QCOMPARE(Q(QStringLiteral("select count(*) from accounts_dep.h_tabel")), QStringLiteral("1"));
        const QString row = Q(QStringLiteral("select ok||'/'||kol_vo||'/'||brak||'/'||time||'/'||cena||'/'||vvod::date||'/'||prize "
                                             "from accounts_dep.smena where id=%1").arg(first.entryId));
        QCOMPARE(row, QStringLiteral("no/100/0/8/10/%1/0").arg(QDate::currentDate().toString(Qt::ISODate)));
    }

    void priceStoredWithAPoint() {
        QLocale::setDefault(QLocale(QLocale::Russian));
        EntryDraft d = Draft(m_fx.ivanov);
        d.piecePrice = 1.23456;
        const SaveResult r = SaveEntry(*m_dm, d);
        QLocale::setDefault(QLocale::c());
        QCOMPARE(Q(QStringLiteral("select cena from accounts_dep.smena where id=%1").arg(r.entryId)), QStringLiteral("1.2346"));
    }

    void duplicates() {
        MessageScript msgs;
        const SaveResult r = SaveEntry(*m_dm, Draft(m_fx.ivanov));
        // the same combination again (add or copy): refused, nothing written
        QCOMPARE(SaveEntry(*m_dm, Draft(m_fx.ivanov)).outcome, SaveOutcome::Duplicate);
        QVERIFY(!m_dm->ADO_DB.inTransaction());
        QCOMPARE(msgs.shown().size(), size_t(1));
        QCOMPARE(msgs.shown()[0].text, QStringLiteral("Позиция с такими параметрами уже заведена!"));
        QCOMPARE(msgs.shown()[0].flags, 16);
        QCOMPARE(Q(QStringLiteral("select count(*) from accounts_dep.smena")), QStringLiteral("1"));
        // another colour, shift or worker is another entry
        QCOMPARE(SaveEntry(*m_dm, Draft(m_fx.ivanov, 1, 2)).outcome, SaveOutcome::Saved);
        QCOMPARE(SaveEntry(*m_dm, Draft(m_fx.ivanov, 3)).outcome, SaveOutcome::Saved);
        const SaveResult other = SaveEntry(*m_dm, Draft(m_fx.petrov));
        // change: the row itself is no duplicate; turning it into another existing row is
        QCOMPARE(SaveEntry(*m_dm, Draft(m_fx.ivanov), r.entryId).outcome, SaveOutcome::Saved);
        QCOMPARE(SaveEntry(*m_dm, Draft(m_fx.ivanov), other.entryId).outcome, SaveOutcome::Duplicate);
        QCOMPARE(Q(QStringLiteral("select w_id from accounts_dep.smena where id=%1").arg(other.entryId)), QString::number(m_fx.petrov));
    }

    void changeKeepsStatusAndMovesTheDay() {
        const SaveResult r = SaveEntry(*m_dm, Draft(m_fx.ivanov));
        m_db->exec(QStringLiteral("update accounts_dep.smena set ok='ok', prize=15, id_doc=4, vvod='2020-01-01' where id=%1").arg(r.entryId));
        EntryDraft moved = Draft(m_fx.petrov);
        moved.date = m_day.addDays(1);
        moved.hours = QStringLiteral("6");
        QCOMPARE(SaveEntry(*m_dm, moved, r.entryId).outcome, SaveOutcome::Saved);
        QCOMPARE(Q(QStringLiteral("select ok||'/'||prize||'/'||id_doc||'/'||vvod::date||'/'||w_id from accounts_dep.smena where id=%1").arg(r.entryId)),
                 QStringLiteral("ok/0/0/%1/%2").arg(QDate::currentDate().toString(Qt::ISODate)).arg(m_fx.petrov));
        QCOMPARE(Day(m_fx.petrov, 1, 8), QStringLiteral("6"));
        QCOMPARE(Day(m_fx.ivanov, 1, 7), QStringLiteral("-"));  // the day it left holds no hours any more
    }

    void failureInTheMiddleLeavesNothing() {
        MessageScript msgs;
        SaveEntry(*m_dm, Draft(m_fx.ivanov));
        m_db->exec(QStringLiteral(
            "create function pg_temp_fail() returns trigger language plpgsql as $$ begin raise exception 'время табеля недоступно'; end $$;"
            "create trigger fail_h before insert or update on accounts_dep.h_tabel for each row execute function pg_temp_fail();"));
        EntryDraft d = Draft(m_fx.ivanov);
        d.color = 5;
        QVERIFY_THROWS_EXCEPTION(db::DbError, SaveEntry(*m_dm, d));
        m_db->exec(QStringLiteral("drop trigger fail_h on accounts_dep.h_tabel; drop function pg_temp_fail();"));
        QCOMPARE(Q(QStringLiteral("select count(*) from accounts_dep.smena")), QStringLiteral("1"));
        QCOMPARE(Day(m_fx.ivanov, 1, 7), QStringLiteral("8"));
        QVERIFY(!m_dm->ADO_DB.inTransaction());
        QVERIFY_THROWS_EXCEPTION(db::UsageError, [&] {
            EntryDraft bad = Draft(m_fx.ivanov);
            bad.kolVo = QStringLiteral("1; drop table accounts_dep.smena");
            SaveEntry(*m_dm, bad);
        }());
    }

    // A second client saving the same combination waits for the first and then finds the duplicate.
    void concurrentSavesCannotBothWin() {
        TDataModule6 other;
        QVERIFY(app::ConnectDataModule(other, m_db->args()));
        db::Transaction hold(m_dm->ADO_DB);
        db::Command lock(m_dm->ADO_DB, QStringLiteral("select pg_advisory_xact_lock(7011, %1)").arg(m_fx.ivanov));
        lock.execute();
        m_dm->ADO_DB.executeDirect(QStringLiteral(
            "insert into accounts_dep.smena(data, smena, w_id, i_id, o_id, cena, kol_vo, brak, color, time) values "
            "('2026-04-07', 1, %1, %2, %3, 10, 100, 0, 0, 8)").arg(m_fx.ivanov).arg(m_fx.product).arg(m_fx.oper));
        MessageScript msgs;
        std::atomic<int> outcome{-1};
        std::thread second([&] { outcome = int(SaveEntry(other, Draft(m_fx.ivanov)).outcome); });
        QThread::msleep(400);
        QCOMPARE(outcome.load(), -1);  // still waiting for the first client
        hold.commit();
        second.join();
        QCOMPARE(outcome.load(), int(SaveOutcome::Duplicate));
        QCOMPARE(Q(QStringLiteral("select count(*) from accounts_dep.smena")), QStringLiteral("1"));
    }

    void memberRate_data() {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("good");
        QTest::addColumn<double>("hours");
        QTest::addColumn<double>("rate");
        QTest::newRow("team example") << 10.0 << 100.0 << 8.0 << 87.5;
        QTest::newRow("defects equal the quantity") << 10.0 << 0.0 << 8.0 << 0.0;
        QTest::newRow("to kopecks") << 1.255 << 7.0 << 3.0 << 2.05;
        QTest::newRow("no hours, no division") << 10.0 << 100.0 << 0.0 << 0.0;
    }
    void memberRate() {
        QFETCH(double, price);
        QFETCH(double, good);
        QFETCH(double, hours);
        QFETCH(double, rate);
        QCOMPARE(MemberRate(price, good, hours), rate);
    }

    void teamSave() {
        const SaveResult r = SaveEntry(*m_dm, Draft(m_fx.ivanov));
        const double rate = MemberRate(10, 100, 8);
        m_dm->DecimalSep = QStringLiteral(",");  // a comma setting must not break the team's amounts
        StageMember(*m_dm, r.entryId, m_fx.petrov, rate, 4);
        StageMember(*m_dm, r.entryId, m_fx.ivanov, rate, 2);
        db::Dataset list(m_dm->ADO_DB);
        list.setSql(StagedMembersSql());
        list.setParam("s_id", r.entryId);
        list.open();
        QCOMPARE(list.recordCount(), 2);
        QVERIFY(list.locate("id", m_fx.petrov));
        QCOMPARE(list.field("f_count").asFloat(), 350.0);
        QCOMPARE(list.field("fio").asString(), QStringLiteral("Петров П.П."));

        QCOMPARE(SaveMembers(*m_dm, r.entryId, m_fx.product, m_day, 1, 0), 2);
        QCOMPARE(Q(QStringLiteral("select kol_vo||'/'||cena||'/'||time||'/'||ok||'/'||brak||'/'||i_id from accounts_dep.smena "
                                  "where o_id=7779 and w_id=%1").arg(m_fx.petrov)),
                 QStringLiteral("1/350/4/no/0/%1").arg(m_fx.product));
        QCOMPARE(Q(QStringLiteral("select cena from accounts_dep.smena where o_id=7779 and w_id=%1").arg(m_fx.ivanov)), QStringLiteral("175"));
        QCOMPARE(Q(QStringLiteral("select count(*) from accounts_dep.person_temp")), QStringLiteral("0"));
        // the main entry is untouched; the helpers' hours are in their days
        QCOMPARE(Q(QStringLiteral("select cena||'/'||kol_vo from accounts_dep.smena where id=%1").arg(r.entryId)), QStringLiteral("10/100"));
        QCOMPARE(Day(m_fx.petrov, 1, 7), QStringLiteral("4"));
        QCOMPARE(Day(m_fx.ivanov, 1, 7), QStringLiteral("10"));
        m_dm->DecimalSep.clear();
    }

    void teamDroppedWhenNotSaved() {
        const SaveResult r = SaveEntry(*m_dm, Draft(m_fx.ivanov));
        StageMember(*m_dm, r.entryId, m_fx.petrov, 87.5, 4);
        DropStaged(*m_dm, r.entryId);
        QCOMPARE(Q(QStringLiteral("select count(*) from accounts_dep.person_temp")), QStringLiteral("0"));
        QCOMPARE(Q(QStringLiteral("select count(*) from accounts_dep.smena where o_id=7779")), QStringLiteral("0"));
    }
};

QTEST_MAIN(TestEntry)
#include "test_entry.moc"
