// The statement registry: every statement the program registers prepares on the schema (its named
// parameters numbered, the server's PREPARE with the types given where the text does not fix them,
// DEALLOCATE), a failing one named with the server's text; the names are unique; the numbering of
// named parameters.
#include "../support/TestDb.h"
#include "core/Statements.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/SqlScript.h"
#include "db/Transaction.h"

#include <QSet>
#include <QtTest>
#include <memory>

using testsupport::TestDb;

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
    void cleanupTestCase() {
        m_conn.reset();
        m_db.reset();
    }

    void namesAreUnique() {
        QSet<QString> seen;
        const auto all = core::AllStatements();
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
            if (!s->setup.isEmpty()) db::RunSqlScript(*m_conn, s->setup);
            m_conn->executeDirect(db::PrepareSql(*s, QStringLiteral("registered")));
            m_conn->executeDirect(QStringLiteral("DEALLOCATE registered"));
        } catch (const db::DbError& e) {
            failure = e.serverText();
        }
        if (!failure.isEmpty()) QFAIL(qPrintable(name + QStringLiteral(": ") + failure + QStringLiteral("\n") + db::Numbered(*s).text));
    }

    void numbering_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("params");
        QTest::newRow("none") << "select 1" << "select 1" << QStringList();
        QTest::newRow("a name again keeps its number")
            << "select :a, :B, :b, :a" << "select $1, $2, $2, $1" << QStringList{"a", "b"};
        QTest::newRow("casts, literals, quoted names and comments")
            << "select :x::date, ':no', \":no\", 1 -- :no\n/* :no */ + :y" << "select $1::date, ':no', \":no\", 1 -- :no\n/* :no */ + $2"
            << QStringList{"x", "y"};
    }
    void numbering() {
        QFETCH(QString, sql);
        QFETCH(QString, text);
        QFETCH(QStringList, params);
        const db::NumberedStatement n = db::Numbered({QStringLiteral("t"), sql, {}, {}});
        QCOMPARE(n.text, text);
        QCOMPARE(n.params, params);
    }

    void prepareNamesTypes() {
        const db::Statement s{QStringLiteral("t"), QStringLiteral("select :a + :b"), {{QStringLiteral("B"), QStringLiteral("bigint")}}, {}};
        QCOMPARE(db::PrepareSql(s, QStringLiteral("p")), QStringLiteral("PREPARE p (unknown, bigint) AS select $1 + $2"));
        QCOMPARE(db::PrepareSql({QStringLiteral("t"), QStringLiteral("select 1"), {}, {}}, QStringLiteral("p")),
                 QStringLiteral("PREPARE p AS select 1"));
    }
};

QTEST_GUILESS_MAIN(TestStatements)
#include "test_statements.moc"
