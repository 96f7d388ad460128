#pragma once
// Test support: a fresh database per test program cloned from the template the test script built.

#include <QString>
#include <QStringList>

namespace testsupport {

// A database cloned from TABEL_PG_TEMPLATE (or the demo template) in the cluster whose
// socket folder is TABEL_PG_SOCKET; dropped when the object goes.
class TestDb {
public:
    enum class Kind { Schema, Demo };
    explicit TestDb(Kind kind = Kind::Schema);
    ~TestDb();
    const QString& name() const { return m_name; }
    const QString& server() const { return m_server; }
    QStringList args() const { return {m_name, m_server}; }
    QString connectionString() const;
    // Runs statements as the program's role on a connection of its own (fixtures, checks).
    void exec(const QString& sql) const;
    // First column of the first row of a query, as text ("" for null or no row).
    QString scalar(const QString& sql) const;
private:
    QString m_name, m_server;
};

}  // namespace testsupport
