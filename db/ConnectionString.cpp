#include "db/ConnectionString.h"

namespace app {

namespace {
// A value inside braces when it holds what the driver would read as a separator; a brace inside is doubled.
// Blanks around the value count as separators too, unless keepBlanks (a database or server as typed).
QString Value(const QString& v, bool keepBlanks = false) {
    if (!v.contains(QLatin1Char(';')) && !v.contains(QLatin1Char('{')) && !v.contains(QLatin1Char('}')) &&
        (keepBlanks || v.trimmed() == v))
        return v;
    QString q = v;
    q.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + q + QLatin1Char('}');
}

// A value of libpq's own option list (pqopt): single-quoted, with quotes and backslashes escaped.
QString LibpqValue(QString v) {
    v.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    v.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}
}  // namespace

QString BuildConnectionString(const QString& database, const QString& server) {
    ConnectionOptions o;
    o.database = database;
    o.server = server;
    return BuildConnectionString(o);
}

QString BuildConnectionString(const ConnectionOptions& o) {
    const bool shared = o.user.isEmpty();
    const QString sslMode = o.tls == Tls::VerifyFull ? QStringLiteral("verify-full")
                            : o.tls == Tls::Require  ? QStringLiteral("require")
                                                     : QStringLiteral("allow");
    // TCP keepalives: a silent network path is noticed on an idle connection within about a minute
    // (a Unix socket ignores them); the watchdog bounds the calls themselves
    QString libpq = QStringLiteral("keepalives=1 keepalives_idle=30 keepalives_interval=10 keepalives_count=3");
    if (o.tls == Tls::VerifyFull && !o.rootCert.isEmpty()) libpq += QStringLiteral(" sslrootcert=") + LibpqValue(o.rootCert);
    const QString extra = QStringLiteral("pqopt=") + Value(libpq) + QLatin1Char(';');
    return QStringLiteral("DRIVER={PostgreSQL UNICODE};DATABASE=") + Value(o.database, true) +
           QStringLiteral(";SERVER=") + Value(o.server, true) +
           QStringLiteral(";PORT=") + QString::number(o.port) + QStringLiteral(";UID=") +
           (shared ? QStringLiteral("sys") : Value(o.user)) + QStringLiteral(";PWD=") +
           (shared ? QStringLiteral("wumbexo") : Value(o.password)) + QStringLiteral(";SSLmode=") + sslMode +
           QLatin1Char(';') + extra +
           QStringLiteral("ReadOnly=0;Protocol=7.4-0;FakeOidIndex=0;ShowOidColumn=0;RowVersioning=0;ShowSystemTables=0;"
                          "Fetch=100;UnknownSizes=0;MaxVarcharSize=255;MaxLongVarcharSize=8190;"
                          "Debug=0;CommLog=0;UseDeclareFetch=0;TextAsLongVarchar=1;UnknownsAsLongVarchar=0;BoolsAsChar=1;"
                          "Parse=0;ExtraSysTablePrefixes=;LFConversion=1;UpdatableCursors=1;"
                          "TrueIsMinus1=0;BI=0;ByteaAsLongVarBinary=1;UseServerSidePrepare=1;LowerCaseIdentifier=0;"
                          "D6=-101;OptionalErrors=0;XaOpt=1");
}

ConnectionTarget TargetOf(const QStringList& args) {
    if (args.size() >= 2 && !args.at(1).isEmpty()) return {args.at(0), args.at(1)};
    return {kDefaultDatabase, kDefaultServer};
}

QString BuildConnectionString(const QStringList& args) {
    const ConnectionTarget t = TargetOf(args);
    return BuildConnectionString(t.database, t.server);
}

QString ConnectionArgumentsError(const QStringList& args) {
    const ConnectionTarget t = TargetOf(args);
    for (const QString& v : {t.database, t.server})
        for (const QChar c : v)
            if (c == QLatin1Char(';') || c == QLatin1Char('{') || c == QLatin1Char('}'))
                return QStringLiteral("Имя базы данных и сервера не могут содержать символы ; { }");
    return {};
}

}  // namespace app
