/*
 * Reads the connection settings into a Settings value, collecting every unusable value into one
 * message instead of stopping at the first. It then combines those settings with the command
 * line's positional arguments and the sign-in's user and password into ConnectionOptions.
 * ReadSettings picks the source: the environment variable's file when it is set, else the
 * user-scope settings with the system scope behind them. The TLS mode is decided last, from
 * whether the server is a socket folder and whether a person signs in.
 */
#include "core/setup/Settings.h"

#include <QSettings>

namespace app {

namespace {
// A value as the file spells it; QSettings reads a value with a comma as a list.
QString Text(const QSettings& s, const QString& key) {
    const QVariant v = s.value(key);
    // When QSettings has split a comma-bearing value into a list, joining it with commas rebuilds
    // the text before it is trimmed.
    if (v.typeId() == QMetaType::QStringList) return v.toStringList().join(QLatin1Char(',')).trimmed();
    return v.toString().trimmed();
}

Settings ReadFrom(const QSettings& s, const QString& source) {
    Settings r;
    r.source = source;
    QStringList bad;
    const QString personal = Text(s, QStringLiteral("personal")).toLower();
    // The word is lower-cased first, so TRUE counts. An unset or empty value leaves false
    // silently; any word other than true, 1, yes, false, 0 or no is reported, and personal stays
    // false.
    if (personal == QLatin1String("true") || personal == QLatin1String("1") || personal == QLatin1String("yes"))
        r.personal = true;
    else if (!personal.isEmpty() && personal != QLatin1String("false") && personal != QLatin1String("0") &&
             personal != QLatin1String("no"))
        bad << QStringLiteral("personal=%1 (нужно true или false)").arg(personal);
    r.database = Text(s, QStringLiteral("database"));
    r.server = Text(s, QStringLiteral("server"));
    const auto readPort = [&](const QString& key, int& into) {
        const QString port = Text(s, key);
        if (port.isEmpty()) return;
        bool ok = false;
        into = port.toInt(&ok);
        // A value that is not a number, or one such as 70000 that lies outside 1..65535, is reset
        // to 0 (not set) and reported. An empty value leaves the port untouched.
        if (!ok || into < 1 || into > 65535) {
            into = 0;
            bad << QStringLiteral("%1=%2 (нужен номер порта от 1 до 65535)").arg(key, port);
        }
    };
    readPort(QStringLiteral("port"), r.port);
    r.standby = Text(s, QStringLiteral("standby"));
    readPort(QStringLiteral("standby_port"), r.standbyPort);
    // Lower-cased, so Require is accepted. An unset tls keeps Tls::Allow.
    const QString tls = Text(s, QStringLiteral("tls")).toLower();
    if (tls == QLatin1String("require"))
        r.tls = Tls::Require;
    else if (tls == QLatin1String("verify-full"))
        r.tls = Tls::VerifyFull;
    else if (!tls.isEmpty())
        bad << QStringLiteral("tls=%1 (нужно require или verify-full)").arg(tls);
    r.rootCert = Text(s, QStringLiteral("rootcert"));
    // A single message names every bad key after the source, the entries joined by "; ".
    if (!bad.isEmpty()) r.error = QStringLiteral("Неверные настройки в %1: %2").arg(source, bad.join(QStringLiteral("; ")));
    return r;
}
}  // namespace

Settings ReadSettingsFile(const QString& path) {
    const QSettings s(path, QSettings::IniFormat);
    return ReadFrom(s, path);
}

Settings ReadSettings() {
    const QString path = qEnvironmentVariable(kSettingsEnv);
    if (!path.isEmpty()) return ReadSettingsFile(path);
    // the user's file, falling back to the system's for every key it does not set
    const QSettings user(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("tabel"), QStringLiteral("tabel"));
    const QSettings system(QSettings::NativeFormat, QSettings::SystemScope, QStringLiteral("tabel"), QStringLiteral("tabel"));
    // Only the user-scope object is read, and QSettings falls back to the system scope for keys it
    // lacks. The system object only lends its file name to messages.
    return ReadFrom(user, user.fileName() + QStringLiteral(", ") + system.fileName());
}

bool IsTcpServer(const QString& server) { return !server.startsWith(QLatin1Char('/')); }

ConnectionOptions ConnectionOptionsOf(const QStringList& positional, const Settings& settings, const QString& user,
                                      const QString& password) {
    ConnectionOptions o;
    // Positional arguments count only when the second, the server, is non-empty. Then both replace
    // the settings, and the database is taken as given, even when empty.
    if (positional.size() >= 2 && !positional.at(1).isEmpty()) {
        o.database = positional.at(0);
        o.server = positional.at(1);
    } else {
        if (!settings.database.isEmpty()) o.database = settings.database;
        if (!settings.server.isEmpty()) o.server = settings.server;
    }
    // The port comes only from the settings; no positional argument carries one.
    if (settings.port != 0) o.port = settings.port;
    o.user = user;
    o.password = password;
    o.rootCert = settings.rootCert;
    if (!IsTcpServer(o.server))
        o.tls = Tls::Allow;  // a Unix socket: TLS is neither possible nor needed
    else if (user.isEmpty())
        o.tls = settings.tls;
    else
        o.tls = !settings.rootCert.isEmpty() || settings.tls == Tls::VerifyFull ? Tls::VerifyFull : Tls::Require;
    return o;
}

}  // namespace app
