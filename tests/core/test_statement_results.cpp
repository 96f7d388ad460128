// What the program's registered statements give on a small fixture where they rely on the schema:
// new reference rows get ids above the reserved codes and what the schema fills in beside them, a
// worker's ERP person follows his card, and the sheets find a worker by his ERP code and count every
// entry of a group whatever its status.
#include "../support/Fixture.h"
#include "../support/TestDb.h"
#include "core/refbooks/NomGroups.h"
#include "core/refbooks/OperKinds.h"
#include "core/refbooks/Prices.h"
#include "core/refbooks/Products.h"
#include "core/refbooks/Workers.h"
#include "core/timesheets/GroupSheets.h"
#include "core/timesheets/MonthSheet.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/ReservedCodes.h"

#include <QtTest>
#include <memory>

using testsupport::Fixture;
using testsupport::TestDb;

class TestStatementResults : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    std::unique_ptr<db::Connection> m_conn;
    Fixture m_fx;

    QString Scalar(const QString& sql) const { return m_db->scalar(sql); }

private slots:
    void init() {
        m_db = std::make_unique<TestDb>();
        m_fx = Fixture::Create(*m_db);
        m_conn = std::make_unique<db::Connection>();
        m_conn->open(m_db->connectionString());
    }
    void cleanup() {
        m_conn.reset();
        m_db.reset();
    }

    // A row the reference books add gets an id above the reserved codes, and the schema fills in what
    // the statement leaves out (%1 in the check is the new id; the check counts 1).
    void newRows_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("check");
        QTest::newRow("product, under its group")
            << "product" << "select count(*) from accounts_dep.izdel where id=%1 and nom='Радиаторы' and id_nom=%2";
        QTest::newRow("operation kind") << "kind" << "select count(*) from accounts_dep.vid_oper where id=%1 and vid='Шлифовка'";
        QTest::newRow("operation, priced 0 by its first norm row")
            << "operation" << "select count(*) from accounts_dep.norm where o_id=%1 and price=0";
        QTest::newRow("group: level 2, a classifier, its id as code")
            << "group" << "select count(*) from cmn_classifier.item where id=%1 and id_level=2 and id_classifier is not null "
                          "and s_code=id::text and b_excluded=0";
    }
    void newRows() {
        QFETCH(QString, what);
        QFETCH(QString, check);
        qint64 id = 0;
        if (what == QLatin1String("product")) {
            refbooks::AddProduct(*m_conn, QStringLiteral("ЯЩ-30"), QStringLiteral("1.5"), m_fx.group);
            id = Scalar(QStringLiteral("select id from accounts_dep.izdel where marka='ЯЩ-30'")).toLongLong();
        } else if (what == QLatin1String("kind")) {
            id = refbooks::AddKind(*m_conn, QStringLiteral("Шлифовка"));
        } else if (what == QLatin1String("operation")) {
            id = refbooks::CreateOperation(*m_conn, m_fx.kind, 1, m_fx.product);
        } else {
            refbooks::AddGroup(*m_conn, QStringLiteral("Коробки"), false);
            id = Scalar(QStringLiteral("select id from cmn_classifier.item where s_caption='Коробки'")).toLongLong();
        }
        QVERIFY2(id > db::kLastReserved, qPrintable(QString::number(id)));
        QCOMPARE(Scalar(check.arg(id).arg(m_fx.group)), QStringLiteral("1"));
    }

    // The ERP person of a worker (the journal and the sheets name workers from it) is added, renamed
    // and deleted with his card: same id, his id as code, his name as caption.
    void workerMirrored() {
        const QString mirror = QStringLiteral("select coalesce(string_agg(s_code || ' ' || s_caption, ','), '-') "
                                              "from cmn_contractor.person where id=%1");
        refbooks::AddWorker(*m_conn, QStringLiteral("Новиков Н.Н."), QStringLiteral("Цех №1"));
        const qint64 id = Scalar(QStringLiteral("select id from accounts_dep.person where fio='Новиков Н.Н.'")).toLongLong();
        QCOMPARE(Scalar(mirror.arg(id)), QStringLiteral("%1 Новиков Н.Н.").arg(id));
        refbooks::ChangeWorker(*m_conn, id, QStringLiteral("Новиков Н.А."), QString());
        QCOMPARE(Scalar(mirror.arg(id)), QStringLiteral("%1 Новиков Н.А.").arg(id));
        QVERIFY(!refbooks::DeleteWorker(*m_conn, id).any());
        QCOMPARE(Scalar(mirror.arg(id)), QStringLiteral("-"));
    }

    // The sheet by shifts lists a worker known to his entries and rows by his ERP code under his name,
    // with his month's money; the salary sheet counts every entry of a group whatever its status, a team
    // member's entry in the group of the main entry's product.
    void sheetsCountEveryEntry() {
        const QDate day(2026, 3, 5);
        const timesheets::SheetMonth march{3, 2026};
        m_fx.addEntry(*m_db, Fixture::kErpPersonCode, day, 1, 10, 0, 1.255, 8, QStringLiteral("ta"));
        m_db->exec(QStringLiteral("insert into accounts_dep.h_tabel(w_id, smena, month, year, d5) values (%1, 1, 3, 2026, 8)")
                       .arg(Fixture::kErpPersonCode));
        m_fx.addEntry(*m_db, m_fx.ivanov, day, 1, 8, 0, 1.255, 8, QStringLiteral("ok"));
        m_fx.addEntry(*m_db, m_fx.ivanov, day, 1, 5, 0, 1.255, 0, QStringLiteral("ta"));
        m_db->exec(QStringLiteral("insert into accounts_dep.smena(data, smena, w_id, i_id, o_id, cena, kol_vo, brak, time, ok) "
                                  "values ('2026-03-05', 1, %1, %2, %3, 350, 1, 0, 4, 'no')")
                       .arg(m_fx.ivanov).arg(m_fx.product).arg(db::kTeamHelper));

        db::Dataset shifts(*m_conn, timesheets::ShiftSheetSql(1));
        timesheets::BindShiftSheet(shifts, 1, march);
        shifts.open();
        QCOMPARE(shifts.recordCount(), 1);
        QCOMPARE(shifts.field(QStringLiteral("fio")).asString(), QStringLiteral("Сидоров С.С."));
        QCOMPARE(shifts.field(QStringLiteral("cena_all")).raw().toString(), QStringLiteral("12.55"));

        db::Dataset salary(*m_conn, timesheets::SalarySheetSql());
        timesheets::BindSalarySheet(salary, march);
        salary.open();
        QCOMPARE(salary.recordCount(), 1);
        QCOMPARE(salary.field(QStringLiteral("fio")).asString(), QStringLiteral("Иванов И.И."));
        QCOMPARE(salary.field(QStringLiteral("id_nom")).asInt64(), qint64(m_fx.group));
        // 8 × 1.255 + 5 × 1.255 + 350, rounded once for the day and group
        QCOMPARE(salary.field(QStringLiteral("sum_all")).raw().toString(), QStringLiteral("366.32"));
    }
};

QTEST_GUILESS_MAIN(TestStatementResults)
#include "test_statement_results.moc"
