// The window that loads entries from a file: a file with a refused row lists it and cannot be written;
// a sound file is written once and its entries are in the journal's table.
#include "../support/Fixture.h"
#include "../support/MessageScript.h"
#include "../support/TestDb.h"
#include "../support/Windows.h"
#include "windows/app/Unit6.h"
#include "windows/journal/Unit46.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using testsupport::Fixture;
using testsupport::MessageScript;
using testsupport::TestDb;
using testsupport::Windows;

// A Qt test whose database, fixture and connected data module are built once in initTestCase and
// shared by every test slot; each slot then makes its own import window.
class TestImportWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    Fixture m_fx;
    // Owned here so that cleanupTestCase can release the data module before the test database is
    // dropped.
    std::unique_ptr<TDataModule6> m_dm;
    // Holds the CSV files that File writes; the files go away with the object when the test case
    // ends.
    QTemporaryDir m_tmp;

    // Writes the seven-column, semicolon-separated header and then the given rows as UTF-8, and
    // returns the path; if the file cannot be opened it returns an empty string.
    QString File(const QString& name, const QString& rows) const {
        const QString path = m_tmp.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) return QString();
        f.write((QStringLiteral("Дата;Смена;Работник;Операция;Количество;Брак;Часы\n") + rows).toUtf8());
        return path;
    }

private slots:
    void initTestCase() {
        m_db = std::make_unique<TestDb>();
        m_fx = Fixture::Create(*m_db);
        m_dm = std::make_unique<TDataModule6>();
        // Every window in this test reads through this module, so a failed connection stops the
        // whole case here.
        QVERIFY(app::ConnectDataModule(*m_dm, m_db->args()));
    }
    void cleanupTestCase() {
        m_dm.reset();
        m_db.reset();
    }

    void refusedThenWritten() {
        TForm46 w;
        MessageScript msgs;
        const QString op = QString::number(m_fx.oper), worker = QString::number(m_fx.ivanov);
        const QString bad = File(QStringLiteral("bad.csv"), QStringLiteral("02.04.2026;1;%1;%2;10;0;8\n06.04.2026;1;%1;%2;10;12;8\n").arg(worker, op));
        const QString good = File(QStringLiteral("good.csv"), QStringLiteral("02.04.2026;1;%1;%2;10;0;8\n03.04.2026;2;%1;%2;5;1;4\n").arg(worker, op));
        // Counts only the fixture worker's entries, so rows of other workers do not move the
        // number.
        const QString entries = QStringLiteral("select count(*) from accounts_dep.smena where w_id = %1").arg(worker);
        const QString before = m_db->scalar(entries);

        QVERIFY(w.CheckFile(bad));
        QCOMPARE(w.Refused->rowCount(), 1);
        // The first column of the refused list holds the file line number, 3 here.
        QCOMPARE(w.Refused->item(0, 0)->text(), QStringLiteral("3"));
        QVERIFY(!w.Button2->isEnabled());
        QVERIFY(w.Button3->isEnabled());
        QVERIFY(!w.WriteFile());  // the button is off, and the write checks again and refuses
        QCOMPARE(m_db->scalar(entries), before);

        QVERIFY(w.CheckFile(good));
        QCOMPARE(w.Refused->rowCount(), 0);
        QVERIFY(w.Button2->isEnabled());
        QVERIFY(w.WriteFile());
        // Both data rows of the sound file are added, so the count grows by exactly 2.
        QCOMPARE(m_db->scalar(entries).toInt(), before.toInt() + 2);
        QVERIFY2(w.Label1->text().contains(QStringLiteral("записано записей 2")), qPrintable(w.Label1->text()));
        QVERIFY(!w.Button2->isEnabled());  // written once
        // Neither the refused nor the written file may raise a message box.
        QVERIFY(msgs.shown().empty());
    }
};

QTEST_MAIN(TestImportWindow)
#include "test_import_window.moc"
