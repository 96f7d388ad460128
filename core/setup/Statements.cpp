/*
 * Builds the setup module's SQL statements once, each added under a dotted name, and hands out one
 * shared instance through Sql(). The statements record and raise the schema version, and probe the
 * schema's state: the month lock and calendar tables, the group roles and the required tables.
 * They also read the upgrade script's report, digest the definitions of functions, triggers and
 * rights, and list the group roles the session user belongs to.
 */
#include "core/setup/Statements.h"
#include "core/setup/Upgrade.h"

namespace setup {

Statements::Statements()
    : firstVersion(add("setup.first_version",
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
      hasCalendar(add("setup.has_calendar", QStringLiteral("select count(*) as n from pg_class c join pg_namespace s on "
                                                           "s.oid=c.relnamespace where s.nspname='accounts_dep' and "
                                                           "c.relname='calendar'"))),
      groupRoles(add("setup.group_roles",
                     QStringLiteral("select count(*) as n from pg_roles where rolname in "
                                    "('tabel_administrators', 'tabel_foremen', 'tabel_planners', 'tabel_warehouse')"))),
      missingTables(add("setup.missing_tables",
                        QStringLiteral("select t as missing from unnest(array['accounts_dep.smena', 'accounts_dep.h_tabel', "
                                       "'accounts_dep.fatigue', 'accounts_dep.person', 'accounts_dep.person_temp', "
                                       "'accounts_dep.painting_temp', 'accounts_dep.izdel', 'accounts_dep.oper', "
                                       "'accounts_dep.vid_oper', 'accounts_dep.norm', 'accounts_dep.ver', 'cmn_contractor.person', "
                                       "'cmn_classifier.item', 'cmn_gds_and_srv.gds_and_srv']) with ordinality as r(t, n) "
                                       "where to_regclass(t) is null order by n"))),
      hasVersionTable(add("setup.has_version_table",
                          QStringLiteral("select count(*) as n from pg_class c join pg_namespace s on s.oid=c.relnamespace "
                                         "where s.nspname='accounts_dep' and c.relname='ver'"))),
      definitions(add("setup.definitions",
                      QStringLiteral(
                          "select 'функция ' || p.oid::regprocedure::text as what, "
                          "md5(pg_get_functiondef(p.oid) || coalesce(p.proacl::text, '')) as digest "
                          "from pg_proc p join pg_namespace n on n.oid = p.pronamespace "
                          "where n.nspname = 'accounts_dep' and p.prokind in ('f', 'p') "
                          "union all "
                          "select 'триггер ' || t.tgname || ' на ' || t.tgrelid::regclass::text, md5(pg_get_triggerdef(t.oid)) "
                          "from pg_trigger t join pg_proc p on p.oid = t.tgfoid join pg_namespace n on n.oid = p.pronamespace "
                          "where not t.tgisinternal and n.nspname = 'accounts_dep' "
                          "union all "
                          "select 'права на ' || c.oid::regclass::text, md5(coalesce(c.relacl::text, '')) "
                          "from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                          "where n.nspname in ('accounts_dep', 'cmn_contractor', 'cmn_classifier', 'cmn_gds_and_srv', "
                          "'cmn_department', 'hrms_staffpos', 'adm_role') and c.relkind in ('r', 'v', 'S', 'm', 'p') "
                          "order by 1"))),
      sessionGroups(add("setup.session_groups",
                        QStringLiteral("select g.rolname as grp from pg_roles g where g.rolname in "
                                       "('tabel_administrators', 'tabel_foremen', 'tabel_planners', 'tabel_warehouse') "
                                       "and pg_has_role(session_user, g.oid, 'MEMBER')"))) {}

const Statements& Sql() {
    // A function-local static is built on the first call, and C++ constructs it only once even
    // when first calls run concurrently.
    static const Statements statements;
    return statements;
}

}  // namespace setup
