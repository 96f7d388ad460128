#pragma once
// The connection string, assembled from the command line exactly as the program always has.
#include <QString>
#include <QStringList>

namespace app {

inline const QString kDefaultDatabase = QStringLiteral("vemra_erp");
inline const QString kDefaultServer = QStringLiteral("localhost");

// args are the positional arguments after the program name: 1 the database, 2 the server.
// Both are used, as typed, only when the second is present and not empty.
QString BuildConnectionString(const QStringList& args);
QString BuildConnectionString(const QString& database, const QString& server);

// The database and the server the arguments select (the defaults unless the second is given).
struct ConnectionTarget {
    QString database, server;
};
ConnectionTarget TargetOf(const QStringList& args);
// Why the arguments cannot go into a connection string (a ";" or a brace would add or change its
// keys), or an empty text when they can.
QString ConnectionArgumentsError(const QStringList& args);

}  // namespace app
