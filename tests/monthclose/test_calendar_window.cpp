// The calendar window: a year's months painted from the calendar with the year's norm, and a click that
// changes a day's kind in the database and in the figures.
#include "../support/MessageScript.h"
#include "../support/TestDb.h"
#include "../support/Windows.h"
#include "core/journal/Calendar.h"
#include "windows/app/Unit6.h"
#include "windows/monthclose/Unit44.h"

#include <QLabel>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>
#include <memory>

using testsupport::MessageScript;
using testsupport::TestDb;
using testsupport::Windows;

class TestCalendarWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    std::unique_ptr<TDataModule6> m_dm;
    std::unique_ptr<TForm44> m_form;

private slots:
    void initTestCase() {
        m_db = std::make_unique<TestDb>();
        m_dm = std::make_unique<TDataModule6>();
        QVERIFY(app::ConnectDataModule(*m_dm, m_db->args()));
        m_form = std::make_unique<TForm44>();
    }
    void cleanupTestCase() {
        m_form.reset();
        m_dm.reset();
        m_db.reset();
    }

    void clickChangesTheDay() {
        Windows w;
        MessageScript msgs;
        w.scripts["TForm44"] = [&] {
            QCOMPARE(m_form->Label1->text(), QStringLiteral("Рабочих дней: 247, часов при 40-часовой неделе: 1972"));
            // 1 January 2026 is a Thursday: the first row, the fourth column
            QTableWidget* jan = m_form->Months[0];
            QCOMPARE(jan->item(0, 3)->text(), QStringLiteral("1"));
            QVERIFY(!jan->item(0, 0));
            // 12 January, a working Monday, becomes a day off, then a holiday
            QCOMPARE(jan->item(2, 0)->text(), QStringLiteral("12"));
            m_form->DayClick(0, 2, 0);
            QCOMPARE(journal::DayKindOf(m_dm->ADO_DB, QDate(2026, 1, 12)), journal::DayKind::DayOff);
            QCOMPARE(m_form->Label1->text(), QStringLiteral("Рабочих дней: 246, часов при 40-часовой неделе: 1964"));
            m_form->DayClick(0, 2, 0);
            QCOMPARE(journal::DayKindOf(m_dm->ADO_DB, QDate(2026, 1, 12)), journal::DayKind::Holiday);
            // another year is read when chosen
            m_form->SpinYear->setValue(2024);
            QCOMPARE(m_form->Label1->text(), QStringLiteral("Рабочих дней: 248, часов при 40-часовой неделе: 1979"));
        };
        m_form->OpenFor(2026);
        QVERIFY(msgs.shown().empty());
    }
};

QTEST_MAIN(TestCalendarWindow)
#include "test_calendar_window.moc"
