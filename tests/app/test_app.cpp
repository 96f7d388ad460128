// Start-up: the connection string, the failed connection, the data module and its shared operations.
#include "../support/TestDb.h"
#include "app/ConnectionString.h"
#include "app/Startup.h"
#include "app/Unit6.h"
#include "db/SqlText.h"

#include <QtTest>

using testsupport::MessageScript;
using testsupport::TestDb;

namespace {
const QString kTail = QStringLiteral(
    ";PORT=5432;UID=sys;PWD=wumbexo;SSLmode=allow;ReadOnly=0;Protocol=7.4;FakeOidIndex=0;ShowOidColumn=0;"
    "RowVersioning=0;ShowSystemTables=0;Fetch=100;UnknownSizes=0;MaxVarcharSize=255;MaxLongVarcharSize=8190;"
    "Debug=0;CommLog=0;UseDeclareFetch=0;TextAsLongVarchar=1;UnknownsAsLongVarchar=0;BoolsAsChar=1;Parse=0;"
    "ExtraSysTablePrefixes=;LFConversion=1;UpdatableCursors=1;TrueIsMinus1=0;BI=0;ByteaAsLongVarBinary=1;"
    "UseServerSidePrepare=1;LowerCaseIdentifier=0;D6=-101;OptionalErrors=0;XaOpt=1");
}

class TestApp : public QObject {
    Q_OBJECT
private slots:
    void connectionString_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("expected");
        const QString def = QStringLiteral("DRIVER={PostgreSQL UNICODE};DATABASE=vemra_erp;SERVER=localhost") + kTail;
        QTest::newRow("no arguments") << QStringList{} << def;
        QTest::newRow("lone first argument is ignored") << QStringList{"other_db"} << def;
        QTest::newRow("empty second argument counts as absent") << QStringList{"other_db", ""} << def;
        QTest::newRow("both used as typed") << QStringList{" my db ", "10.0.0.5 "}
                                            << QStringLiteral("DRIVER={PostgreSQL UNICODE};DATABASE= my db ;SERVER=10.0.0.5 ") + kTail;
    }
    void connectionString() {
        QFETCH(QStringList, args);
        QFETCH(QString, expected);
        QCOMPARE(app::BuildConnectionString(args), expected);
        QVERIFY(!expected.endsWith(QLatin1Char(';')));
    }

    void normalizeDecimal_data() {
        QTest::addColumn<QString>("sep");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("sepAfter");
        QTest::newRow("comma, separator empty") << "" << "12,5" << "12.5" << ".";
        QTest::newRow("comma, separator point") << "." << "12,5" << "12.5" << ".";
        QTest::newRow("point stays") << "" << "12.5" << "12.5" << ".";
        QTest::newRow("point to comma") << "," << "12.5" << "12,5" << ",";
        QTest::newRow("only the first comma") << "." << "1,234,5" << "1.234,5" << ".";
        QTest::newRow("comma before point wins") << "." << "1.234,5" << "1.234.5" << ".";
        QTest::newRow("integer unchanged, separator untouched") << "" << "125" << "125" << "";
    }
    void normalizeDecimal() {
        QFETCH(QString, sep);
        QFETCH(QString, text);
        QFETCH(QString, result);
        QFETCH(QString, sepAfter);
        TDataModule6 dm;
        dm.DecimalSep = sep;
        QCOMPARE(dm.NormalizeDecimal(text), result);
        QCOMPARE(dm.DecimalSep, sepAfter);
    }

    void unreachableServer() {
        MessageScript msgs;
        TDataModule6 dm;
        QVERIFY(!app::ConnectDataModule(dm, {QStringLiteral("vemra_erp"), QStringLiteral("/nonexistent-socket-dir")}));
        QCOMPARE(msgs.shown().size(), size_t(1));
        QCOMPARE(msgs.shown()[0].text, QStringLiteral("Подключение к БД отсутсвует!!!"));
        QCOMPARE(msgs.shown()[0].caption, QStringLiteral("Ошибка!"));
        QCOMPARE(msgs.shown()[0].flags, 16);
        QVERIFY(!dm.ADO_DB.isOpen());
    }

    void checkExists() {
        TestDb tdb;
        TDataModule6 dm;
        QVERIFY(app::ConnectDataModule(dm, tdb.args()));
        MessageScript msgs;
        QVERIFY(!dm.CheckExists(QStringLiteral("select count(*) as cnt from accounts_dep.vid_oper where id < 0"),
                                QStringLiteral("Такая операция уже заведена!")));
        QVERIFY(msgs.shown().empty());
        QVERIFY(!dm.Control->isOpen());
        QVERIFY(dm.CheckExists(QStringLiteral("select 3 as cnt"), QStringLiteral("Такая операция уже заведена!")));
        QCOMPARE(msgs.shown().size(), size_t(1));
        QCOMPARE(msgs.shown()[0].text, QStringLiteral("Такая операция уже заведена!"));
        QCOMPARE(msgs.shown()[0].caption, QStringLiteral("Ошибка"));
        QCOMPARE(msgs.shown()[0].flags, 16);
        QVERIFY(!dm.Control->isOpen());
    }
};

QTEST_MAIN(TestApp)
#include "test_app.moc"
