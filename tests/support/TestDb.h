#pragma once
// Test support: a fresh database per test program cloned from the template the test script built, and
// one database a whole program shares, brought back to a fresh clone's contents before each test.
#include <QString>
#include <QStringList>
#include <memory>

namespace db { class Connection; }

namespace testsupport {

// A database cloned from TABEL_PG_TEMPLATE (or the demo template) in the cluster whose
// socket folder is TABEL_PG_SOCKET; dropped when the object goes.
class TestDb {
public:
    enum class Kind { Schema, Demo };
    explicit TestDb(Kind kind = Kind::Schema);
    ~TestDb();
    TestDb(const TestDb&) = delete;
    TestDb& operator=(const TestDb&) = delete;
    const QString& name() const { return m_name; }
    const QString& server() const { return m_server; }
    QStringList args() const { return {m_name, m_server}; }
    QString connectionString() const;
    // Runs statements as the program's role on a connection of its own (fixtures, checks).
    void exec(const QString& sql) const;
    // First column of the first row of a query, as text ("" for null or no row).
    QString scalar(const QString& sql) const;

    // The database of this test program, as a fresh clone of the template is, at every call: cloned at
    // the first call, emptied and given back its first contents at every later one (a clone costs
    // several times as much). Dropped when the program ends.
    static TestDb& Reused();

    // keep() records what the database holds now: every table's rows, every sequence's position, and
    // which triggers and functions exist. reset() brings exactly that back in one transaction (triggers
    // and functions a test added are dropped) and throws when the result differs from what was kept.
    void keep();
    void reset();
    // One line per table (name, rows, digest of the rows), sequence (position) and trigger or function
    // (name): equal texts, equal contents.
    QString contents() const;

private:
    QString m_name, m_server;
    QString m_kept;                             // contents() when keep() ran
    std::unique_ptr<db::Connection> m_keeper;  // keeps and resets, from keep() on
};

}  // namespace testsupport
