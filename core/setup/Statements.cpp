#include "core/setup/Statements.h"
#include "core/setup/Upgrade.h"

namespace setup {

Statements::Statements()
    : versionRows(add("setup.version_rows", QStringLiteral("select count(*) as cnt from accounts_dep.ver"))),
      firstVersion(add("setup.first_version",
                       QStringLiteral("insert into accounts_dep.ver(d, t, delim) select :bd, :bt, '.' "
                                      "where not exists (select 1 from accounts_dep.ver)"))),
      raiseVersion(add("setup.raise_version",
                       QStringLiteral("update accounts_dep.ver set d=:bd, t=:bt where d < :bd or (d = :bd and t < :bt)"))),
      version(add("setup.version", QStringLiteral("select d, t, delim from accounts_dep.ver"))),
      // the table is the upgrade script's own, made when it runs
      upgradeReport(add("setup.upgrade_report", QStringLiteral("select what from tabel_upgrade_report order by n"), {},
                        app::UpgradeScript())),
      hasMonthLock(add("setup.has_month_lock",
                       QStringLiteral("select count(*) as n from pg_class c join pg_namespace s on s.oid=c.relnamespace "
                                      "where s.nspname='accounts_dep' and c.relname='month_lock'"))),
      groupRoles(add("setup.group_roles",
                     QStringLiteral("select count(*) as n from pg_roles where rolname in "
                                    "('tabel_administrators', 'tabel_foremen', 'tabel_planners', 'tabel_warehouse')"))),
      sessionGroups(add("setup.session_groups",
                        QStringLiteral("select g.rolname as grp from pg_roles g where g.rolname in "
                                       "('tabel_administrators', 'tabel_foremen', 'tabel_planners', 'tabel_warehouse') "
                                       "and pg_has_role(session_user, g.oid, 'MEMBER')"))) {}

const Statements& Sql() {
    static const Statements statements;
    return statements;
}

}  // namespace setup
