// Closed months: the database refuses every entry, hour record and time-sheet row dated in a closed
// month, from the program's saves and from plain SQL alike, with the "Месяц закрыт" message and
// nothing changed; the neighbouring months stay open and an opened month takes the same saves again.
#include "../support/Fixture.h"
#include "../support/LockWait.h"
#include "../support/MessageScript.h"
#include "../support/TestDb.h"
#include "windows/ui/Messages.h"
#include "windows/app/Unit6.h"
#include "db/DbError.h"
#include "db/ErrorText.h"
#include "db/Transaction.h"
#include "core/journal/Hours.h"
#include "core/journal/ShiftEntry.h"
#include "core/monthclose/MonthLock.h"
#include "core/timesheets/Rebuild.h"

#include <QtTest>
#include <functional>
#include <memory>

using testsupport::Fixture;
using testsupport::MessageScript;
using testsupport::TestDb;

namespace {
// Both dates are used as base days and shifted with addDays, so every date built from them stays
// inside its month: 10 March plus 1 or 2 days stays in March, and 7 April plus 1 day stays in
// April.
const QDate kMarch(2026, 3, 10);
const QDate kApril(2026, 4, 7);
// The closed month, given as month then year. The same month 3 and year 2026 appear as literals in
// the SQL rows and in ComputeAverageRates, so all of them must change together.
const timesheets::SheetMonth kClosed{3, 2026};
// Every refusal is compared with this whole sentence. A refusal that reaches the user by another
// route, or with the general text of a database error, therefore fails the comparison.
const QString kClosedText =
    QStringLiteral("Месяц закрыт: март 2026. Изменения за закрытый месяц не принимаются; откройте месяц, если нужно исправить.");
}  // namespace

class TestMonthLock : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    // Holds the ids of the fixture's workers and group. It is created once in initTestCase. init
    // empties only the entry, hour, sheet and lock tables, so these ids stay valid for every slot.
    Fixture m_fx;
    std::unique_ptr<TDataModule6> m_dm;
    // Set again by each init, because init deletes the rows and saves new ones with new ids.
    qint64 m_marchEntry = 0, m_aprilEntry = 0, m_marchHours = 0;

    // Answers the first value of the query as text, so counts and quantities are compared with
    // strings such as "2" and "120".
    QString Q(const QString& sql) const { return m_db->scalar(sql); }
    // The same connection that SaveEntry receives as m_dm->ADO_DB. Saves through either route run
    // on one connection.
    db::Connection& Conn() { return m_dm->ADO_DB; }

    journal::EntryDraft Entry(const QDate& date, const QString& kolVo = QStringLiteral("100")) const {
        return m_fx.draft(m_fx.ivanov, date, kolVo);
    }
    // Always drafts a maintenance-kind record for Petrov in the fixture group at rate 150. Callers
    // vary only the date and the hours.
    journal::HourDraft Hours(const QDate& date, const QString& hours = QStringLiteral("4")) const {
        journal::HourDraft d;
        d.workerId = m_fx.petrov;
        d.groupId = m_fx.group;
        d.kind = journal::kMaintenanceKind;
        d.hours = hours;
        d.kindRate = QStringLiteral("150");
        d.date = date;
        return d;
    }
    // Every stored entry, hour record, time-sheet row and history row, as one fingerprint.
    QString State() const {
        // Each table's rows are joined as text in id order, so the same rows always give the same
        // hash. Any insert, update or delete in the three tables changes it. The history table
        // counts only by its number of rows, so a refused write that still left a history row also
        // shows up.
        return Q(QStringLiteral(
            "select md5(concat((select string_agg(s::text, ';' order by id) from accounts_dep.smena s), '|',"
            "(select string_agg(f::text, ';' order by id) from accounts_dep.fatigue f), '|',"
            "(select string_agg(h::text, ';' order by id) from accounts_dep.h_tabel h), '|',"
            "(select count(*) from accounts_dep.change_log)))"));
    }
    // Runs an action that must be refused for the closed month: answers what the user is told (from the
    // exception or from a message box), and checks that nothing changed.
    QString Refusal(const std::function<void()>& action) {
        const QString before = State();
        QString told;
        {
            // Collects the message boxes shown during the action. It is destroyed before the state
            // is compared.
            MessageScript messages;
            try {
                action();
            } catch (const db::DbError& e) {
                // QCOMPARE returns from the function it sits in, and Refusal returns a QString, so
                // the comparison is wrapped in a lambda that is called at once. On a mismatch the
                // failure is recorded and Refusal still goes on to compare the state.
                [&] { QCOMPARE(e.sqlState(), QStringLiteral("TB001")); }();
                told = db::DescribeError(e).message;
            } catch (const std::exception& e) {
                // Errors raised by program code before anything reaches the database also pass
                // through DescribeError, so their text is judged the same way.
                told = db::DescribeError(e).message;
            }
            // Used when the action handled its error itself and showed it in a message box. If
            // nothing was thrown and nothing was shown, told stays empty, and the caller's
            // comparison with kClosedText fails.
            if (told.isEmpty() && !messages.shown().empty()) told = messages.shown().front().text;
        }
        [&] { QCOMPARE(State(), before); }();
        return told;
    }

private slots:
    // One database and one data module serve all slots; init resets the rows before each slot.
    void initTestCase() {
        m_db = std::make_unique<TestDb>();
        m_fx = Fixture::Create(*m_db);
        m_dm = std::make_unique<TDataModule6>();
        // If the connection fails here, initTestCase fails and QtTest runs none of the slots.
        QVERIFY(app::ConnectDataModule(*m_dm, m_db->args()));
    }
    // The data module is released before the database it is connected to.
    void cleanupTestCase() {
        m_dm.reset();
        m_db.reset();
    }
    // March holds an entry, an hour record and their time-sheet rows, April an entry; March is closed.
    void init() {
        // month_lock is emptied first. While March or April is still closed from the previous
        // slot, the database would refuse these deletes and the saves below.
        m_db->exec(QStringLiteral("delete from accounts_dep.month_lock; delete from accounts_dep.smena; "
                                  "delete from accounts_dep.fatigue; delete from accounts_dep.h_tabel;"));
        // Saved while March is still open, so these saves are expected to succeed with positive
        // ids.
        m_marchEntry = journal::SaveEntry(m_dm->ADO_DB, Entry(kMarch));
        m_aprilEntry = journal::SaveEntry(m_dm->ADO_DB, Entry(kApril));
        m_marchHours = journal::AddHours(Conn(), Hours(kMarch));
        QVERIFY(m_marchEntry > 0 && m_aprilEntry > 0 && m_marchHours > 0);
        // Two March sheet rows: one built for the entry and one for the hour record.
        QCOMPARE(Q("select count(*) from accounts_dep.h_tabel where month=3 and year=2026"), QStringLiteral("2"));
        // March is closed last, so everything above ran against an open month.
        monthclose::CloseMonth(Conn(), kClosed);
        QVERIFY(monthclose::IsMonthClosed(Conn(), kClosed));
    }

    // The close waits for another program's transaction that is writing into the month, then runs the
    // month's check in its own transaction: findings the administrator did not see keep the month open
    // and come back with the refusal; the same findings close it; what is written afterwards is refused.
    void closeWaitsForWritersAndChecksAgain() {
        // April is used because init has already closed March, and April holds the entry that the
        // copy repeats.
        const timesheets::SheetMonth april{4, 2026};
        // The findings treated as already seen by the administrator. CloseMonth compares its own
        // check against this list.
        const QList<monthclose::Finding> shown = monthclose::CheckMonth(Conn(), april);
        // Lists every smena column except id, data and ok, so the copy repeats the April entry
        // with only its date and status changed.
        const QString columns = Q(QStringLiteral("select string_agg(column_name, ', ' order by ordinal_position) from information_schema.columns "
                                                 "where table_schema = 'accounts_dep' and table_name = 'smena' "
                                                 "and column_name not in ('id', 'data', 'ok')"));
        // The copy is dated 8 April with status 'no'. The check reports such a status as not
        // accepted, so it adds a finding that shown lacks.
        const QString copy = QStringLiteral("insert into accounts_dep.smena(%1, data, ok) select %1, date '2026-04-08', 'no' "
                                            "from accounts_dep.smena where id = %2").arg(columns).arg(m_aprilEntry);
        // A second connection of its own, as another program would have, so the insert runs in a
        // transaction that the module's connection cannot see.
        db::Connection other;
        other.open(m_db->connectionString());
        QList<monthclose::Finding> found;
        QString refusal;
        {
            // The writing transaction stays open across the whole CloseMonth call below.
            db::Transaction writing(other);
            other.executeDirect(copy);
            QVERIFY(testsupport::WaitedFor(*m_db, writing, [&] {
                try {
                    // Because the check found more than shown, the close throws FindingsChanged
                    // carrying the new list and the refusal text.
                    monthclose::CloseMonth(Conn(), april, &shown);
                } catch (const monthclose::FindingsChanged& e) {
                    found = e.found();
                    refusal = e.text();
                }
            }));
        }
        // The refusal text is printed if the new list is not longer.
        QVERIFY2(found.size() > shown.size(), qPrintable(refusal));
        QVERIFY(refusal.startsWith(QStringLiteral("Пока месяц закрывался, данные месяца изменились")));
        QVERIFY(!monthclose::IsMonthClosed(Conn(), april));
        // Passing the list that was just reported makes the same findings acceptable. CloseMonth
        // answers a list whose size matches, and April becomes closed.
        QCOMPARE(monthclose::CloseMonth(Conn(), april, &found).size(), found.size());
        QVERIFY(monthclose::IsMonthClosed(Conn(), april));
        // The same copy, repeated on the other connection after April is closed, is refused by the
        // database itself.
        QVERIFY_THROWS_EXCEPTION(db::DbError, other.executeDirect(copy));
    }

    void programSavesRefused() {
        using namespace journal;
        // Each case pairs a name, printed when its refusal text differs, with a save that touches
        // closed March. "moved out" takes a March entry to 8 April, and "moved in" brings the
        // April entry to 12 March. Both are refused, although one side of each move lies in an
        // open month.
        const std::vector<std::pair<const char*, std::function<void()>>> cases{
            {"new entry", [&] { SaveEntry(m_dm->ADO_DB, Entry(kMarch.addDays(1))); }},
            {"entry changed", [&] { SaveEntry(m_dm->ADO_DB, Entry(kMarch, QStringLiteral("120")), m_marchEntry); }},
            {"entry moved out", [&] { SaveEntry(m_dm->ADO_DB, Entry(kApril.addDays(1)), m_marchEntry); }},
            {"entry moved in", [&] { SaveEntry(m_dm->ADO_DB, Entry(kMarch.addDays(2)), m_aprilEntry); }},
            {"new hour record", [&] { AddHours(Conn(), Hours(kMarch.addDays(1))); }},
            {"hour record changed", [&] { ChangeHours(Conn(), m_marchHours, Hours(kMarch, QStringLiteral("6"))); }},
            {"hour record deleted", [&] { DeleteHours(Conn(), m_marchHours); }},
            {"average rates", [&] { ComputeAverageRates(Conn(), 3, 2026); }},
            {"shift rows rebuilt", [&] { timesheets::RebuildShiftRows(Conn(), kClosed); }},
            {"hour rows rebuilt", [&] { timesheets::RebuildHourRows(Conn(), kClosed); }},
        };
        // an average-piecework record, so that the month's rates have something to write
        m_db->exec(QStringLiteral("update accounts_dep.month_lock set i_mnth = 1;"
                                  "insert into accounts_dep.fatigue(id_nom, id_o, id_p, d_date, i_mnth, i_year, cnt, price) "
                                  "values (%1, 7778, %2, '2026-03-11', 3, 2026, 2, 0);"
                                  "update accounts_dep.month_lock set i_mnth = 3;").arg(m_fx.group).arg(m_fx.petrov));
        // Around the insert above, the lock row was pointed at month 1 and then back at 3, so the
        // average-piecework record dated in March could be stored. Every case then runs against a
        // closed March.
        for (const auto& [name, action] : cases) {
            // Refusal also checks that the fingerprint is unchanged, so every case sees the same
            // rows as the one before it.
            const QString told = Refusal(action);
            QVERIFY2(told == kClosedText, qPrintable(QStringLiteral("%1: %2").arg(name, told)));
        }
    }

    // Another client writing plain SQL on a connection of its own meets the same refusal.
    void plainSqlRefused_data() {
        // Each row is run as plain SQL through the test database's own connection, not through the
        // program's saves.
        QTest::addColumn<QString>("sql");
        // 31 March, the last day of the closed month.
        QTest::newRow("entry insert") << "insert into accounts_dep.smena(data, smena, w_id, i_id, o_id) values ('2026-03-31', 1, 1, 1, 1)";
        QTest::newRow("entry update") << "update accounts_dep.smena set kol_vo = 5 where data = '2026-03-10'";
        QTest::newRow("entry moved in") << "update accounts_dep.smena set data = '2026-03-01' where data = '2026-04-07'";
        // Without a where clause the delete also reaches March rows. The whole statement is
        // refused, and the April entry stays with it.
        QTest::newRow("entry delete") << "delete from accounts_dep.smena";
        QTest::newRow("hours insert")
            << "insert into accounts_dep.fatigue(id_nom, id_o, id_p, d_date) select id_nom, id_o, id_p, '2026-03-01' from accounts_dep.fatigue";
        // Dated 1 April but counted in month 3 of 2026: the month the record is counted in is
        // refused just as a March date would be.
        QTest::newRow("hours counted in March")
            << "insert into accounts_dep.fatigue(id_nom, id_o, id_p, d_date, i_mnth, i_year) select id_nom, id_o, id_p, '2026-04-01', 3, 2026 from accounts_dep.fatigue";
        QTest::newRow("hours update") << "update accounts_dep.fatigue set cnt = 1";
        QTest::newRow("hours delete") << "delete from accounts_dep.fatigue";
        QTest::newRow("sheet insert") << "insert into accounts_dep.h_tabel(w_id, month, year, smena) values (1, 3, 2026, 2)";
        QTest::newRow("sheet update") << "update accounts_dep.h_tabel set d1 = 1";
        QTest::newRow("sheet moved in") << "update accounts_dep.h_tabel set month = 3, smena = 3 where month = 4";
        QTest::newRow("sheet delete") << "delete from accounts_dep.h_tabel where month = 3";
        // Truncating the tables is refused too, and the fingerprint stays the same.
        QTest::newRow("entries emptied") << "truncate accounts_dep.smena";
        QTest::newRow("hours emptied") << "truncate accounts_dep.fatigue";
        QTest::newRow("sheet emptied") << "truncate accounts_dep.h_tabel";
    }
    void plainSqlRefused() {
        QFETCH(QString, sql);
        QCOMPARE(Refusal([&] { m_db->exec(sql); }), kClosedText);
    }

    void neighbouringMonthsOpen() {
        using namespace journal;
        // 2026 is not a leap year, so 28 February is the last day before closed March; 1 May is
        // the first day after April.
        const QDate february(2026, 2, 28), may(2026, 5, 1);
        QVERIFY(SaveEntry(m_dm->ADO_DB, Entry(february)) > 0);
        QVERIFY(SaveEntry(m_dm->ADO_DB, Entry(kApril, QStringLiteral("90")), m_aprilEntry) > 0);
        // The April entry moves to May, a move between two open months.
        QVERIFY(SaveEntry(m_dm->ADO_DB, Entry(may), m_aprilEntry) > 0);
        QVERIFY(AddHours(Conn(), Hours(kApril)) > 0);
        timesheets::RebuildShiftRows(Conn(), {4, 2026});
        timesheets::RebuildHourRows(Conn(), {2, 2026});
        m_db->exec(QStringLiteral("update accounts_dep.h_tabel set d2 = 1 where month <> 3"));
        // Three entries: the March entry from init, the new February one, and the former April
        // entry, now in May.
        QCOMPARE(Q("select count(*) from accounts_dep.smena"), QStringLiteral("3"));
    }

    void reopenedMonthTakesTheSaves() {
        using namespace journal;
        // The refusal that follows leaves this fingerprint unchanged, so only the saves after
        // reopening can move it.
        const QString before = State();
        QCOMPARE(Refusal([&] { SaveEntry(m_dm->ADO_DB, Entry(kMarch, QStringLiteral("120")), m_marchEntry); }), kClosedText);
        monthclose::ReopenMonth(Conn(), kClosed);
        QVERIFY(!monthclose::IsMonthClosed(Conn(), kClosed));
        // The same save that was just refused is accepted once the month is open, and it writes
        // quantity 120.
        QVERIFY(SaveEntry(m_dm->ADO_DB, Entry(kMarch, QStringLiteral("120")), m_marchEntry) > 0);
        QCOMPARE(Q(QStringLiteral("select kol_vo from accounts_dep.smena where id=%1").arg(m_marchEntry)), QStringLiteral("120"));
        ChangeHours(Conn(), m_marchHours, Hours(kMarch, QStringLiteral("6")));
        timesheets::RebuildShiftRows(Conn(), kClosed);
        // The reopened month took the entry, the hour change and the rebuild, so the fingerprint
        // differs.
        QVERIFY(State() != before);
    }

    // The database's sentence is what the user reads, not the general text of a database error.
    void errorTextShowsTheMonth() {
        try {
            // The delete has no where clause, so it hits March rows and must throw. QFAIL fires if
            // it comes back normally.
            m_db->exec(QStringLiteral("delete from accounts_dep.smena"));
            QFAIL("the delete was not refused");
        } catch (const db::DbError& e) {
            const db::ErrorText t = db::DescribeError(e);
            QCOMPARE(t.message, kClosedText);
            // The database's sentence is the whole message, with nothing left over for the detail.
            QVERIFY(t.detail.isEmpty());
        }
    }
};

QTEST_MAIN(TestMonthLock)
#include "test_month_lock.moc"
