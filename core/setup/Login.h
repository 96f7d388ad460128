#pragma once
// A person signing in with his own server login: the connection as him, and the program role his
// group role gives him.
#include "core/setup/Version.h"
#include "db/ConnectionString.h"

#include <QString>

namespace db {
class Connection;
class DbError;
}  // namespace db

namespace app {

inline const QString kWrongLoginText = QStringLiteral("Неверное имя пользователя или пароль.");
inline const QString kNoRightsText = QStringLiteral("Нет прав на работу с программой");

// The server refused the login and password (as opposed to a server that cannot be reached).
bool IsLoginRefused(const db::DbError& e);
// The program role of the session's user: the first of his group roles, administrators first;
// Role::None when he has none of them.
Role SessionRole(db::Connection& conn);
// Opens conn as the person the options name and answers his program role. Refuses (db::Refused) a wrong
// login or password, and a login without any of the group roles (the connection is closed again). A
// server that cannot be reached throws its db::DbError.
Role SignIn(db::Connection& conn, const ConnectionOptions& options);

}  // namespace app
