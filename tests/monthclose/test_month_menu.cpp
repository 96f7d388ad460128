// The journal's ways into the month's check, the change history and the drill-down of an entry, and
// who may use them: administrators only for the check and the history.
#include "../support/Fixture.h"
#include "../support/Modals.h"
#include "../support/TestDb.h"
#include "windows/app/Unit23.h"
#include "windows/journal/Unit1.h"
#include "windows/monthclose/Unit40.h"
#include "windows/monthclose/Unit41.h"
#include "windows/monthclose/Unit43.h"
#include "windows/ui/DbGrid.h"
#include "windows/ui/Modal.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QtTest>
#include <functional>

using testsupport::Fixture;
using testsupport::Modals;
using testsupport::TestDb;

class TestMonthMenu : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    Fixture m_fx;

private slots:
    void initTestCase() {
        m_db = std::make_unique<TestDb>();
        m_fx = Fixture::Create(*m_db);
        m_fx.addEntry(*m_db, m_fx.ivanov, QDate::currentDate(), 1, 10, 0, 1.5, 8);
    }
    void cleanupTestCase() { m_db.reset(); }

    // Administrators reach the check (with closing), the history and, from an entry, its history and
    // its drill-down; the other roles reach only the drill-down of an entry.
    void roles_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("admin");
        QTest::newRow("administrators") << "5836" << true;
        QTest::newRow("foremen") << "lunetra" << false;
        QTest::newRow("planners") << "pelmor" << false;
        QTest::newRow("warehouse") << "murvo" << false;
    }
    void roles() {
        QFETCH(QString, word);
        QFETCH(bool, admin);
        TForm1 journal(m_db->args());
        QVERIFY(journal.connected());
        Modals modals;
        QStringList opened;
        modals.onShow = [&](QDialog* d) {
            if (d != &journal) return;
            journal.FormActivate();  // what showing the journal does: its lists are read for today
            QCOMPARE(journal.NMonth->isEnabled(), admin);
            QCOMPARE(journal.EntryHistoryItem->isEnabled(), admin);
            QVERIFY(journal.EntryExplainItem->isEnabled());
            const int before = modals.shown.size();
            if (admin) {
                journal.MonthCheckItem->trigger();
                journal.HistoryItem->trigger();
                journal.EntryHistoryItem->trigger();
            }
            journal.EntryExplainItem->trigger();
            for (const QString& w : modals.shown.mid(before)) opened << w.section(QLatin1Char(' '), 0, 0);
        };
        Form23->Edit1->setText(word);
        Form23->Button1Click();
        const QStringList expected = admin ? QStringList{"TForm41", "TForm43", "TForm43", "TForm40"} : QStringList{"TForm40"};
        QCOMPARE(opened, expected);
    }
};

QTEST_MAIN(TestMonthMenu)
#include "test_month_menu.moc"
