#include "TestDb.h"
#include "db/ConnectionString.h"
#include "db/Connection.h"
#include "db/Dataset.h"

#include <QCoreApplication>
#include <atomic>
#include <stdexcept>

namespace testsupport {

namespace {
QString Env(const char* name) {
    const QString v = qEnvironmentVariable(name);
    if (v.isEmpty())
        throw std::runtime_error(std::string(name) + " is not set: run the tests through scripts/test.sh "
                                 "(it starts the private PostgreSQL cluster)");
    return v;
}

void AdminExec(const QString& server, const QString& sql) {
    db::Connection c;
    c.open(app::BuildConnectionString(QStringLiteral("postgres"), server));
    c.executeDirect(sql);
}
}  // namespace

TestDb::TestDb(Kind kind) {
    static std::atomic<int> counter{0};
    m_server = Env("TABEL_PG_SOCKET");
    const QString tmpl = kind == Kind::Demo ? Env("TABEL_PG_DEMO_TEMPLATE") : Env("TABEL_PG_TEMPLATE");
    m_name = QStringLiteral("t_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    AdminExec(m_server, QStringLiteral("drop database if exists %1").arg(m_name));
    AdminExec(m_server, QStringLiteral("create database %1 template %2").arg(m_name, tmpl));
    // database settings are not copied from the template
    AdminExec(m_server, QStringLiteral("alter database %1 set datestyle = 'ISO, DMY'").arg(m_name));
    AdminExec(m_server, QStringLiteral("alter database %1 set jit = off").arg(m_name));
}

TestDb::~TestDb() {
    try {
        AdminExec(m_server, QStringLiteral("drop database if exists %1 with (force)").arg(m_name));
    } catch (...) {
    }
}

QString TestDb::connectionString() const { return app::BuildConnectionString(m_name, m_server); }

void TestDb::exec(const QString& sql) const {
    db::Connection c;
    c.open(connectionString());
    c.executeDirect(sql);
}

QString TestDb::scalar(const QString& sql) const {
    db::Connection c;
    c.open(connectionString());
    db::Dataset q(c);
    q.setSql(sql);
    q.open();
    if (q.isEmpty()) return {};
    return q.fieldAt(1, 0).raw().toString();
}

}  // namespace testsupport
