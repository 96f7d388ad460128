// A person's connection over TCP runs over TLS: a cluster of the test's own with a self-signed
// certificate, reached through the driver as the program reaches its server.
#include "core/setup/Login.h"
#include "core/setup/Settings.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/DbError.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
const QString kPgBin = qEnvironmentVariable("PGBIN", QStringLiteral("/usr/lib/postgresql/15/bin"));
const QString kPerson = QStringLiteral("tls_person_%1").arg(::getpid());
const QString kPassword = QStringLiteral("pa ss;{w}rd ");  // separators and a trailing blank

bool AsRoot() { return ::geteuid() == 0; }

// Runs a program (as the user postgres when the test runs as root: the server refuses root).
QString Run(const QString& program, const QStringList& args, bool asServer = true) {
    QProcess p;
    p.setWorkingDirectory(QStringLiteral("/"));
    if (asServer && AsRoot()) p.start(QStringLiteral("runuser"), QStringList{"-u", "postgres", "--", program} + args);
    else p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("%1 failed: %2").arg(program, QString::fromLocal8Bit(p.readAllStandardError() + p.readAllStandardOutput()));
    return QString();
}

int FreePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

QString Scalar(db::Connection& conn, const QString& sql) {
    db::Dataset d(conn);
    d.setSql(sql);
    d.open();
    return d.field(QStringLiteral("v")).asString();
}
}  // namespace

class TestTransport : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_certDir;  // the client's copies of the certificates, in a folder whose name needs quoting
    int m_port = 0;
    bool m_started = false;

    QString Data() const { return m_dir.filePath(QStringLiteral("data")); }
    QString Sock() const { return m_dir.filePath(QStringLiteral("sock")); }

    app::ConnectionOptions Options(const QString& rootCert, const QString& password = kPassword) const {
        app::Settings s;
        s.port = m_port;
        s.rootCert = rootCert;
        return app::ConnectionOptionsOf({QStringLiteral("postgres"), QStringLiteral("localhost")}, s, kPerson, password);
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_certDir = m_dir.filePath(QStringLiteral("root ca's"));
        QVERIFY(QDir().mkpath(m_certDir) && QDir().mkpath(Sock()));
        // the server's self-signed certificate for localhost, and another that did not sign it
        for (const QString& name : {QStringLiteral("server"), QStringLiteral("other")}) {
            const QString err = Run(QStringLiteral("openssl"),
                                    {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=localhost",
                                     "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1", "-keyout",
                                     m_dir.filePath(name + QStringLiteral(".key")), "-out", m_dir.filePath(name + QStringLiteral(".crt"))},
                                    false);
            QVERIFY2(err.isEmpty(), qPrintable(err));
            // the client reads them from a folder whose name needs quoting
            QVERIFY(QFile::copy(m_dir.filePath(name + QStringLiteral(".crt")), m_certDir + QLatin1Char('/') + name + QStringLiteral(".crt")));
        }
        QFile::setPermissions(m_dir.filePath(QStringLiteral("server.key")), QFile::ReadOwner | QFile::WriteOwner);
        if (AsRoot()) QVERIFY(Run(QStringLiteral("chown"), {"-R", "postgres:", m_dir.path()}, false).isEmpty());
        QString err = Run(kPgBin + QStringLiteral("/initdb"), {"-D", Data(), "-U", "postgres", "--auth-local=trust",
                                                              "--auth-host=reject", "-E", "UTF8", "--locale=C.UTF-8"});
        QVERIFY2(err.isEmpty(), qPrintable(err));
        // persons over TLS with their password; nothing without TLS; the test's own setup through its socket
        QFile hba(Data() + QStringLiteral("/pg_hba.conf"));
        QVERIFY(hba.open(QIODevice::WriteOnly | QIODevice::Truncate));
        hba.write("local all postgres trust\n"
                  "hostssl all all 127.0.0.1/32 scram-sha-256\nhostssl all all ::1/128 scram-sha-256\n"
                  "hostnossl all all all reject\n");
        hba.close();
        m_port = FreePort();
        QVERIFY(m_port > 0);
        const QString opts = QStringLiteral("-c listen_addresses=127.0.0.1 -p %1 -c unix_socket_directories='%2' -c ssl=on "
                                            "-c ssl_cert_file='%3/server.crt' -c ssl_key_file='%3/server.key' -c fsync=off")
                                 .arg(m_port).arg(Sock(), m_dir.path());
        err = Run(kPgBin + QStringLiteral("/pg_ctl"),
                  {"-D", Data(), "-l", m_dir.filePath(QStringLiteral("server.log")), "-w", "-t", "60", "-o", opts, "start"});
        if (!err.isEmpty()) {
            QFile log(m_dir.filePath(QStringLiteral("server.log")));
            if (log.open(QIODevice::ReadOnly)) err += QString::fromLocal8Bit(log.readAll().right(2000));
        }
        QVERIFY2(err.isEmpty(), qPrintable(err));
        m_started = true;
        err = Run(QStringLiteral("/usr/bin/psql"),
                  {"-h", Sock(), "-p", QString::number(m_port), "-U", "postgres", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-d",
                   "postgres", "-c", QStringLiteral("create role %1 login password '%2'").arg(kPerson, kPassword)});
        QVERIFY2(err.isEmpty(), qPrintable(err));
    }
    void cleanupTestCase() {
        if (m_started) Run(kPgBin + QStringLiteral("/pg_ctl"), {"-D", Data(), "-m", "immediate", "-w", "stop"});
    }

    // require: the session is encrypted, and it is the person's (the password with ; { } and blanks
    // reached the server whole).
    void requireConnectsOverTls() {
        const app::ConnectionOptions o = Options(QString());
        QCOMPARE(o.tls, app::Tls::Require);
        db::Connection conn;
        conn.open(app::BuildConnectionString(o));
        QCOMPARE(Scalar(conn, QStringLiteral("select ssl::text as v from pg_stat_ssl where pid = pg_backend_pid()")),
                 QStringLiteral("true"));
        QCOMPARE(Scalar(conn, QStringLiteral("select session_user::text as v")), kPerson);
    }

    // verify-full: the server's own root certificate lets the person in; another one is refused before
    // any password is sent, and the refusal is not taken for a wrong password.
    void verifyFull_data() {
        QTest::addColumn<QString>("rootCert");
        QTest::addColumn<bool>("connects");
        QTest::newRow("the server's root") << QStringLiteral("server.crt") << true;
        QTest::newRow("another root") << QStringLiteral("other.crt") << false;
    }
    void verifyFull() {
        QFETCH(QString, rootCert);
        QFETCH(bool, connects);
        const app::ConnectionOptions o = Options(m_certDir + QLatin1Char('/') + rootCert);
        QCOMPARE(o.tls, app::Tls::VerifyFull);
        db::Connection conn;
        try {
            conn.open(app::BuildConnectionString(o));
            QVERIFY(connects);
            QCOMPARE(Scalar(conn, QStringLiteral("select ssl::text as v from pg_stat_ssl where pid = pg_backend_pid()")),
                     QStringLiteral("true"));
        } catch (const db::DbError& e) {
            QVERIFY2(!connects, qPrintable(e.serverText()));
            QVERIFY2(e.serverText().contains(QLatin1String("certificate")), qPrintable(e.serverText()));
            QVERIFY(!app::IsLoginRefused(e));
        }
    }

    // Signing in over TLS: a wrong password is told as such; the right one without any group role of the
    // program is refused, and the connection is not left open.
    void signIn() {
        db::Connection conn;
        try {
            app::SignIn(conn, Options(QString(), QStringLiteral("wrong")));
            QFAIL("a wrong password signed in");
        } catch (const db::Refused& e) {
            QCOMPARE(e.text(), app::kWrongLoginText);
        }
        try {
            app::SignIn(conn, Options(QString()));
            QFAIL("a login without a group role signed in");
        } catch (const db::Refused& e) {
            QCOMPARE(e.text(), app::kNoRightsText);
        }
        QVERIFY(!conn.isOpen());
    }
};

QTEST_GUILESS_MAIN(TestTransport)
#include "test_transport.moc"
