// The desktop's settings file and the connection options that the arguments and the settings select.
#include "core/setup/Settings.h"

#include <QTemporaryDir>
#include <QtTest>

using app::ConnectionOptions;
using app::Settings;
using app::Tls;

// Registers the Tls enum with Qt's meta-type system, which the data-driven columns and QFETCH of
// type Tls need.
Q_DECLARE_METATYPE(app::Tls)

namespace {
// The key=value pair of the connection string, or "(none)".
// The TCP keepalives every connection asks libpq for.
const QString kKeepalives = QStringLiteral("keepalives=1 keepalives_idle=30 keepalives_interval=10 keepalives_count=3");

// Finds the first place where the key starts the string or follows a ';' and returns its value
// with any braces kept; for "SERVER=db.plant;PORT=6432" and key "PORT" it returns "6432". The
// match is case-sensitive.
QString KeyOf(const QString& cs, const QString& key) {
    // A value is either brace-quoted, where "}}" stands for a literal '}' and the first lone '}'
    // ends it, or runs to the next ';'. For "pqopt={a}}b};UID=x" the capture is "{a}}b}".
    const QRegularExpression re(QStringLiteral("(?:^|;)") + key + QStringLiteral("=(\\{(?:[^}]|\\}\\})*\\}|[^;]*)"));
    const QRegularExpressionMatch m = re.match(cs);
    // "(none)" keeps a missing key apart from a key with an empty value when expected lists are
    // compared.
    return m.hasMatch() ? m.captured(1) : QStringLiteral("(none)");
}
}  // namespace

// Every file the cases write goes into the single temporary folder m_dir, named after the data tag
// so the rows do not overwrite each other.
class TestSettings : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // Returns the written file's full path, or an empty string if it cannot be opened; the QFile
    // closes on return, so the text is on disk before any settings read.
    QString Write(const QString& name, const QByteArray& text) {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return QString();
        f.write(text);
        return path;
    }

private slots:
    // Each key as a factory's IT would write it, and the values the program refuses with the key named.
    void readFile_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("personal");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("server");
        QTest::addColumn<int>("port");
        QTest::addColumn<Tls>("tls");
        QTest::addColumn<QString>("rootCert");
        QTest::addColumn<QString>("error");  // a part of the error text; empty: no error
        // An empty file yields the defaults: not personal, empty strings, port 0, Tls::Allow and
        // no error. In the options cases, port 0 becomes 5432.
        QTest::newRow("empty file") << QByteArray() << false << "" << "" << 0 << Tls::Allow << "" << "";
        // The quotes keep the comma inside the root certificate's path; unquoted, QSettings' INI
        // format would read the value as a list.
        QTest::newRow("every key") << QByteArray("personal=true\ndatabase=vemra_erp\nserver=db.factory.local\nport=6432\n"
                                                 "tls=verify-full\nrootcert=\"/etc/tabel/root, ca.crt\"\n")
                                   << true << "vemra_erp" << "db.factory.local" << 6432 << Tls::VerifyFull
                                   << "/etc/tabel/root, ca.crt" << "";
        // In QSettings' INI format, keys under [General] are the same as keys with no section;
        // "TRUE" and "Require" show that values are read regardless of case.
        QTest::newRow("section General, upper case values")
            << QByteArray("[General]\npersonal=TRUE\ntls=Require\n") << true << "" << "" << 0 << Tls::Require << "" << "";
        QTest::newRow("personal false") << QByteArray("personal=false\n") << false << "" << "" << 0 << Tls::Allow << "" << "";
        // A refused value leaves its field at the default, and readFile checks that the error
        // names both "key=value" and the file's path.
        QTest::newRow("personal garbled") << QByteArray("personal=ja\n") << false << "" << "" << 0 << Tls::Allow << ""
                                          << "personal=ja";
        QTest::newRow("port not a number") << QByteArray("port=54x\n") << false << "" << "" << 0 << Tls::Allow << "" << "port=54x";
        // 70000 is above the largest TCP port, 65535.
        QTest::newRow("port out of range") << QByteArray("port=70000\n") << false << "" << "" << 0 << Tls::Allow << ""
                                           << "port=70000";
        // "prefer" is refused even though libpq knows it as an sslmode.
        QTest::newRow("tls unknown") << QByteArray("tls=prefer\n") << false << "" << "" << 0 << Tls::Allow << "" << "tls=prefer";
    }
    void readFile() {
        QFETCH(QByteArray, text);
        QFETCH(bool, personal);
        QFETCH(QString, database);
        QFETCH(QString, server);
        QFETCH(int, port);
        QFETCH(Tls, tls);
        QFETCH(QString, rootCert);
        QFETCH(QString, error);
        const QString path = Write(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".conf"), text);
        // Points ReadSettings at this one file. The variable is cleared straight after, so the
        // next cases read the user and system files again.
        qputenv(app::kSettingsEnv, path.toLocal8Bit());
        const Settings s = app::ReadSettings();
        qunsetenv(app::kSettingsEnv);
        QCOMPARE(s.personal, personal);
        QCOMPARE(s.database, database);
        QCOMPARE(s.server, server);
        QCOMPARE(s.port, port);
        QCOMPARE(s.tls, tls);
        QCOMPARE(s.rootCert, rootCert);
        if (error.isEmpty()) QCOMPARE(s.error, QString());
        else QVERIFY2(s.error.contains(error) && s.error.contains(path), qPrintable(s.error));
    }

    // Without TABEL_CONFIG the user's file is read, and the system's fills in what the user's leaves out.
    void userOverSystem() {
        // The user and system folders live in m_dir, so the test never reads the machine's real
        // settings.
        const QString home = m_dir.filePath(QStringLiteral("home"));
        const QString sys = m_dir.filePath(QStringLiteral("xdg"));
        QVERIFY(QDir().mkpath(home + QStringLiteral("/tabel")) && QDir().mkpath(sys + QStringLiteral("/tabel")));
        Write(QStringLiteral("home/tabel/tabel.conf"), "server=user-host\n");
        Write(QStringLiteral("xdg/tabel/tabel.conf"), "server=system-host\ndatabase=system_db\npersonal=true\n");
        // With the variable set, neither scoped file would be read.
        qunsetenv(app::kSettingsEnv);
        // The scoped paths must be set before ReadSettings. With the native format, the files are
        // looked up as tabel/tabel.conf under each path.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home);
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, sys);
        const Settings s = app::ReadSettings();
        // The server comes from the user's file; database and personal come from the system's,
        // because the user's file leaves them out.
        QCOMPARE(s.server, QStringLiteral("user-host"));
        QCOMPARE(s.database, QStringLiteral("system_db"));
        QVERIFY(s.personal);
        // the variable's file replaces both
        qputenv(app::kSettingsEnv, Write(QStringLiteral("only.conf"), "database=only_db\n").toLocal8Bit());
        // The system file's server and personal do not show through: only.conf is the only file
        // read.
        const Settings only = app::ReadSettings();
        qunsetenv(app::kSettingsEnv);
        QCOMPARE(only.database, QStringLiteral("only_db"));
        QCOMPARE(only.server, QString());
        QVERIFY(!only.personal);
    }

    // Who wins (arguments, settings, built-in defaults) and which transport each connection gets.
    void options_data() {
        QTest::addColumn<QStringList>("positional");
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("user");
        // the connection string's DATABASE, SERVER, PORT, UID, SSLmode and pqopt
        QTest::addColumn<QStringList>("expected");
        // An empty settings text, so the built-in defaults show.
        const QByteArray none;
        const QByteArray tcp("database=plant\nserver=db.plant\nport=6432\n");
        const QByteArray withRoot("server=db.plant\nrootcert=/etc/tabel/root.crt\n");
        QTest::newRow("nothing: the built-in defaults, shared, allow")
            << QStringList{} << none << "" << QStringList{"vemra_erp", "localhost", "5432", "sys", "allow", kKeepalives};
        QTest::newRow("settings give database, server, port")
            << QStringList{} << tcp << "" << QStringList{"plant", "db.plant", "6432", "sys", "allow", kKeepalives};
        // Two positional arguments give the database and the server; the port still comes from the
        // settings. A server that is a path reaches a socket folder.
        QTest::newRow("arguments win over the settings")
            << QStringList{"other", "/run/pg"} << tcp << "" << QStringList{"other", "/run/pg", "6432", "sys", "allow", kKeepalives};
        // With a single positional argument, every value comes from the settings.
        QTest::newRow("a lone argument is ignored as always")
            << QStringList{"other"} << tcp << "" << QStringList{"plant", "db.plant", "6432", "sys", "allow", kKeepalives};
        QTest::newRow("shared account takes the settings' tls")
            << QStringList{} << QByteArray("server=db.plant\ntls=require\n") << ""
            << QStringList{"vemra_erp", "db.plant", "5432", "sys", "require", kKeepalives};
        // A named person over TCP is raised from the default allow to require.
        QTest::newRow("person over TCP: require at least")
            << QStringList{} << tcp << "ivanov" << QStringList{"plant", "db.plant", "6432", "ivanov", "require", kKeepalives};
        // A root certificate raises a person to verify-full and adds a single-quoted sslrootcert
        // to pqopt.
        QTest::newRow("person with the root certificate: verify-full")
            << QStringList{} << withRoot << "ivanov"
            << QStringList{"vemra_erp", "db.plant", "5432", "ivanov", "verify-full", kKeepalives + " sslrootcert='/etc/tabel/root.crt'"};
        // For the shared account, a root certificate alone changes neither the mode nor pqopt.
        QTest::newRow("shared with a root certificate but no tls key: unchanged")
            << QStringList{} << withRoot << "" << QStringList{"vemra_erp", "db.plant", "5432", "sys", "allow", kKeepalives};
        // Through a socket folder, a person stays at allow, and the root certificate is left out
        // of pqopt.
        QTest::newRow("person through a Unix socket: no TLS")
            << QStringList{"plant", "/var/run/postgresql"} << withRoot << "ivanov"
            << QStringList{"plant", "/var/run/postgresql", "5432", "ivanov", "allow", kKeepalives};
    }
    void options() {
        QFETCH(QStringList, positional);
        QFETCH(QByteArray, settings);
        QFETCH(QString, user);
        QFETCH(QStringList, expected);
        // ReadSettingsFile reads the given path directly, with no environment variable involved.
        const Settings s = app::ReadSettingsFile(Write(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".conf"), settings));
        // Guards that the case's settings text itself was accepted, so a mismatch below comes from
        // ConnectionOptionsOf.
        QCOMPARE(s.error, QString());
        const QString cs = app::BuildConnectionString(app::ConnectionOptionsOf(positional, s, user, QStringLiteral("pw")));
        QStringList got;
        // The keys are written exactly as they must appear in the string, because KeyOf matches
        // case-sensitively.
        for (const char* key : {"DATABASE", "SERVER", "PORT", "UID", "SSLmode", "pqopt"}) got << KeyOf(cs, QLatin1String(key));
        QCOMPARE(got, expected);
    }

    // Values that would change the string's keys stay inside their own key.
    void quoting_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("rootCert");
        QTest::addColumn<QString>("pwd");
        QTest::addColumn<QString>("pqopt");
        // A value without ';' or braces stays bare, even with blanks, as pqopt's keepalives show.
        QTest::newRow("plain") << "secret" << "/etc/my ca.crt" << "secret" << kKeepalives + " sslrootcert='/etc/my ca.crt'";
        // A value holding ';' or braces is wrapped in braces, and each '}' inside is doubled: "
        // a;b{c}d " becomes "{ a;b{c}}d }".
        QTest::newRow("separators and blanks") << " a;b{c}d " << "/etc/my ca;1.crt" << "{ a;b{c}}d }"
                                               << "{" + kKeepalives + " sslrootcert='/etc/my ca;1.crt'}";
        QTest::newRow("a key smuggled in the password") << "x;UID=sys" << "/c}'\\.crt" << "{x;UID=sys}"
                                                        << "{" + kKeepalives + " sslrootcert='/c}}\\'\\\\.crt'}";
    }
    void quoting() {
        QFETCH(QString, password);
        QFETCH(QString, rootCert);
        QFETCH(QString, pwd);
        QFETCH(QString, pqopt);
        // Only user, password, tls and rootCert are set; the other fields keep their defaults.
        ConnectionOptions o;
        o.user = QStringLiteral("ivanov");
        o.password = password;
        // Tls is set directly to verify-full, so sslrootcert is written whatever the transport.
        o.tls = Tls::VerifyFull;
        o.rootCert = rootCert;
        const QString cs = app::BuildConnectionString(o);
        QCOMPARE(KeyOf(cs, QStringLiteral("PWD")), pwd);
        QCOMPARE(KeyOf(cs, QStringLiteral("pqopt")), pqopt);
        // The "UID=sys" carried in the password must not take over the UID key.
        QCOMPARE(KeyOf(cs, QStringLiteral("UID")), QStringLiteral("ivanov"));
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
