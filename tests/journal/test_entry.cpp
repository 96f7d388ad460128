// Saving a shift entry with its time-sheet day, and the auxiliary workers of an entry.
#include "../support/Fixture.h"
#include "../support/LockWait.h"
#include "../support/MessageScript.h"
#include "../support/OtherClient.h"
#include "../support/Refusal.h"
#include "../support/TestDb.h"
#include "windows/ui/Messages.h"
#include "windows/app/Unit6.h"
#include "db/Transaction.h"
#include "db/Command.h"
#include "db/DbError.h"
#include "db/ErrorText.h"
#include "core/journal/Statements.h"
#include "core/journal/ShiftDay.h"
#include "core/journal/ShiftEntry.h"
#include "core/refbooks/Products.h"
#include "core/refbooks/Workers.h"

#include <QtTest>
#include <memory>

using namespace journal;
using testsupport::Fixture;
using testsupport::MessageScript;
using testsupport::OtherClient;
using testsupport::RefusalOf;
using testsupport::TestDb;
using testsupport::LockWaiters;
using testsupport::WaitedFor;

namespace {
db::Decimal D(const char* text) { return db::Decimal::Parse(QString::fromLatin1(text)).value(); }
const db::Decimal kTeamRate = D("87.5");  // 0.7 × 10 × 100 ÷ 8
}  // namespace

class TestEntry : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    Fixture m_fx;
    std::unique_ptr<TDataModule6> m_dm;
    const QDate m_day{2026, 4, 7};

    EntryDraft Draft(int worker, int smena = 1, int color = 0) const {
        EntryDraft d = m_fx.draft(worker, m_day);
        d.smena = smena;
        d.color = color;
        return d;
    }
    QString Q(const QString& sql) const { return m_db->scalar(sql); }
    QString Day(int worker, int smena, int day) const {
        // "-": no hours that day, whether the row keeps other days or went with its last one
        return Q(QStringLiteral("select coalesce((select d%1::text from accounts_dep.h_tabel where w_id=%2 and smena=%3 and month=4 "
                                "and year=2026), '-')")
                     .arg(day).arg(worker).arg(smena));
    }
    // The entry as the journal shows it, for the editor's check that nobody changed it meanwhile.
    EntrySnapshot Shown(qint64 id) const {
        db::Dataset* q = m_dm->Smena1;
        q->setParam("data", m_day);
        q->setParam("ok", "ta");
        q->reopen();
        [&] { QVERIFY(q->locate("id", id)); }();
        return SnapshotOf(*q);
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
        const qint64 first = SaveEntry(m_dm->ADO_DB, Draft(m_fx.ivanov));
        QVERIFY(first > 0);
        QCOMPARE(Day(m_fx.ivanov, 1, 7), QStringLiteral("8"));
        QCOMPARE(Day(m_fx.ivanov, 1, 6), QStringLiteral("-"));
        EntryDraft second = Draft(m_fx.ivanov);
        second.color = 3;
        second.hours = QStringLiteral("3");
        SaveEntry(m_dm->ADO_DB, second);
        QCOMPARE(Day(m_fx.ivanov, 1, 7), QStringLiteral("11"));
        QCOMPARE(Q(QStringLiteral("select count(*) from accounts_dep.h_tabel")), QStringLiteral("1"));
        const QString row = Q(QStringLiteral("select ok||'/'||kol_vo||'/'||brak||'/'||time||'/'||cena||'/'||vvod::date||'/'||prize "
                                             "from accounts_dep.smena where id=%1").arg(first));
        QCOMPARE(row, QStringLiteral("no/100/0/8/10/%1/0").arg(QDate::currentDate().toString(Qt::ISODate)));
    }

    void priceStoredWithAPoint() {
        QLocale::setDefault(QLocale(QLocale::Russian));
        EntryDraft d = Draft(m_fx.ivanov);
        d.piecePrice = D("1.23456");
        const qint64 r = SaveEntry(m_dm->ADO_DB, d);
        QLocale::setDefault(QLocale::c());
        QCOMPARE(Q(QStringLiteral("select cena from accounts_dep.smena where id=%1").arg(r)), QStringLiteral("1.2346"));
    }

    void duplicates() {
        const qint64 r = SaveEntry(m_dm->ADO_DB, Draft(m_fx.ivanov));
        // the same combination again (add or copy): refused, nothing written
        QCOMPARE(RefusalOf([&] { SaveEntry(m_dm->ADO_DB, Draft(m_fx.ivanov)); }), QStringLiteral("Позиция с такими параметрами уже заведена!"));
        QVERIFY(!m_dm->ADO_DB.inTransaction());
        QCOMPARE(Q(QStringLiteral("select count(*) from accounts_dep.smena")), QStringLiteral("1"));
        // another colour, shift or worker is another entry
        QVERIFY(SaveEntry(m_dm->ADO_DB, Draft(m_fx.ivanov, 1, 2)) > 0);
        QVERIFY(SaveEntry(m_dm->ADO_DB, Draft(m_fx.ivanov, 3)) > 0);
        const qint64 other = SaveEntry(m_dm->ADO_DB, Draft(m_fx.petrov));
        // change: the row itself is no duplicate; turning it into another existing row is
        QVERIFY(SaveEntry(m_dm->ADO_DB, Draft(m_fx.ivanov), r) > 0);
        QCOMPARE(RefusalOf([&] { SaveEntry(m_dm->ADO_DB, Draft(m_fx.ivanov), other); }), QStringLiteral("Позиция с такими параметрами уже заведена!"));
        QCOMPARE(Q(QStringLiteral("select w_id from accounts_dep.smena where id=%1").arg(other)), QString::number(m_fx.petrov));
    }

    void changeKeepsStatusAndMovesTheDay() {
        const qint64 r = SaveEntry(m_dm->ADO_DB, Draft(m_fx.ivanov));
        m_db->exec(QStringLiteral("update accounts_dep.smena set ok='ok', prize=15, id_doc=4, vvod='2020-01-01' where id=%1").arg(r));
        EntryDraft moved = Draft(m_fx.petrov);
        moved.date = m_day.addDays(1);
        moved.hours = QStringLiteral("6");
        QVERIFY(SaveEntry(m_dm->ADO_DB, moved, r) > 0);
        QCOMPARE(Q(QStringLiteral("select ok||'/'||prize||'/'||id_doc||'/'||vvod::date||'/'||w_id from accounts_dep.smena where id=%1").arg(r)),
                 QStringLiteral("ok/0/0/%1/%2").arg(QDate::currentDate().toString(Qt::ISODate)).arg(m_fx.petrov));
        QCOMPARE(Day(m_fx.petrov, 1, 8), QStringLiteral("6"));
        QCOMPARE(Day(m_fx.ivanov, 1, 7), QStringLiteral("-"));  // the day it left holds no hours any more
    }

    void failureInTheMiddleLeavesNothing() {
        MessageScript msgs;
        SaveEntry(m_dm->ADO_DB, Draft(m_fx.ivanov));
        m_db->exec(QStringLiteral(
            "create function pg_temp_fail() returns trigger language plpgsql as $$ begin raise exception 'время табеля недоступно'; end $$;"
            "create trigger fail_h before insert or update on accounts_dep.h_tabel for each row execute function pg_temp_fail();"));
        EntryDraft d = Draft(m_fx.ivanov);
        d.color = 5;
        QVERIFY_THROWS_EXCEPTION(db::DbError, SaveEntry(m_dm->ADO_DB, d));
        m_db->exec(QStringLiteral("drop trigger fail_h on accounts_dep.h_tabel; drop function pg_temp_fail();"));
        QCOMPARE(Q(QStringLiteral("select count(*) from accounts_dep.smena")), QStringLiteral("1"));
        QCOMPARE(Day(m_fx.ivanov, 1, 7), QStringLiteral("8"));
        QVERIFY(!m_dm->ADO_DB.inTransaction());
        EntryDraft bad = Draft(m_fx.ivanov);
        bad.kolVo = QStringLiteral("1; drop table accounts_dep.smena");
        QVERIFY(!RefusalOf([&] { SaveEntry(m_dm->ADO_DB, bad); }).isEmpty());
        QCOMPARE(Q(QStringLiteral("select count(*) from accounts_dep.smena")), QStringLiteral("1"));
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
        QString refusal;
        QVERIFY(WaitedFor(*m_db, hold, [&] { refusal = RefusalOf([&] { SaveEntry(other.ADO_DB, Draft(m_fx.ivanov)); }); }));
        QCOMPARE(refusal, QStringLiteral("Позиция с такими параметрами уже заведена!"));
        QCOMPARE(Q(QStringLiteral("select count(*) from accounts_dep.smena")), QStringLiteral("1"));
    }

    void draftLimits_data() {
        QTest::addColumn<QString>("kolVo");
        QTest::addColumn<QString>("brak");
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("defects equal the quantity") << "10" << "10" << "8" << "";
        QTest::newRow("a whole day") << "10" << "0" << "24" << "";
        QTest::newRow("defects above the quantity") << "10" << "11" << "8" << "Брак не может быть больше количества!";
        QTest::newRow("more than a day") << "10" << "0" << "25" << "Время одной позиции не может быть больше 24 часов!";
        QTest::newRow("quantity too large") << "1000000000" << "0" << "8" << "Количество не может быть больше 999999999!";
        QTest::newRow("a quantity beyond any integer") << "99999999999999999999999" << "0" << "8"
                                                       << "Количество не может быть больше 999999999!";
        QTest::newRow("defects beyond their column") << "50000" << "40000" << "8" << "Брак не может быть больше 32767!";
        QTest::newRow("hours beyond any integer") << "1" << "0" << "99999999999999999999" << "Время одной позиции не может быть больше 24 часов!";
        QTest::newRow("no number") << "1; drop table accounts_dep.smena" << "0" << "8" << "Поле «Кол-во» должно содержать целое число!";
    }
    // Numbers an entry cannot hold are refused with the reason, before anything is written: never a
    // negative amount, never "smallint out of range".
    void draftLimits() {
        QFETCH(QString, kolVo);
        QFETCH(QString, brak);
        QFETCH(QString, hours);
        QFETCH(QString, refusal);
        EntryDraft d = Draft(m_fx.ivanov);
        d.kolVo = kolVo;
        d.brak = brak;
        d.hours = hours;
        QCOMPARE(DraftError(d), refusal);
        MessageScript msgs;
        QCOMPARE(RefusalOf([&] { SaveEntry(m_dm->ADO_DB, d); }), refusal);
        QCOMPARE(Q(QStringLiteral("select count(*) from accounts_dep.smena")), refusal.isEmpty() ? QStringLiteral("1") : QStringLiteral("0"));
        QVERIFY(msgs.shown().empty());  // the core shows nothing: the window says it
    }

    // A day whose total no longer fits the time-sheet cell is refused as a whole, with a message.
    void dayTotalBeyondTheCell() {
        m_fx.addEntry(*m_db, m_fx.ivanov, m_day, 1, 1, 0, 1, 20000);
        m_fx.addEntry(*m_db, m_fx.ivanov, m_day, 1, 2, 0, 1, 12767);
        EntryDraft d = Draft(m_fx.ivanov);
        d.color = 9;
        d.hours = QStringLiteral("1");
        try {
            SaveEntry(m_dm->ADO_DB, d);
            QFAIL("the save went through");
        } catch (const db::Refused& e) {
            QVERIFY2(e.text().contains(QStringLiteral("32768 ч.")) && e.text().contains(QStringLiteral("не помещается в табель")),
                     qPrintable(e.text()));
        }
        QCOMPARE(Q(QStringLiteral("select count(*) from accounts_dep.smena")), QStringLiteral("2"));
        QVERIFY(!m_dm->ADO_DB.inTransaction());
    }

    // Staging rows are keyed by the entry and by the client: no staging under 0, and two editors
    // working on the same entry never list, save or drop each other's helpers.
    void stagingBelongsToItsClient() {
        const qint64 e = SaveEntry(m_dm->ADO_DB, Draft(m_fx.ivanov));
        QVERIFY_THROWS_EXCEPTION(db::UsageError, StageMember(m_dm->ADO_DB, m_dm->StagingOwner, 0, m_fx.petrov, kTeamRate, 4));
        auto other = OtherClient(*m_db);
        StageMember(m_dm->ADO_DB, m_dm->StagingOwner, e, m_fx.petrov, kTeamRate, 4);
        StageMember(other->ADO_DB, other->StagingOwner, e, m_fx.ivanov, kTeamRate, 2);
        const auto listed = [&](TDataModule6& dm) {
            db::Dataset list(dm.ADO_DB);
            list.setSql(journal::Sql().stagedMembers);
            list.setParam("s_id", e);
            list.setParam("owner", dm.StagingOwner);
            list.open();
            return list.recordCount() == 1 ? list.field("id").asInt64() : -1;
        };
        QCOMPARE(listed(*m_dm), qint64(m_fx.petrov));
        QCOMPARE(listed(*other), qint64(m_fx.ivanov));
        DropStaged(m_dm->ADO_DB, m_dm->StagingOwner, e);  // this editor closes: the other's helper stays staged
        QCOMPARE(listed(*other), qint64(m_fx.ivanov));
        DropStaged(m_dm->ADO_DB, m_dm->StagingOwner, 0);
        QCOMPARE(Q(QStringLiteral("select count(*) from accounts_dep.person_temp")), QStringLiteral("1"));
        QCOMPARE(SaveMembers(m_dm->ADO_DB, m_dm->StagingOwner, e, m_fx.product, m_day, 1, 0), 0);  // nothing of the other's
        QCOMPARE(SaveMembers(other->ADO_DB, other->StagingOwner, e, m_fx.product, m_day, 1, 0), 1);
        QCOMPARE(Q(QStringLiteral("select string_agg(w_id::text, ',') from accounts_dep.smena where o_id=7779")),
                 QString::number(m_fx.ivanov));
    }

    // A delete racing another client's add for the same worker and day: the day ends up holding the
    // hours of the entries that remain.
    void concurrentDeleteKeepsTheSheet() {
        EntryDraft a = Draft(m_fx.ivanov, 1, 1), b = Draft(m_fx.ivanov, 1, 2), c = Draft(m_fx.ivanov, 1, 3);
        a.hours = b.hours = QStringLiteral("3");
        const qint64 first = SaveEntry(m_dm->ADO_DB, a);
        SaveEntry(m_dm->ADO_DB, b);
        QCOMPARE(Day(m_fx.ivanov, 1, 7), QStringLiteral("6"));
        auto other = OtherClient(*m_db);
        db::Transaction adding(other->ADO_DB);
        QVERIFY(SaveEntry(other->ADO_DB, c) > 0);  // 8 hours, not committed yet
        bool deleted = false;
        QVERIFY(WaitedFor(*m_db, adding, [&] { deleted = DeleteEntry(m_dm->ADO_DB, first); }));
        QVERIFY(deleted);
        QCOMPARE(Q(QStringLiteral("select sum(time) from accounts_dep.smena where w_id=%1").arg(m_fx.ivanov)), QStringLiteral("11"));
        QCOMPARE(Day(m_fx.ivanov, 1, 7), QStringLiteral("11"));
    }

    // Moving an entry, and saving a team, write the days of every worker concerned: each of those
    // writes waits for a save in progress of any of them.
    void everyWorkerTouchedIsLocked() {
        const qint64 id = SaveEntry(m_dm->ADO_DB, Draft(m_fx.ivanov));
        auto other = OtherClient(*m_db);
        {
            db::Transaction hold(other->ADO_DB);
            LockWorkers(other->ADO_DB, {m_fx.ivanov});  // a save of Ivanov's in progress
            qint64 moved = 0;
            QVERIFY(WaitedFor(*m_db, hold, [&] { moved = SaveEntry(m_dm->ADO_DB, Draft(m_fx.petrov), id); }));
            QCOMPARE(moved, id);
        }
        QCOMPARE(Day(m_fx.ivanov, 1, 7), QStringLiteral("-"));
        QCOMPARE(Day(m_fx.petrov, 1, 7), QStringLiteral("8"));
        StageMember(m_dm->ADO_DB, m_dm->StagingOwner, id, m_fx.ivanov, kTeamRate, 4);
        {
            db::Transaction hold(other->ADO_DB);
            LockWorkers(other->ADO_DB, {m_fx.ivanov});
            int saved = 0;
            QVERIFY(WaitedFor(*m_db, hold, [&] { saved = SaveMembers(m_dm->ADO_DB, m_dm->StagingOwner, id, m_fx.product, m_day, 1, 0); }));
            QCOMPARE(saved, 1);
        }
        QCOMPARE(Day(m_fx.ivanov, 1, 7), QStringLiteral("4"));
    }

    // A worker's delete and a save of his entry exclude each other: a save in progress is waited for
    // and keeps him; a save after his delete is refused.
    void workerDeleteAndSaveExcludeEachOther() {
        auto other = OtherClient(*m_db);
        {
            db::Transaction saving(other->ADO_DB);
            QVERIFY(SaveEntry(other->ADO_DB, Draft(m_fx.petrov)) > 0);
            refbooks::WorkerUsage usage;
            QVERIFY(WaitedFor(*m_db, saving, [&] { usage = refbooks::DeleteWorker(m_dm->ADO_DB, m_fx.petrov); }));
            QCOMPARE(usage.entries, qint64(1));
        }
        QCOMPARE(Q(QStringLiteral("select count(*) from accounts_dep.person where id=%1").arg(m_fx.petrov)), QStringLiteral("1"));

        refbooks::AddWorker(m_dm->ADO_DB, QStringLiteral("Новиков Н.Н."), QString());
        const int novikov = Q(QStringLiteral("select id from accounts_dep.person where fio='Новиков Н.Н.'")).toInt();
        QVERIFY(!refbooks::DeleteWorker(other->ADO_DB, novikov).any());
        QCOMPARE(RefusalOf([&] { SaveEntry(m_dm->ADO_DB, Draft(novikov)); }),
                 QStringLiteral("Работник удалён из справочника другим пользователем. Выберите работника заново."));
        QCOMPARE(Q(QStringLiteral("select count(*) from accounts_dep.smena where w_id=%1").arg(novikov)), QStringLiteral("0"));
        // a team member deleted after he was staged: nothing of the team is written, his row goes
        const qint64 id = SaveEntry(m_dm->ADO_DB, Draft(m_fx.ivanov));
        refbooks::AddWorker(m_dm->ADO_DB, QStringLiteral("Орлов О.О."), QString());
        const int orlov = Q(QStringLiteral("select id from accounts_dep.person where fio='Орлов О.О.'")).toInt();
        StageMember(m_dm->ADO_DB, m_dm->StagingOwner, id, orlov, kTeamRate, 4);
        StageMember(m_dm->ADO_DB, m_dm->StagingOwner, id, m_fx.ivanov, kTeamRate, 2);
        QVERIFY(!refbooks::DeleteWorker(other->ADO_DB, orlov).any());
        QVERIFY_THROWS_EXCEPTION(db::Refused, SaveMembers(m_dm->ADO_DB, m_dm->StagingOwner, id, m_fx.product, m_day, 1, 0));
        QCOMPARE(Q(QStringLiteral("select count(*) from accounts_dep.smena where o_id=7779")), QStringLiteral("0"));
        QCOMPARE(SaveMembers(m_dm->ADO_DB, m_dm->StagingOwner, id, m_fx.product, m_day, 1, 0), 1);  // the one left
        // the entry itself deleted by another client while its team was staged: nothing written, the
        // staged rows go
        const qint64 gone = id;
        StageMember(m_dm->ADO_DB, m_dm->StagingOwner, gone, m_fx.petrov, kTeamRate, 4);
        QVERIFY(DeleteEntry(other->ADO_DB, gone));
        QCOMPARE(RefusalOf([&] { SaveMembers(m_dm->ADO_DB, m_dm->StagingOwner, gone, m_fx.product, m_day, 1, 0); }),
                 QStringLiteral("Позицию удалил другой пользователь, пока заводили подсобных рабочих. Подсобные рабочие не сохранены."));
        QCOMPARE(Q(QStringLiteral("select count(*) from accounts_dep.smena where o_id=7779")), QStringLiteral("1"));
        QCOMPARE(Q(QStringLiteral("select count(*) from accounts_dep.person_temp where id_smena=%1").arg(gone)), QStringLiteral("0"));
    }

    // Two editors on one entry: the second save finds the row changed since it was read and says so;
    // a status accepted meanwhile is no conflict; a row deleted meanwhile is not written again.
    void changedOrDeletedMeanwhile() {
        const qint64 id = SaveEntry(m_dm->ADO_DB, Draft(m_fx.ivanov));
        EntryDraft d = Draft(m_fx.ivanov);
        d.original = Shown(id);
        m_db->exec(QStringLiteral("update accounts_dep.smena set ok='ok' where id=%1").arg(id));
        d.kolVo = QStringLiteral("90");
        QVERIFY(SaveEntry(m_dm->ADO_DB, d, id) > 0);

        d.original = Shown(id);
        m_db->exec(QStringLiteral("update accounts_dep.smena set kol_vo=95 where id=%1").arg(id));  // the first editor's save
        d.kolVo = QStringLiteral("80");
        QCOMPARE(RefusalOf([&] { SaveEntry(m_dm->ADO_DB, d, id); }), QStringLiteral("Позицию изменил другой пользователь, пока она была открыта. Изменения не сохранены: закройте окно, обновите список и внесите их заново."));
        QCOMPARE(Q(QStringLiteral("select kol_vo||'/'||ok from accounts_dep.smena where id=%1").arg(id)), QStringLiteral("95/ok"));

        d.original = Shown(id);
        m_db->exec(QStringLiteral("delete from accounts_dep.smena where id=%1").arg(id));
        QCOMPARE(RefusalOf([&] { SaveEntry(m_dm->ADO_DB, d, id); }), QStringLiteral("Позицию удалил другой пользователь. Изменения не сохранены."));
        QCOMPARE(Q(QStringLiteral("select count(*) from accounts_dep.smena")), QStringLiteral("0"));
        QCOMPARE(Day(m_fx.ivanov, 1, 7), QStringLiteral("8"));  // nothing written for the gone row
    }

    // A change of an entry racing another client's move of it to a lower worker: the save finds the new
    // owner only after it holds the old owner's (higher) lock, and never waits for a lower lock after a
    // higher one. Free, the new owner's lock is taken at once and the save goes through with both days
    // rewritten; held by a client that in turn waits for the save's lock, the save is refused "busy"
    // instead of deadlocking, and that client goes on.
    void saveRacingAMove() {
        QVERIFY(m_fx.ivanov < m_fx.petrov);
        const qint64 id = SaveEntry(m_dm->ADO_DB, Draft(m_fx.petrov));
        auto mover = OtherClient(*m_db);
        {
            db::Transaction moving(mover->ADO_DB);
            QCOMPARE(SaveEntry(mover->ADO_DB, Draft(m_fx.ivanov), id), id);  // holds Ivanov's and Petrov's locks
            EntryDraft back = Draft(m_fx.petrov);
            back.hours = QStringLiteral("6");
            qint64 saved = 0;
            QVERIFY(WaitedFor(*m_db, moving, [&] { saved = SaveEntry(m_dm->ADO_DB, back, id); }));
            QCOMPARE(saved, id);
        }
        QCOMPARE(Q(QStringLiteral("select w_id||'/'||time from accounts_dep.smena where id=%1").arg(id)),
                 QStringLiteral("%1/6").arg(m_fx.petrov));
        QCOMPARE(Day(m_fx.ivanov, 1, 7), QStringLiteral("-"));
        QCOMPARE(Day(m_fx.petrov, 1, 7), QStringLiteral("6"));

        auto third = OtherClient(*m_db);
        {
            db::Transaction moving(mover->ADO_DB);
            QCOMPARE(SaveEntry(mover->ADO_DB, Draft(m_fx.ivanov), id), id);
            // a third client wants Ivanov, then Petrov (in order): it gets Ivanov when the move commits
            std::atomic<bool> thirdDone{false};
            QString thirdError;
            std::thread t3([&] {
                try {
                    db::Transaction t(third->ADO_DB);
                    LockWorkers(third->ADO_DB, {m_fx.ivanov, m_fx.petrov});
                    t.commit();
                } catch (const std::exception& e) {
                    thirdError = QString::fromUtf8(e.what());
                }
                thirdDone = true;
            });
            const bool queued = LockWaiters(*m_db, 1);  // the third client waits for Ivanov
            QString refusal;
            QVERIFY(WaitedFor(*m_db, moving, [&] { refusal = RefusalOf([&] { SaveEntry(m_dm->ADO_DB, Draft(m_fx.petrov), id); }); }));
            t3.join();
            QVERIFY(queued);
            QCOMPARE(refusal, QStringLiteral("Запись занята другим пользователем, повторите."));
            QVERIFY2(thirdError.isEmpty(), qPrintable(thirdError));  // no deadlock reported to either side
            QVERIFY(thirdDone);
        }
        QVERIFY(!m_dm->ADO_DB.inTransaction());
        // the refused save wrote nothing: the entry stays where the move put it
        QCOMPARE(Q(QStringLiteral("select w_id::text from accounts_dep.smena where id=%1").arg(id)), QString::number(m_fx.ivanov));
        QCOMPARE(Day(m_fx.ivanov, 1, 7), QStringLiteral("8"));
        QCOMPARE(Day(m_fx.petrov, 1, 7), QStringLiteral("-"));
    }

    // A lock held longer than the lock timeout: the save gives up with "busy, repeat", nothing written.
    void busyWorkerTimesOut() {
        auto other = OtherClient(*m_db);
        db::Transaction hold(other->ADO_DB);
        LockWorkers(other->ADO_DB, {m_fx.ivanov});
        db::SessionSettings quick;
        quick.lockTimeoutMs = 300;
        m_dm->ADO_DB.setSessionSettings(quick);
        try {
            SaveEntry(m_dm->ADO_DB, Draft(m_fx.ivanov));
            QFAIL("the save did not wait for the lock");
        } catch (const db::DbError& e) {
            QCOMPARE(e.sqlState(), QStringLiteral("55P03"));
            QCOMPARE(db::DescribeError(e).message, QStringLiteral("Запись занята другим пользователем, повторите. Ничего не изменено."));
        }
        m_dm->ADO_DB.setSessionSettings(db::SessionSettings());
        QVERIFY(!m_dm->ADO_DB.inTransaction());
        hold.rollback();
        QCOMPARE(Q(QStringLiteral("select count(*) from accounts_dep.smena")), QStringLiteral("0"));
        QVERIFY(SaveEntry(m_dm->ADO_DB, Draft(m_fx.ivanov)) > 0);  // once free, it goes
    }

    // Deleting a product with its entries takes their hours out of the time sheets, as one unit.
    void productDeleteRewritesTheDays() {
        m_db->exec(QStringLiteral("insert into cmn_gds_and_srv.gds_and_srv(s_caption, massa, id_class_item) values ('РК-700', 1, %1);"
                                  "insert into accounts_dep.oper(vid, naimen, i_id) select %2, 1, id from accounts_dep.izdel where marka='РК-700';")
                       .arg(m_fx.group).arg(m_fx.kind));
        EntryDraft kept = Draft(m_fx.ivanov);
        kept.productId = Q(QStringLiteral("select id from accounts_dep.izdel where marka='РК-700'")).toLongLong();
        kept.operId = Q(QStringLiteral("select id from accounts_dep.oper where i_id=%1").arg(kept.productId)).toLongLong();
        kept.hours = QStringLiteral("3");
        SaveEntry(m_dm->ADO_DB, kept);
        SaveEntry(m_dm->ADO_DB, Draft(m_fx.ivanov));
        EntryDraft alone = Draft(m_fx.petrov);
        alone.date = m_day.addDays(1);
        alone.hours = QStringLiteral("5");
        SaveEntry(m_dm->ADO_DB, alone);
        QCOMPARE(Day(m_fx.ivanov, 1, 7), QStringLiteral("11"));
        QCOMPARE(Day(m_fx.petrov, 1, 8), QStringLiteral("5"));
        refbooks::ProductDeletion all;
        all.operations = all.entries = all.product = true;

        m_db->exec(QStringLiteral(
            "create function pg_temp_fail() returns trigger language plpgsql as $$ begin raise exception 'табель недоступен'; end $$;"
            "create trigger fail_h before update on accounts_dep.h_tabel for each row execute function pg_temp_fail();"));
        QVERIFY_THROWS_EXCEPTION(db::DbError, refbooks::DeleteProduct(m_dm->ADO_DB, m_fx.product, all));
        m_db->exec(QStringLiteral("drop trigger fail_h on accounts_dep.h_tabel; drop function pg_temp_fail();"));
        QCOMPARE(Q(QStringLiteral("select count(*) from accounts_dep.smena")), QStringLiteral("3"));
        QCOMPARE(Q(QStringLiteral("select count(*) from accounts_dep.izdel where id=%1").arg(m_fx.product)), QStringLiteral("1"));

        refbooks::DeleteProduct(m_dm->ADO_DB, m_fx.product, all);
        QCOMPARE(Q(QStringLiteral("select count(*) from accounts_dep.smena")), QStringLiteral("1"));
        QCOMPARE(Day(m_fx.ivanov, 1, 7), QStringLiteral("3"));
        QCOMPARE(Day(m_fx.petrov, 1, 8), QStringLiteral("-"));
    }

    void memberRate_data() {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("good");
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QString>("rate");
        QTest::newRow("team example") << "10" << "100" << "8" << "87.50";
        QTest::newRow("defects equal the quantity") << "10" << "0" << "8" << "0.00";
        QTest::newRow("to kopecks") << "1.255" << "7" << "3" << "2.05";
        // 0.7 × 0.25 × 1 ÷ 7 = 0.025 exactly: the half goes to the even kopeck
        QTest::newRow("half to even, down") << "0.25" << "1" << "7" << "0.02";
        QTest::newRow("half to even, up") << "0.75" << "1" << "7" << "0.08";
        // 0.7 × 2.65 × 1.2 (a price picked in shift 3) × 3 ÷ 1: 6.678, not 6.677999…
        QTest::newRow("picked price") << "3.18" << "3" << "1" << "6.68";
        QTest::newRow("no hours, no division") << "10" << "100" << "0" << "0.00";
    }
    // 0.7 × piece price × good pieces ÷ entry hours, rounded once to kopecks, halves to even.
    void memberRate() {
        QFETCH(QString, price);
        QFETCH(QString, good);
        QFETCH(QString, hours);
        QFETCH(QString, rate);
        const db::Decimal r = MemberRate(D(price.toLatin1().constData()), D(good.toLatin1().constData()), D(hours.toLatin1().constData()));
        QCOMPARE(r.toString(u".", 2), rate);
        QCOMPARE(r, r.rounded(2, db::Rounding::HalfEven));  // already kopecks
    }

    void teamSave() {
        const qint64 r = SaveEntry(m_dm->ADO_DB, Draft(m_fx.ivanov));
        const db::Decimal rate = MemberRate(10, 100, 8);
        m_dm->DecimalSep = QStringLiteral(",");  // a comma setting must not break the team's amounts
        StageMember(m_dm->ADO_DB, m_dm->StagingOwner, r, m_fx.petrov, rate, 4);
        StageMember(m_dm->ADO_DB, m_dm->StagingOwner, r, m_fx.ivanov, rate, 2);
        db::Dataset list(m_dm->ADO_DB);
        list.setSql(journal::Sql().stagedMembers);
        list.setParam("s_id", r);
        list.setParam("owner", m_dm->StagingOwner);
        list.open();
        QCOMPARE(list.recordCount(), 2);
        QVERIFY(list.locate("id", m_fx.petrov));
        QCOMPARE(list.field("f_count").asFloat(), 350.0);
        QCOMPARE(list.field("fio").asString(), QStringLiteral("Петров П.П."));

        QCOMPARE(SaveMembers(m_dm->ADO_DB, m_dm->StagingOwner, r, m_fx.product, m_day, 1, 0), 2);
        QCOMPARE(Q(QStringLiteral("select kol_vo||'/'||cena||'/'||time||'/'||ok||'/'||brak||'/'||i_id from accounts_dep.smena "
                                  "where o_id=7779 and w_id=%1").arg(m_fx.petrov)),
                 QStringLiteral("1/350/4/no/0/%1").arg(m_fx.product));
        QCOMPARE(Q(QStringLiteral("select cena from accounts_dep.smena where o_id=7779 and w_id=%1").arg(m_fx.ivanov)), QStringLiteral("175"));
        QCOMPARE(Q(QStringLiteral("select count(*) from accounts_dep.person_temp")), QStringLiteral("0"));
        // the main entry is untouched; the helpers' hours are in their days
        QCOMPARE(Q(QStringLiteral("select cena||'/'||kol_vo from accounts_dep.smena where id=%1").arg(r)), QStringLiteral("10/100"));
        QCOMPARE(Day(m_fx.petrov, 1, 7), QStringLiteral("4"));
        QCOMPARE(Day(m_fx.ivanov, 1, 7), QStringLiteral("10"));
        m_dm->DecimalSep.clear();
    }

    void teamDroppedWhenNotSaved() {
        const qint64 r = SaveEntry(m_dm->ADO_DB, Draft(m_fx.ivanov));
        StageMember(m_dm->ADO_DB, m_dm->StagingOwner, r, m_fx.petrov, kTeamRate, 4);
        DropStaged(m_dm->ADO_DB, m_dm->StagingOwner, r);
        QCOMPARE(Q(QStringLiteral("select count(*) from accounts_dep.person_temp")), QStringLiteral("0"));
        QCOMPARE(Q(QStringLiteral("select count(*) from accounts_dep.smena where o_id=7779")), QStringLiteral("0"));
    }
};

QTEST_MAIN(TestEntry)
#include "test_entry.moc"
