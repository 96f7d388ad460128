#pragma once
// The connection string, assembled from the command line exactly as the program always has.
#include <QString>
#include <QStringList>

namespace app {

inline const QString kDefaultDatabase = QStringLiteral("vemra_erp");
inline const QString kDefaultServer = QStringLiteral("localhost");

// Whom the connection signs in as and how it reaches the server.
enum class Tls { Allow, Require, VerifyFull };
struct ConnectionOptions {
    QString database = kDefaultDatabase;
    QString server = kDefaultServer;  // a host name, or the folder of a Unix socket
    int port = 5432;
    QString user;      // a person's login; empty signs in as the program's shared account
    QString password;  // the person's password; empty lets the client library find one (~/.pgpass)
    Tls tls = Tls::Allow;
    QString rootCert;  // the server's root certificate, for Tls::VerifyFull
};
// The connection string of the options; every value that could change the string's keys is quoted.
QString BuildConnectionString(const ConnectionOptions& options);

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
