// The statement registry: every statement the program registers prepares on the schema (its named
// parameters numbered, the server's PREPARE with the types given where the text does not fix them,
// DEALLOCATE), a failing one named with the server's text; the names are unique; the numbering of
// named parameters. A closed month's statements: the rewriting that points them at the month's frozen
// copy, and every month statement, rewritten, runs without reading a live reference relation.
#include "../support/TestDb.h"
#include "core/Statements.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/MonthFreeze.h"
#include "db/SqlScript.h"
#include "db/Transaction.h"

#include <QSet>
#include <QtTest>
#include <memory>

using testsupport::TestDb;

// The tests share one database and one connection for the whole run (initTestCase, not init), so
// whatever one leaves in the session, such as a prepared statement name or the probe role, is
// still there for the next.
class TestStatements : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    std::unique_ptr<db::Connection> m_conn;

private slots:
    void initTestCase() {
        m_db = std::make_unique<TestDb>();
        m_conn = std::make_unique<db::Connection>();
        m_conn->open(m_db->connectionString());
    }
    // Roles belong to the server, not to one database, so the probe role carries the database's
    // name; it exists only if a month test ran, and it owns grants that must go before the role
    // can be dropped.
    void cleanupTestCase() {
        const QString role = QStringLiteral("tabel_probe_") + m_db->name();
        if (m_db->scalar(QStringLiteral("select count(*) from pg_roles where rolname = '%1'").arg(role)) != QLatin1String("0"))
            m_db->exec(QStringLiteral("drop owned by %1; drop role %1;").arg(role));
        // The connection is dropped before the TestDb it was opened on.
        m_conn.reset();
        m_db.reset();
    }

    // Each registered statement needs a name and some text, no name may appear twice, and looking
    // a name up must give back the same object; an unknown name gives null.
    void namesAreUnique() {
        QSet<QString> seen;
        const auto all = core::AllStatements();
        // A floor on the count, so an empty registry cannot pass.
        QVERIFY(all.size() > 100);
        for (const db::Statement* s : all) {
            QVERIFY2(!s->name.isEmpty() && !s->sql.trimmed().isEmpty(), qPrintable(s->name));
            QVERIFY2(!seen.contains(s->name), qPrintable(QStringLiteral("twice: ") + s->name));
            seen.insert(s->name);
            QCOMPARE(core::FindStatement(s->name), s);
        }
        QVERIFY(!core::FindStatement(QStringLiteral("no.such")));
    }

    void prepares_data() {
        QTest::addColumn<QString>("name");
        // One row per registered statement, named after it, so a failure names the statement.
        for (const db::Statement* s : core::AllStatements()) QTest::newRow(qPrintable(s->name)) << s->name;
    }
    void prepares() {
        QFETCH(QString, name);
        const db::Statement* s = core::FindStatement(name);
        QVERIFY(s);
        QString failure;
        try {
            // whatever the setup leaves is rolled back; a prepared statement is not, hence the DEALLOCATE
            db::Transaction tx(*m_conn);
            // The setup runs in the same transaction before PREPARE, so the statement is checked
            // against what the setup creates.
            if (!s->setup.isEmpty()) db::RunSqlScript(*m_conn, s->setup);
            m_conn->executeDirect(db::PrepareSql(*s, QStringLiteral("registered")));
            // Each row reuses the name "registered"; without this the next row's PREPARE would
            // fail on a name already in use.
            m_conn->executeDirect(QStringLiteral("DEALLOCATE registered"));
        } catch (const db::DbError& e) {
            failure = e.serverText();
        }
        // The failure shows the numbered text, the one the server parsed, so its positions and $n
        // match the message.
        if (!failure.isEmpty()) QFAIL(qPrintable(name + QStringLiteral(": ") + failure + QStringLiteral("\n") + db::Numbered(*s).text));
    }

    void numbering_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("params");
        QTest::newRow("none") << "select 1" << "select 1" << QStringList();
        // Names match regardless of case and are numbered by first appearance, so ":B" and ":b"
        // share $2 and params list them in lower case.
        QTest::newRow("a name again keeps its number")
            << "select :a, :B, :b, :a" << "select $1, $2, $2, $1" << QStringList{"a", "b"};
        // A cast's "::" is not a parameter, and text inside quotes or comments is left alone.
        QTest::newRow("casts, literals, quoted names and comments")
            << "select :x::date, ':no', \":no\", 1 -- :no\n/* :no */ + :y" << "select $1::date, ':no', \":no\", 1 -- :no\n/* :no */ + $2"
            << QStringList{"x", "y"};
    }
    void numbering() {
        QFETCH(QString, sql);
        QFETCH(QString, text);
        QFETCH(QStringList, params);
        // A throwaway statement named "t", with no types and no setup.
        const db::NumberedStatement n = db::Numbered({QStringLiteral("t"), sql, {}, {}});
        QCOMPARE(n.text, text);
        QCOMPARE(n.params, params);
    }

    void freezeSql_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("frozen");
        // 202403 is year × 100 + month, here 2024 and 3, the same month the month test locks and
        // freezes.
        const QString z = QStringLiteral("accounts_dep.frozen_izdel(202403)");
        QTest::newRow("alias") << "select z.marka from accounts_dep.izdel z where z.id=1" << "select z.marka from " + z + " z where z.id=1";
        QTest::newRow("as alias") << "from accounts_dep.izdel as z" << "from " + z + " as z";
        // With no alias, the bare table name is added as the alias, so a column written "izdel.id"
        // still resolves.
        QTest::newRow("no alias: the name stays the alias")
            << "from accounts_dep.izdel where izdel.id=1" << "from " + z + " izdel where izdel.id=1";
        QTest::newRow("no alias before a comma, a join, on, a bracket, the end")
            << "from accounts_dep.izdel,accounts_dep.oper join accounts_dep.vid_oper on 1=1 left join (select 1 from accounts_dep.norm) n on 1=1, accounts_dep.norm"
            << "from " + z + " izdel,accounts_dep.frozen_oper(202403) oper join accounts_dep.frozen_vid_oper(202403) vid_oper on 1=1 left join "
               "(select 1 from accounts_dep.frozen_norm(202403) norm) n on 1=1, accounts_dep.frozen_norm(202403) norm";
        QTest::newRow("no alias before a line break and where")
            << "from accounts_dep.smena, cmn_classifier.item\nwhere item.id=1"
            << "from accounts_dep.smena, accounts_dep.frozen_item(202403) item\nwhere item.id=1";
        QTest::newRow("the two person tables") << "from cmn_contractor.person p, accounts_dep.person"
                                               << "from accounts_dep.frozen_erp_person(202403) p, accounts_dep.frozen_person(202403) person";
        // Only v_nom_s has a frozen copy; v_nom_f is left unchanged.
        QTest::newRow("products, and the view over entries")
            << "join cmn_gds_and_srv.gds_and_srv g on g.id=1 from accounts_dep.v_nom_s ns, accounts_dep.v_nom_f nf"
            << "join accounts_dep.frozen_gds_and_srv(202403) g on g.id=1 from accounts_dep.frozen_v_nom_s(202403) ns, accounts_dep.v_nom_f nf";
        QTest::newRow("letter case") << "FROM Accounts_Dep.IZDEL Z" << "FROM " + z + " Z";
        // Only whole relation names are replaced: longer names, three-part column references,
        // other schemas, function calls and an already frozen call stay as they are.
        QTest::newRow("longer names, columns and calls untouched")
            << "select accounts_dep.operx, accounts_dep.oper_id, accounts_dep.oper.id, my_accounts_dep.oper, accounts_dep.izdel(1), "
               "accounts_dep.frozen_izdel(202403) from accounts_dep.personal"
            << "select accounts_dep.operx, accounts_dep.oper_id, accounts_dep.oper.id, my_accounts_dep.oper, accounts_dep.izdel(1), "
               "accounts_dep.frozen_izdel(202403) from accounts_dep.personal";
        QTest::newRow("literals, quoted names and comments untouched")
            << "select 'accounts_dep.izdel', 'it''s accounts_dep.izdel', \"accounts_dep.izdel\" -- accounts_dep.izdel\n/* accounts_dep.oper */ 1"
            << "select 'accounts_dep.izdel', 'it''s accounts_dep.izdel', \"accounts_dep.izdel\" -- accounts_dep.izdel\n/* accounts_dep.oper */ 1";
    }
    void freezeSql() {
        QFETCH(QString, sql);
        QFETCH(QString, frozen);
        QCOMPARE(db::FreezeSql(sql, 202403), frozen);
        // Three paths must agree: FreezeSql, an open MonthReading that leaves the text as it was,
        // and a frozen MonthReading that gives FreezeSql's result.
        QCOMPARE(db::MonthReading().sql(sql), sql);  // an open month reads as ever
        QCOMPARE(db::MonthReading::Frozen(202403).sql(sql), frozen);
    }

    // Every month statement, rewritten for a closed month, runs for a role that may read everything but
    // the live reference relations; as registered, it is refused there (so the role proves something).
    void monthStatementsReadTheCopy_data() {
        QTest::addColumn<QString>("name");
        for (const db::Statement* s : core::MonthStatements()) QTest::newRow(qPrintable(s->name)) << s->name;
    }
    void monthStatementsReadTheCopy() {
        QFETCH(QString, name);
        const db::Statement* s = core::FindStatement(name);
        QVERIFY(s);
        const QString role = QStringLiteral("tabel_probe_") + m_db->name();
        // The role is created once and reused by every row: nologin, granted to the current user
        // so "set local role" may switch to it, and able to read every table in the four schemas
        // except the live relations that have frozen copies.
        if (m_db->scalar(QStringLiteral("select count(*) from pg_roles where rolname = '%1'").arg(role)) == QLatin1String("0")) {
            QStringList live;
            for (const db::FrozenRelation& r : db::FrozenRelations()) live << r.live;
            m_db->exec(QStringLiteral("create role %1 nologin; grant %1 to current_user;"
                                      "grant usage on schema accounts_dep, cmn_contractor, cmn_classifier, cmn_gds_and_srv to %1;"
                                      "grant select on all tables in schema accounts_dep, cmn_contractor, cmn_classifier, cmn_gds_and_srv to %1;"
                                      "revoke select on %2 from %1;")
                           .arg(role, live.join(QStringLiteral(", "))));
        }
        // Each run uses the given text with the statement's own types and setup, and binds every
        // parameter to null.
        const auto run = [&](const QString& sql) {
            const db::Statement rewritten{s->name, sql, s->types, s->setup};
            QStringList nulls;
            // One null per numbered parameter; two named parameters give "execute frozen(null,
            // null)".
            for (int i = 0; i < db::Numbered(rewritten).params.size(); ++i) nulls << QStringLiteral("null");
            db::Transaction tx(*m_conn);
            if (!s->setup.isEmpty()) db::RunSqlScript(*m_conn, s->setup);
            // Locking and freezing March 2024 happen as the current user, before the role switch;
            // the switch is "local", so it ends with the transaction.
            m_conn->executeDirect(QStringLiteral("insert into accounts_dep.month_lock(i_year, i_mnth) values (2024, 3)"));
            m_conn->executeDirect(QStringLiteral("select accounts_dep.month_freeze(2024, 3)"));
            m_conn->executeDirect(QStringLiteral("set local role ") + role);
            m_conn->executeDirect(db::PrepareSql(rewritten, QStringLiteral("frozen")));
            m_conn->executeDirect(QStringLiteral("execute frozen") +
                                  (nulls.isEmpty() ? QString() : QStringLiteral("(") + nulls.join(QStringLiteral(", ")) + QLatin1Char(')')));
            m_conn->executeDirect(QStringLiteral("DEALLOCATE frozen"));
        };
        QString failure;
        try {
            run(db::FreezeSql(s->sql, 202403));
        } catch (const db::DbError& e) {
            failure = e.serverText();
        }
        // The transaction has rolled back by now, but a failure after PREPARE can leave "frozen"
        // in the session; clearing all prepared statements lets the next run prepare it again, and
        // any error from the clear is ignored.
        try {
            m_conn->executeDirect(QStringLiteral("DEALLOCATE ALL"));
        } catch (const db::DbError&) {
        }
        if (!failure.isEmpty())
            QFAIL(qPrintable(name + QStringLiteral(": ") + failure + QStringLiteral("\n") + db::FreezeSql(s->sql, 202403)));
        bool refused = false;
        try {
            // The text as registered must be refused for lack of permission, which shows it reads
            // a live relation; any other error leaves refused false and fails the test.
            run(s->sql);
        } catch (const db::DbError& e) {
            refused = e.serverText().contains(QStringLiteral("permission denied"));
        }
        m_conn->executeDirect(QStringLiteral("DEALLOCATE ALL"));
        QVERIFY2(refused, qPrintable(name + QStringLiteral(" reads no live reference relation: why is it a month statement?")));
    }
    void prepareNamesTypes() {
        // The type entry "B" applies to :b, numbered $2, so the names match regardless of case; a
        // parameter without an entry is written "unknown", and with no parameters the list and its
        // brackets are left out.
        const db::Statement s{QStringLiteral("t"), QStringLiteral("select :a + :b"), {{QStringLiteral("B"), QStringLiteral("bigint")}}, {}};
        QCOMPARE(db::PrepareSql(s, QStringLiteral("p")), QStringLiteral("PREPARE p (unknown, bigint) AS select $1 + $2"));
        QCOMPARE(db::PrepareSql({QStringLiteral("t"), QStringLiteral("select 1"), {}, {}}, QStringLiteral("p")),
                 QStringLiteral("PREPARE p AS select 1"));
    }
};

QTEST_GUILESS_MAIN(TestStatements)
#include "test_statements.moc"
