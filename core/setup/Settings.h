#pragma once
// The desktop's settings of the connection (a file a factory's IT puts on every desktop) and the
// connection options that the command line's arguments and those settings select together.
#include "db/ConnectionString.h"

#include <QString>
#include <QStringList>

namespace app {

// The environment variable whose file replaces both settings files.
inline const char kSettingsEnv[] = "TABEL_CONFIG";

// What the settings file says; an empty text or a zero port is "not set".
struct Settings {
    bool personal = false;  // people sign in with their own server login
    QString database, server;
    int port = 0;
    Tls tls = Tls::Allow;   // tls=require|verify-full; unset keeps the shared account's transport as it was
    QString rootCert;       // rootcert=<file>: the server's root certificate (a person then verifies the server)
    QString standby;        // standby=<server>: a streaming-replication standby for the reads of ended months
    int standbyPort = 0;    // standby_port=<port>: its port when it is not the primary's
    QString source;         // the file(s) read, for messages
    QString error;          // a value the program cannot use (key and value named); empty when all is well
};

// Reads the file named by TABEL_CONFIG when it is set; otherwise the user's file
// (~/.config/tabel/tabel.conf), whose keys win over the system's (/etc/xdg/tabel/tabel.conf).
Settings ReadSettings();
// Reads one settings file.
Settings ReadSettingsFile(const QString& path);

// The server is reached over TCP (not through the folder of a Unix socket).
bool IsTcpServer(const QString& server);

// The options of a connection: the positional arguments (database, server; both only when the second
// is there) win over the settings, which win over the built-in defaults. An empty user is the shared
// account, whose transport is the settings' (SSLmode=allow when they say nothing). A person reached over
// TCP always signs in over TLS: verify-full when the settings name the root certificate, else at least
// require. Through a Unix socket nobody needs TLS.
ConnectionOptions ConnectionOptionsOf(const QStringList& positional, const Settings& settings,
                                      const QString& user = QString(), const QString& password = QString());

}  // namespace app
