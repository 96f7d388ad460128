// Start-up: the connection string, the failed connection, the data module and its shared operations.
#include "../support/Fixture.h"
#include "../support/MessageScript.h"
#include "../support/TestDb.h"
#include "db/ConnectionString.h"
#include "app/Startup.h"
#include "db/Checks.h"
#include "db/DbError.h"
#include "windows/ui/Action.h"
#include "windows/ui/Messages.h"
#include "windows/app/Unit6.h"
#include "db/SqlText.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QtTest>

using testsupport::Fixture;
using testsupport::MessageScript;
using testsupport::TestDb;

namespace {
// Every expected connection string ends with this text after DATABASE and SERVER, so any change to
// the driver options the program sets must be made here too.
const QString kTail = QStringLiteral(
    ";PORT=5432;UID=sys;PWD=wumbexo;SSLmode=allow;"
    "pqopt=keepalives=1 keepalives_idle=30 keepalives_interval=10 keepalives_count=3;ReadOnly=0;Protocol=7.4-0;FakeOidIndex=0;ShowOidColumn=0;"
    "RowVersioning=0;ShowSystemTables=0;Fetch=100;UnknownSizes=0;MaxVarcharSize=255;MaxLongVarcharSize=8190;"
    "Debug=0;CommLog=0;UseDeclareFetch=0;TextAsLongVarchar=1;UnknownsAsLongVarchar=0;BoolsAsChar=1;Parse=0;"
    "ExtraSysTablePrefixes=;LFConversion=1;UpdatableCursors=1;TrueIsMinus1=0;BI=0;ByteaAsLongVarBinary=1;"
    "UseServerSidePrepare=1;LowerCaseIdentifier=0;D6=-101;OptionalErrors=0;XaOpt=1");
}

class TestApp : public QObject {
    Q_OBJECT
private slots:
    // Qt's own texts come in Russian: standard buttons, the print preview's actions.
    void qtTextsInRussian() {
        // The test fails when the translations cannot be installed. Button texts are compared with
        // their & mnemonic marks removed.
        QVERIFY(app::InstallQtTranslations(*QCoreApplication::instance()));
        QMessageBox box(QMessageBox::Question, QStringLiteral("Вопрос"), QStringLiteral("Удалить?"), QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.button(QMessageBox::Yes)->text().remove(QLatin1Char('&')), QStringLiteral("Да"));
        QCOMPARE(box.button(QMessageBox::No)->text().remove(QLatin1Char('&')), QStringLiteral("Нет"));
        // The print preview's text shows that the print-support translations are loaded as well as
        // the widgets'.
        QCOMPARE(QCoreApplication::translate("QPrintPreviewDialog", "Print Preview"), QStringLiteral("Просмотр печати"));
    }

    void connectionString_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("expected");
        // What the program uses when no usable pair of arguments is given.
        const QString def = QStringLiteral("DRIVER={PostgreSQL UNICODE};DATABASE=vemra_erp;SERVER=localhost") + kTail;
        QTest::newRow("no arguments") << QStringList{} << def;
        // Arguments count only as a pair with a non-empty second: database, then server, taken
        // untrimmed with their spaces.
        QTest::newRow("lone first argument is ignored") << QStringList{"other_db"} << def;
        QTest::newRow("empty second argument counts as absent") << QStringList{"other_db", ""} << def;
        QTest::newRow("both used as typed") << QStringList{" my db ", "10.0.0.5 "}
                                            << QStringLiteral("DRIVER={PostgreSQL UNICODE};DATABASE= my db ;SERVER=10.0.0.5 ") + kTail;
    }
    void connectionString() {
        QFETCH(QStringList, args);
        QFETCH(QString, expected);
        QCOMPARE(app::BuildConnectionString(args), expected);
        // The string must not end with a key separator.
        QVERIFY(!expected.endsWith(QLatin1Char(';')));
    }

    // Text with a comma or a point sets an empty DecimalSep to a point. With a point separator the
    // first comma becomes a point ("1,234,5" gives "1.234,5"); with a comma separator the point
    // becomes a comma. A number with neither mark leaves DecimalSep as it was.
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
        // A module that is not connected is enough for NormalizeDecimal.
        TDataModule6 dm;
        dm.DecimalSep = sep;
        QCOMPARE(dm.NormalizeDecimal(text), result);
        QCOMPARE(dm.DecimalSep, sepAfter);
    }

    // The message keeps its first line and says on the second what was tried and what to do (where the
    // server is set); the driver's words are only the box's details. Arguments that would add keys to
    // the connection string are refused before anything is tried, the refusal in the text.
    void failedConnection_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("tried");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("detail");  // the reason is the details, not the text
        // The server is a socket directory that does not exist. The driver's "No such file" goes
        // into the details, and the second line names the config file to correct.
        QTest::newRow("no server there") << QStringList{"vemra_erp", "/nonexistent-socket-dir"}
                                         << "База данных «vemra_erp» на сервере «/nonexistent-socket-dir» недоступна: "
                                         << "No such file" << true;
        // A semicolon or a brace in either argument could add keys, so it is refused before
        // connecting. The text itself lists the characters, and there are no details.
        QTest::newRow("semicolon adds a key") << QStringList{"x;UID=postgres", "/nonexistent-socket-dir"}
                                              << "База данных «x;UID=postgres»" << "; { }" << false;
        QTest::newRow("brace in the server") << QStringList{"vemra_erp", "{evil}"} << "сервере «{evil}»" << "; { }" << false;
    }
    void failedConnection() {
        QFETCH(QStringList, args);
        QFETCH(QString, tried);
        QFETCH(QString, reason);
        QFETCH(bool, detail);
        MessageScript msgs;
        TDataModule6 dm;
        // Returns false and shows exactly one box.
        QVERIFY(!app::ConnectDataModule(dm, args));
        QCOMPARE(msgs.shown().size(), size_t(1));
        const QString text = msgs.shown()[0].text;
        QCOMPARE(text.contains(app::kDetailMark), detail);
        // The part before the detail mark must be exactly two lines: the fixed first line and what
        // was tried.
        const QStringList lines = text.section(app::kDetailMark, 0, 0).split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QStringLiteral("Подключение к БД отсутсвует!!!"));
        QVERIFY2(lines[1].contains(tried), qPrintable(lines[1]));
        if (detail) {
            QVERIFY2(lines[1].contains(QStringLiteral("/etc/xdg/tabel/tabel.conf")), qPrintable(lines[1]));
            QVERIFY2(!lines[1].contains(reason), qPrintable(lines[1]));
            QVERIFY2(text.section(app::kDetailMark, 1).contains(reason), qPrintable(text));
        } else {
            QVERIFY2(lines[1].contains(reason), qPrintable(lines[1]));
        }
        QCOMPARE(msgs.shown()[0].caption, QStringLiteral("Ошибка!"));
        QCOMPARE(msgs.shown()[0].flags, 16);
        // The failed attempt leaves the connection closed.
        QVERIFY(!dm.ADO_DB.isOpen());
    }

    void checkExists() {
        TestDb tdb;
        TDataModule6 dm;
        QVERIFY(app::ConnectDataModule(dm, tdb.args()));
        MessageScript msgs;
        const QString text = QStringLiteral("Такая операция уже заведена!");
        db::Params below;
        below.set(QStringLiteral("id"), 0);
        // none counts rows with id below 0 and is expected to find none, so RefuseIfExists passes;
        // three always counts 3, so it throws db::Refused.
        const db::Statement none{QStringLiteral("test.none"), QStringLiteral("select count(*) as cnt from accounts_dep.vid_oper where id < :id"), {}, {}};
        const db::Statement three{QStringLiteral("test.three"), QStringLiteral("select 3 as cnt"), {}, {}};
        db::RefuseIfExists(dm.ADO_DB, none, below, text);
        // CountOf returns the statement's cnt as a number.
        QCOMPARE(db::CountOf(dm.ADO_DB, three), qint64(3));
        QVERIFY_THROWS_EXCEPTION(db::Refused, db::RefuseIfExists(dm.ADO_DB, three, db::Params(), text));
        QVERIFY(msgs.shown().empty());  // the check shows nothing
        // the window's helper shows the refusal in the one error box
        QVERIFY(!ui::RunAction([&] { db::RefuseIfExists(dm.ADO_DB, three, db::Params(), text); }));
        QCOMPARE(msgs.shown().size(), size_t(1));
        QCOMPARE(msgs.shown()[0].text, text);
        // This caption lacks the exclamation mark of the connection failure's box.
        QCOMPARE(msgs.shown()[0].caption, QStringLiteral("Ошибка"));
        QCOMPARE(msgs.shown()[0].flags, 16);
    }

    // Every shared dataset opens on the schema; the shift query prices and names its rows.
    void sharedDatasetsOpen() {
        TestDb tdb;
        const Fixture f = Fixture::Create(tdb);
        const QDate day(2026, 3, 5);
        // Shift 1 of the day gets an entry of f.ivanov, one of the worker known by person code,
        // and one of f.petrov with the status the queries pass as hidden. Petrov's shift-2 entry
        // and his next-day entry test the filters.
        f.addEntry(tdb, f.ivanov, day, 1, 10, 2, 1.255, 8);
        f.addEntry(tdb, Fixture::kErpPersonCode, day, 1, 3, 0, 2.5, 4, QStringLiteral("ok"));
        f.addEntry(tdb, f.petrov, day, 1, 5, 0, 1, 8, QStringLiteral("ta"));  // hidden status
        f.addEntry(tdb, f.petrov, day, 2, 7, 1, 2, 8);
        f.addEntry(tdb, f.petrov, day.addDays(1), 1, 7, 1, 2, 8);
        // One time-sheet row: f.ivanov, shift 1, March 2026, with 8 hours on day 5.
        tdb.exec(QStringLiteral("insert into accounts_dep.h_tabel(w_id, smena, month, year, d5) values (%1, 1, 3, 2026, 8)").arg(f.ivanov));

        TDataModule6 dm;
        QVERIFY(app::ConnectDataModule(dm, tdb.args()));
        // After the fixture, each shared dataset returns at least one row.
        for (db::Dataset* q : {dm.Workers, dm.Izdel, dm.Oper, dm.Vid_oper}) {
            q->open();
            QVERIFY(q->recordCount() > 0);
            q->close();
        }
        dm.Oper->open();
        // The operation row brings the norm and the price along with the product group's name and
        // the mark.
        QVERIFY(dm.Oper->locate("id", f.oper));
        QCOMPARE(dm.Oper->field("norma").asInt64(), 2);
        QCOMPARE(dm.Oper->field("cena").asFloat(), 1.255);
        QCOMPARE(dm.Oper->field("nmn").asString(), QStringLiteral("Готовая продукция"));
        QCOMPARE(dm.Oper->field("MARKA").asString(), QStringLiteral("РК-500"));

        // ok is set to the hidden status, and entries with it drop out, so f.petrov's shift-1
        // entry is not among shift 1's rows.
        for (int n = 1; n <= 4; ++n) {
            db::Dataset* q = dm.SmenaQuery(n);
            q->setParam("data", day);
            q->setParam("ok", QStringLiteral("ta"));
            q->open();
        }
        db::Dataset* s1 = dm.Smena1;
        QCOMPARE(s1->recordCount(), 2);
        QVERIFY(s1->locate("w_id", f.ivanov));
        QCOMPARE(s1->field("fio").asString(), QStringLiteral("Иванов И.И."));
        // summa is good pieces times price: (10 − 2) × 1.255 = 10.04, while kol_vo keeps all 10
        // pieces.
        QCOMPARE(s1->field("summa").asFloat(), 10.04);
        QCOMPARE(s1->field("kol_vo").asFloat(), 10.0);
        QCOMPARE(s1->field("VID").asString(), QStringLiteral("Сварка"));
        QVERIFY(s1->locate("w_id", Fixture::kErpPersonCode));
        QCOMPARE(s1->field("fio").asString(), QStringLiteral("Сидоров С.С."));  // found through s_code
        // Shift 2 holds f.petrov's one entry of the day, (7 − 1) × 2 = 12; his next-day entry is
        // not counted.
        QCOMPARE(dm.Smena2->recordCount(), 1);
        QCOMPARE(dm.Smena2->field("summa").asFloat(), 12.0);
        // There are no entries in shift 3, so the query opens empty.
        QCOMPARE(dm.Smena3->recordCount(), 0);

        // Month and year pick the time-sheet rows, and the two dates bound the entries to March.
        for (int n = 1; n <= 3; ++n) {
            db::Dataset* h = dm.HTabelQuery(n);
            h->setParam("mnth", 3);
            h->setParam("yea", 2026);
            h->setParam("date1", QDate(2026, 3, 1));
            h->setParam("date2", QDate(2026, 4, 1));
            h->open();
        }
        // summ is the row's hours, and cena_all is f.ivanov's 10.04 from the shift entries.
        QCOMPARE(dm.H_Tabel_1->recordCount(), 1);
        QCOMPARE(dm.H_Tabel_1->field("summ").asInt64(), 8);
        // Dividing 10.04 by 8 hours gives 1.255, which the query returns as 1.26.
        QCOMPARE(dm.H_Tabel_1->field("cena_all").asFloat(), 10.04);
        // the month's money over the month's hours, also when day 1 is empty
        QCOMPARE(dm.H_Tabel_1->field("average_price").asFloat(), 1.26);
    }
};

QTEST_MAIN(TestApp)
#include "test_app.moc"
