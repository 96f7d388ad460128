#include "core/setup/Version.h"
#include "db/Command.h"
#include "db/Dataset.h"
#include "db/DbError.h"
#include "db/ErrorText.h"
#include "core/setup/Statements.h"


namespace app {

Role RoleOf(const QString& word) {
    const QString t = word.trimmed();
    if (t == QLatin1String("lunetra")) return Role::Foremen;
    if (t == QLatin1String("pelmor")) return Role::Planners;
    if (t == QLatin1String("murvo")) return Role::Warehouse;
    if (t == QLatin1String("63517280") || t == QLatin1String("5836")) return Role::Administrators;
    return Role::None;
}

QString SessionName(Role role) {
    switch (role) {
    case Role::Foremen: return QStringLiteral("tabel (foremen)");
    case Role::Planners: return QStringLiteral("tabel (planners)");
    case Role::Warehouse: return QStringLiteral("tabel (warehouse)");
    case Role::Administrators: return QStringLiteral("tabel (administrators)");
    default: return QStringLiteral("tabel");
    }
}

QString CheckVersion(db::Connection& conn, BuildStamp stamp) {
    QString delim, failure;
    bool newer = false;
    try {
        // one read in the usual case: the row as it stands tells whether this build is older (refused),
        // newer (it records its stamp) or the same (nothing to write)
        db::Dataset ver(conn, setup::Sql().version);
        ver.open();
        if (ver.isEmpty()) {
            // a table without its row would switch the check off for good: it gets this build's stamp
            // (only then, so that a role that may not insert is only refused when the row is missing)
            db::Command first(conn, setup::Sql().firstVersion);
            first.setParam(QStringLiteral("bd"), stamp.date);
            first.setParam(QStringLiteral("bt"), stamp.time);
            first.execute();
            ver.close();
            ver.open();
        }
        if (ver.isEmpty() || ver.field(QStringLiteral("d")).isNull() || ver.field(QStringLiteral("t")).isNull()) {
            failure = QStringLiteral("В таблице версий accounts_dep.ver нет записи о версии.");
        } else {
            ver.first();
            delim = ver.field(QStringLiteral("delim")).asString();
            const qint64 d = ver.field(QStringLiteral("d")).asInt64();
            const qint64 t = ver.field(QStringLiteral("t")).asInt64();
            newer = stamp.date < d || (stamp.date == d && stamp.time < t);
            if (d < stamp.date || (d == stamp.date && t < stamp.time)) {
                // the statement raises it only while it is still older: a newer build that started
                // meanwhile keeps its stamp
                db::Command raise(conn, setup::Sql().raiseVersion);
                raise.setParam(QStringLiteral("bd"), stamp.date);
                raise.setParam(QStringLiteral("bt"), stamp.time);
                raise.execute();
            }
        }
    } catch (const std::exception& e) {
        failure = db::DescribeError(e).full();
    }
    if (!failure.isEmpty()) throw db::Refused(kVersionUncheckedText + QLatin1Char('\n') + failure);
    if (newer) throw db::Refused(kNewerProgramText);
    return delim;
}

}  // namespace app
