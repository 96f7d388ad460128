#include "core/setup/Login.h"
#include "core/setup/Roles.h"
#include "core/setup/Statements.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/DbError.h"

namespace app {

bool IsLoginRefused(const db::DbError& e) {
    // the driver reports every failed connect as 08001 with libpq's text; the server's own words tell a
    // refused password (in English or Russian server messages) from a server that was not reached
    const QString t = e.serverText();
    return e.sqlState() == QLatin1String("28P01") || e.sqlState() == QLatin1String("28000") ||
           t.contains(QLatin1String("password authentication failed")) ||
           t.contains(QLatin1String("no password supplied")) ||
           t.contains(QStringLiteral("не прошёл проверку подлинности"));
}

Role SessionRole(db::Connection& conn) {
    db::Dataset groups(conn, setup::Sql().sessionGroups);
    groups.open();
    QStringList held;
    for (groups.first(); !groups.eof(); groups.next()) held << groups.field(QStringLiteral("grp")).asString();
    for (const QString& g : AllGroups())
        if (held.contains(g)) return RoleOfGroup(g);
    return Role::None;
}

Role SignIn(db::Connection& conn, const ConnectionOptions& options) {
    conn.close();
    try {
        conn.open(BuildConnectionString(options));
    } catch (const db::DbError& e) {
        conn.close();
        if (IsLoginRefused(e)) throw db::Refused(kWrongLoginText, e.serverText().simplified());
        throw;
    }
    Role role = Role::None;
    try {
        role = SessionRole(conn);
    } catch (...) {
        conn.close();
        throw;
    }
    if (role == Role::None) {
        conn.close();
        throw db::Refused(kNoRightsText);
    }
    return role;
}

}  // namespace app
