// The production calendar as the database script fills it, the lookup with its weekend fallback, an
// administrator's change of a day, and the repricing of a piece price between days.
#include "../support/TestDb.h"
#include "core/journal/Calendar.h"
#include "db/Connection.h"

#include <QtTest>
#include <memory>

using journal::DayKind;
using testsupport::TestDb;

// Registers DayKind as a Qt metatype so it can be a data column (addColumn) and be read back with
// QFETCH in the data-driven tests.
Q_DECLARE_METATYPE(journal::DayKind)

class TestCalendar : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    // One connection shared by every test function: opened in initTestCase, closed in
    // cleanupTestCase before the test database object is released.
    db::Connection m_conn;

private slots:
    void initTestCase() {
        m_db = std::make_unique<TestDb>();
        m_conn.open(m_db->connectionString());
    }
    void cleanupTestCase() {
        m_conn.close();
        m_db.reset();
    }

    // 2026: the holidays, the days off the decree moved, the weekends that stay, the shortened days
    void year2026_data() {
        // Each row pairs a 2026 date with the kind that DayKindOf must return for it, as the
        // database script filled the calendar.
        QTest::addColumn<QDate>("day");
        QTest::addColumn<DayKind>("kind");
        QTest::newRow("new year, Thursday") << QDate(2026, 1, 1) << DayKind::Holiday;
        QTest::newRow("holiday on a Saturday") << QDate(2026, 1, 3) << DayKind::Holiday;
        QTest::newRow("last new year holiday") << QDate(2026, 1, 8) << DayKind::Holiday;
        QTest::newRow("moved from 3 January") << QDate(2026, 1, 9) << DayKind::DayOff;
        QTest::newRow("first working day") << QDate(2026, 1, 12) << DayKind::Working;
        QTest::newRow("Friday before 23 February") << QDate(2026, 2, 20) << DayKind::Working;
        QTest::newRow("23 February, Monday") << QDate(2026, 2, 23) << DayKind::Holiday;
        QTest::newRow("8 March, Sunday") << QDate(2026, 3, 8) << DayKind::Holiday;
        QTest::newRow("moved from 8 March") << QDate(2026, 3, 9) << DayKind::DayOff;
        QTest::newRow("before 1 May") << QDate(2026, 4, 30) << DayKind::Shortened;
        QTest::newRow("1 May, Friday") << QDate(2026, 5, 1) << DayKind::Holiday;
        QTest::newRow("before 9 May") << QDate(2026, 5, 8) << DayKind::Shortened;
        QTest::newRow("9 May, Saturday") << QDate(2026, 5, 9) << DayKind::Holiday;
        QTest::newRow("moved from 9 May") << QDate(2026, 5, 11) << DayKind::DayOff;
        QTest::newRow("before 12 June") << QDate(2026, 6, 11) << DayKind::Shortened;
        QTest::newRow("12 June, Friday") << QDate(2026, 6, 12) << DayKind::Holiday;
        QTest::newRow("ordinary Saturday") << QDate(2026, 7, 4) << DayKind::DayOff;
        QTest::newRow("ordinary Friday") << QDate(2026, 7, 3) << DayKind::Working;
        QTest::newRow("before 4 November") << QDate(2026, 11, 3) << DayKind::Shortened;
        QTest::newRow("4 November, Wednesday") << QDate(2026, 11, 4) << DayKind::Holiday;
        QTest::newRow("moved from 4 January") << QDate(2026, 12, 31) << DayKind::DayOff;
    }
    void year2026() {
        QFETCH(QDate, day);
        QFETCH(DayKind, kind);
        QCOMPARE(journal::DayKindOf(m_conn, day), kind);
    }

    // the norms the decrees give: working days and hours of a 40-hour week per year
    void yearTotals_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("hours");
        QTest::newRow("2024") << 2024 << 248 << 1979;
        QTest::newRow("2025") << 2025 << 247 << 1972;
        QTest::newRow("2026") << 2026 << 247 << 1972;
    }
    void yearTotals() {
        QFETCH(int, year);
        QFETCH(int, days);
        QFETCH(int, hours);
        // YearKinds must give one entry per day of the year, 366 for 2024 and 365 otherwise,
        // before any totals are counted.
        const QMap<QDate, DayKind> kinds = journal::YearKinds(m_conn, year);
        QCOMPARE(kinds.size(), QDate(year, 1, 1).daysInYear());
        int working = 0, worked = 0;
        for (DayKind k : kinds) {
            // Days of a day-off kind are skipped; a shortened day counts 7 hours, any other
            // working day 8. For 2026 that is 247 × 8 = 1976, less one hour for each of the four
            // shortened days (30 April, 8 May, 11 June, 3 November), giving 1972.
            if (journal::IsDayOffKind(k)) continue;
            ++working;
            worked += k == DayKind::Shortened ? 7 : 8;
        }
        QCOMPARE(working, days);
        QCOMPARE(worked, hours);
    }

    // a day the calendar lacks follows the weekend; an administrator's change is what the lookup reads
    void outsideAndChanged() {
        // 2031 is outside the calendar, so the kind falls back to the weekday: Saturday gives a
        // day off, Monday a working day.
        QCOMPARE(journal::DayKindOf(m_conn, QDate(2031, 3, 1)), DayKind::DayOff);   // Saturday
        QCOMPARE(journal::DayKindOf(m_conn, QDate(2031, 3, 3)), DayKind::Working);  // Monday
        // One change turns an ordinary Saturday into a working day and one sets a day outside the
        // calendar. IsDayOff must then read the changed kinds rather than the fallback. Both
        // changes stay in the shared database, and year2026 runs earlier in declaration order.
        journal::SetDayKind(m_conn, QDate(2026, 7, 4), DayKind::Working);
        journal::SetDayKind(m_conn, QDate(2031, 3, 3), DayKind::Holiday);
        QVERIFY(!journal::IsDayOff(m_conn, QDate(2026, 7, 4)));
        QVERIFY(journal::IsDayOff(m_conn, QDate(2031, 3, 3)));
    }

    void reprice_data() {
        QTest::addColumn<QString>("price");
        QTest::addColumn<bool>("from");
        QTest::addColumn<bool>("to");
        QTest::addColumn<QString>("expected");
        // from and to say whether the old and the new day are days off. Moving onto a day off
        // doubles the price and moving off one halves it. The 3.0125 row halves to 1.50625 with
        // one more digit, not a rounded value. Equal flags leave the price as it is.
        QTest::newRow("onto a day off") << "2.65" << false << true << "5.3";
        QTest::newRow("off a day off") << "5.3" << true << false << "2.65";
        QTest::newRow("odd last digit halves exactly") << "3.0125" << true << false << "1.50625";
        QTest::newRow("same flag") << "5.3" << true << true << "5.3";
    }
    void reprice() {
        QFETCH(QString, price);
        QFETCH(bool, from);
        QFETCH(bool, to);
        QFETCH(QString, expected);
        // Every row holds a number that parses. general() gives the plain decimal text that the
        // expected string is compared with.
        QCOMPARE(journal::RepriceForDay(*db::Decimal::Parse(price), from, to).general(), expected);
    }
};

// Runs without a GUI, since no window is involved in these tests.
QTEST_GUILESS_MAIN(TestCalendar)
#include "test_calendar.moc"
