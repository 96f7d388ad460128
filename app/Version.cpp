/*
 * Maps a trimmed role word to a Role, with None for any unknown word, and checks this build's
 * stamp against the one stored in accounts_dep.ver.
 */
#include "app/Version.h"
#include "db/Command.h"
#include "db/Dataset.h"


namespace app {

Role RoleOf(const QString& word) {
    const QString t = word.trimmed();
    if (t == QLatin1String("lunetra")) return Role::Foremen;
    if (t == QLatin1String("pelmor")) return Role::Planners;
    if (t == QLatin1String("murvo")) return Role::Warehouse;
    if (t == QLatin1String("63517280") || t == QLatin1String("5836")) return Role::Administrators;
    return Role::None;
}

VersionResult CheckVersion(db::Connection& conn, BuildStamp stamp) {
    // The stored stamp is raised to this build's first, so only a newer build that has already run
    // can refuse this one. For example, stored (d=5, t=9) with stamp (5, 7) stays unchanged and is
    // refused; stamp (6, 0) overwrites it and passes.
    db::Command raise(conn, QStringLiteral(
        "update accounts_dep.ver set d=:bd, t=:bt where d < :bd or (d = :bd and t < :bt)"));
    raise.setParam(QStringLiteral("bd"), stamp.date);
    raise.setParam(QStringLiteral("bt"), stamp.time);
    raise.execute();

    db::Dataset ver(conn);
    ver.setSql(QStringLiteral("select d, t, delim from accounts_dep.ver"));
    ver.open();
    VersionResult r;
    // An empty table returns the result as default-constructed: no delimiter is read and no
    // comparison is made.
    if (ver.isEmpty()) return r;
    ver.first();
    r.delim = ver.field(QStringLiteral("delim")).asString();
    const qint64 d = ver.field(QStringLiteral("d")).asInt64();
    const qint64 t = ver.field(QStringLiteral("t")).asInt64();
    r.refused = stamp.date < d || (stamp.date == d && stamp.time < t);
    return r;
}

}  // namespace app
