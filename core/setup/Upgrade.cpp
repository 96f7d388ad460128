/*
 * Upgrades an enterprise database in one transaction. It first refuses a database that lacks the
 * program's tables or has recorded a newer build, then sets a local lock timeout and takes a
 * digest of every definition. It then runs the built-in scripts in a fixed order. Before each
 * script it probes whether that script's feature was already present, so the report names only
 * what is new; afterwards the digests are compared again to list what changed. A lock timeout
 * becomes a plain refusal, other errors pass through unchanged, and the commit comes only after
 * every step has succeeded.
 */
#include "core/setup/Upgrade.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/MonthFreeze.h"
#include "db/SqlScript.h"
#include "db/Transaction.h"
#include "core/setup/Statements.h"
#include "core/refbooks/Statements.h"
#include "core/journal/Brigade.h"

#include <QDate>
#include <QFile>
#include <QMap>
#include <QTime>

namespace app {

namespace {
// Reads a built-in resource as UTF-8; an unreadable path yields an empty string rather than an
// error, so the caller receives empty script text.
QString Resource(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}

// Reads column n of the statement's first row; every probe used by the upgrade answers a count
// there, and callers treat a value above zero as present.
qint64 CountOf(db::Connection& conn, const db::Statement& sql) {
    db::Dataset q(conn, sql);
    q.open();
    return q.field(QStringLiteral("n")).asInt64();
}

// Turns a stamp back into text: the date splits into year, month and day by integer division and
// remainders, and the time is seconds added to midnight, so 3725 gives 01:02:05.
QString StampText(int date, int time) {
    const QDate day(date / 10000, date / 100 % 100, date % 100);
    return day.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(' ') +
           QTime(0, 0).addSecs(time).toString(QStringLiteral("HH:mm:ss"));
}

// Every function, trigger and table's rights with the digest of its definition.
QMap<QString, QString> Definitions(db::Connection& conn) {
    QMap<QString, QString> out;
    db::Dataset q(conn, setup::Sql().definitions);
    q.open();
    // insert replaces an earlier value, so a name that came twice would keep only its last digest.
    for (q.first(); !q.eof(); q.next()) out.insert(q.field(QStringLiteral("what")).asString(), q.field(QStringLiteral("digest")).asString());
    return out;
}

// Collects every missing table name before any script runs, so the refusal lists all of them at
// once and nothing is created in a database that is not the program's.
void RefuseWithoutTables(db::Connection& conn) {
    db::Dataset q(conn, setup::Sql().missingTables);
    q.open();
    QStringList missing;
    for (q.first(); !q.eof(); q.next()) missing << q.field(QStringLiteral("missing")).asString();
    if (!missing.isEmpty())
        throw db::Refused(QStringLiteral("В базе нет таблиц программы: %1. Это не база предприятия или она создана не "
                                         "полностью; база не изменена.")
                              .arg(missing.join(QStringLiteral(", "))));
}

// Compares dates first and times only on equal dates: same date with the database's time 100
// seconds later refuses, while equal stamps pass.
void RefuseNewer(db::Connection& conn, BuildStamp program) {
    db::Dataset q(conn, setup::Sql().version);
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        const int d = q.field(QStringLiteral("d")).asInteger(), t = q.field(QStringLiteral("t")).asInteger();
        if (d > program.date || (d == program.date && t > program.time))
            throw NewerDatabase(QStringLiteral("С базой уже работала более новая программа (сборка %1), чем эта (сборка %2): "
                                               "обновите программу; база не изменена.")
                                    .arg(StampText(d, t), StampText(program.date, program.time)));
    }
}
}  // namespace

QString UpgradeScript() { return Resource(QStringLiteral(":/sql/upgrade.sql")); }
QString MonthCloseScript() { return Resource(QStringLiteral(":/sql/month_close.sql")); }
QString CalendarScript() { return Resource(QStringLiteral(":/sql/calendar.sql")); }
QString RolesScript() { return Resource(QStringLiteral(":/sql/roles.sql")); }
QString AccrualsScript() { return Resource(QStringLiteral(":/sql/accruals.sql")); }
QString RevisionsScript() { return Resource(QStringLiteral(":/sql/revisions.sql")); }
QString BrigadeScript() { return Resource(QStringLiteral(":/sql/brigade.sql")); }

UpgradeReport UpgradeDatabase(db::Connection& conn, BuildStamp program, int lockWaitMs) {
    db::LongStatements longer(conn);  // new indexes on years of entries take their time
    db::Transaction tx(conn);
    // The refusals come before the lock timeout and the scripts, so a wrong or newer database is
    // rejected before anything in it changes.
    RefuseWithoutTables(conn);
    RefuseNewer(conn, program);
    // the triggers are written anew: that waits for every session that has the tables open in a
    // transaction; a while (a minute), then a clear refusal rather than the row-lock message of the windows
    conn.executeDirect(QStringLiteral("set local lock_timeout = %1").arg(qMax(1, lockWaitMs)));
    UpgradeReport report;
    try {
        // Taken before any script, so that the final comparison can tell changed definitions apart
        // from new ones.
        const QMap<QString, QString> before = Definitions(conn);
        db::RunSqlScript(conn, UpgradeScript());
        // Read right after upgrade.sql, while its temporary table still holds what that script
        // added.
        db::Dataset added(conn, setup::Sql().upgradeReport);
        added.open();
        for (added.first(); !added.eof(); added.next()) report.added << added.field(QStringLiteral("what")).asString();
        // Both probes run before month_close.sql, because afterwards they would count the script's
        // own objects and could not tell a fresh install from an upgrade.
        const bool hadMonthLock = CountOf(conn, setup::Sql().hasMonthLock) > 0;
        const bool hadFreeze = CountOf(conn, db::FreezeSqlList().installed) > 0;
        db::RunSqlScript(conn, MonthCloseScript());
        // No month lock means the whole feature is new; a lock without the freeze means only the
        // copies of closed months are new.
        if (!hadMonthLock) report.added << QStringLiteral("закрытие месяцев и история изменений (month_close.sql)");
        else if (!hadFreeze)
            report.added << QStringLiteral("копии справочников закрытых месяцев: закрытые месяцы показываются такими, какими были "
                                           "при закрытии (month_close.sql)");
        const bool hadCalendar = CountOf(conn, setup::Sql().hasCalendar) > 0;
        db::RunSqlScript(conn, CalendarScript());
        if (!hadCalendar) report.added << QStringLiteral("производственный календарь (calendar.sql)");
        // the accrual settings before the grants that name them
        db::RunSqlScript(conn, AccrualsScript());
        // Probed before revisions.sql for the same reason as the probes above.
        const bool hadTierDates = CountOf(conn, refbooks::Sql().hasTierDates) > 0;
        db::RunSqlScript(conn, RevisionsScript());
        if (!hadTierDates) report.added << QStringLiteral("даты, с которых действуют нормативы: пересмотр расценок (revisions.sql)");
        // Kept as a count rather than a flag: with 3 of the 4 group roles present, roles.sql still
        // adds one and the line is reported.
        const qint64 hadGroups = CountOf(conn, setup::Sql().groupRoles);
        db::RunSqlScript(conn, RolesScript());
        if (hadGroups < 4) report.added << QStringLiteral("группы ролей для личных учётных записей и их права (roles.sql)");
        // brigade orders grant to the group roles: after them
        const bool hadBrigade = CountOf(conn, journal::BrigadeSql().installed) > 0;
        db::RunSqlScript(conn, BrigadeScript());
        if (!hadBrigade) report.added << QStringLiteral("бригадные наряды и тарифная ставка работника (brigade.sql)");
        // what the scripts replaced: a definition that was there and now reads otherwise; new ones
        // are told by name only where the lines above do not already cover them
        const QMap<QString, QString> after = Definitions(conn);
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            const auto was = before.constFind(it.key());
            if (was == before.cend()) {
                // New names are listed one by one only when both month-close probes found their
                // features, since otherwise the month-close line already covers them; new table
                // rights, named with that prefix, are never listed.
                if (hadMonthLock && hadFreeze && !it.key().startsWith(QStringLiteral("права на "))) report.added << it.key();
            } else if (was.value() != it.value()) {
                // A name that existed before with a different digest counts as replaced;
                // definitions that disappeared are not reported, since only the keys of after are
                // walked.
                report.replaced << it.key();
            }
        }
    } catch (const db::DbError& e) {
        // 55P03 is PostgreSQL's lock_not_available, raised when the lock_timeout set above runs
        // out; it becomes a refusal that carries the server's text.
        if (e.sqlState() == QLatin1String("55P03"))
            throw db::Refused(QStringLiteral("Таблицы базы заняты другими подключениями: обновление не выполнено, "
                                             "база не изменена. Закройте программу на всех рабочих местах и повторите."),
                              e.serverText());
        throw;
    }
    // Committed only once the report is complete, so the checks and every script take effect
    // together.
    tx.commit();
    return report;
}

}  // namespace app
