#include "core/setup/Upgrade.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/MonthFreeze.h"
#include "db/SqlScript.h"
#include "db/Transaction.h"
#include "core/setup/Statements.h"

#include <QFile>

namespace app {

namespace {
QString Resource(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}
}  // namespace

QString UpgradeScript() { return Resource(QStringLiteral(":/sql/upgrade.sql")); }
QString MonthCloseScript() { return Resource(QStringLiteral(":/sql/month_close.sql")); }
QString RolesScript() { return Resource(QStringLiteral(":/sql/roles.sql")); }

QStringList UpgradeDatabase(db::Connection& conn) {
    db::LongStatements longer(conn);  // new indexes on years of entries take their time
    db::Transaction tx(conn);
    db::RunSqlScript(conn, UpgradeScript());
    QStringList added;
    db::Dataset report(conn, setup::Sql().upgradeReport);
    report.open();
    for (report.first(); !report.eof(); report.next()) added << report.field(QStringLiteral("what")).asString();
    const bool hadMonthLock = [&] {
        db::Dataset q(conn, setup::Sql().hasMonthLock);
        q.open();
        return q.field(QStringLiteral("n")).asInt64() > 0;
    }();
    const bool hadFreeze = [&] {
        db::Dataset q(conn, db::FreezeSqlList().installed);
        q.open();
        return q.field(QStringLiteral("n")).asInt64() > 0;
    }();
    db::RunSqlScript(conn, MonthCloseScript());
    if (!hadMonthLock) added << QStringLiteral("закрытие месяцев и история изменений (month_close.sql)");
    else if (!hadFreeze)
        added << QStringLiteral("копии справочников закрытых месяцев: закрытые месяцы показываются такими, какими были "
                                "при закрытии (month_close.sql)");
    const auto groupRoles = [&] {
        db::Dataset q(conn, setup::Sql().groupRoles);
        q.open();
        return q.field(QStringLiteral("n")).asInt64();
    };
    const qint64 hadGroups = groupRoles();
    db::RunSqlScript(conn, RolesScript());
    if (hadGroups < 4) added << QStringLiteral("группы ролей для личных учётных записей и их права (roles.sql)");
    tx.commit();
    return added;
}

}  // namespace app
