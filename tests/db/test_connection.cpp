// The connection against a real PostgreSQL: a lost session is reported in Russian and connected
// again, a unit that lost its session never goes on in a new one, a server restart, timeouts,
// best-effort session settings, Russian texts for database errors, and text both ways.
#include "../support/Fixture.h"
#include "../support/MessageScript.h"
#include "../support/TestDb.h"
#include "db/ConnectionString.h"
#include "windows/ui/Messages.h"
#include "windows/app/Unit6.h"
#include "db/Command.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/DbError.h"
#include "db/ErrorText.h"
#include "db/Transaction.h"
#include "windows/ui/Cancellable.h"
#include "core/journal/ShiftEntry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using testsupport::Fixture;
using testsupport::MessageScript;
using testsupport::TestDb;

namespace {

const QString kLostText = QStringLiteral(
    "Связь с сервером базы данных потеряна, действие не выполнено и ничего не сохранено. "
    "Повторите его: программа подключится к серверу заново.");
const QString kNoServerText =
    QStringLiteral("Нет связи с сервером базы данных. Проверьте сеть и повторите действие позже.");

// A sentence for the user: Cyrillic, and not a word of the server's English.
bool IsRussian(const QString& s) {
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    static const QRegularExpression cyrillic(QStringLiteral("[А-Яа-яЁё]"));
    return s.contains(cyrillic) && !s.contains(latin);
}

// The ConnectionLost the action threw; none when it went through or failed otherwise (a database
// error of another kind is logged, so that the check that follows fails with its text).
std::optional<db::ConnectionLost> LostBy(const std::function<void()>& action) {
    try {
        action();
    } catch (const db::ConnectionLost& e) {
        return e;
    } catch (const db::DbError& e) {
        qWarning().noquote() << "not a lost connection:" << e.sqlState() << e.message();
    }
    return std::nullopt;
}

QString Scalar(db::Connection& conn, const QString& sql) {
    db::Dataset q(conn);
    q.setSql(sql);
    q.open();
    return q.isEmpty() ? QString() : q.fieldAt(1, 0).raw().toString();
}

QString Show(db::Connection& conn, const QString& setting) { return Scalar(conn, QStringLiteral("show ") + setting); }

qint64 Pid(db::Connection& conn) { return Scalar(conn, QStringLiteral("select pg_backend_pid()")).toLongLong(); }

// A PostgreSQL cluster of this test alone, which it may stop and start at will. Stopped and
// removed when the object goes, whatever happened meanwhile.
class PrivateCluster {
public:
    PrivateCluster() {
        // the scripts run the server as postgres when root: the folder must be reachable for it
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    }
    ~PrivateCluster() { Script(QStringLiteral("pgcluster.sh"), {QStringLiteral("stop"), m_dir.path()}); }
    PrivateCluster(const PrivateCluster&) = delete;
    PrivateCluster& operator=(const PrivateCluster&) = delete;

    // Starts the server; answers the socket folder, empty on failure.
    QString start() {
        return Script(QStringLiteral("pgcluster.sh"), {QStringLiteral("start"), m_dir.path(), QStringLiteral("fast")}).trimmed();
    }
    bool stop() { return !Script(QStringLiteral("pgcluster.sh"), {QStringLiteral("stop"), m_dir.path()}).isNull(); }
    bool createDatabase(const QString& name) {
        return !Script(QStringLiteral("createdb.sh"), {m_dir.path(), name}).isNull();
    }

private:
    // Runs one of the project's scripts; answers its standard output, a null string when it failed.
    static QString Script(const QString& script, const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral("bash"), QStringList{QStringLiteral(TABEL_SOURCE_DIR "/scripts/") + script} + args);
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            qWarning().noquote() << script << args.join(QLatin1Char(' ')) << "failed:" << p.readAllStandardError();
            return QString();
        }
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        return out.isNull() ? QStringLiteral("") : out;
    }
    QTemporaryDir m_dir;
};

// A TCP path to the test server that can go silent: it forwards between a TCP client and the
// server's Unix socket until told to drop, then keeps both ends open and passes nothing, as a
// network path that loses every packet does.
class SilentPath {
public:
    explicit SilentPath(const QString& socketFolder) : m_target(socketFolder + QStringLiteral("/.s.PGSQL.5432")) {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_listen, 4) != 0 ||
            ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~SilentPath() {
        m_stop = true;
        ::shutdown(m_listen, SHUT_RDWR);
        if (m_thread.joinable()) m_thread.join();
        ::close(m_listen);
    }
    int port() const { return m_port; }
    void drop() { m_dropped = true; }

private:
    void run() {
        std::vector<int> open;
        while (!m_stop) {
            pollfd l{m_listen, POLLIN, 0};
            if (::poll(&l, 1, 50) <= 0 || m_stop) continue;
            const int client = ::accept(m_listen, nullptr, nullptr);
            if (client < 0) continue;
            const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un u{};
            u.sun_family = AF_UNIX;
            qstrncpy(u.sun_path, m_target.toLocal8Bit().constData(), sizeof u.sun_path);
            ::connect(server, reinterpret_cast<sockaddr*>(&u), sizeof u);
            open.insert(open.end(), {client, server});
            std::thread([this, client, server] { forward(client, server); }).detach();
        }
        // the forwarders end on their own once the ends are shut
        for (const int fd : open) ::shutdown(fd, SHUT_RDWR);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    void forward(int a, int b) {
        char buf[16384];
        while (!m_stop) {
            if (m_dropped) {  // silent: nothing read, nothing written, nothing closed
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                continue;
            }
            pollfd p[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
            if (::poll(p, 2, 20) <= 0) continue;
            for (int i = 0; i < 2; ++i) {
                if (!(p[i].revents & (POLLIN | POLLHUP))) continue;
                const ssize_t n = ::read(p[i].fd, buf, sizeof buf);
                if (n <= 0 || ::write(p[1 - i].fd, buf, size_t(n)) != n) {
                    ::close(a);
                    ::close(b);
                    return;
                }
            }
        }
        ::close(a);
        ::close(b);
    }
    QString m_target;
    int m_listen = -1, m_port = 0;
    std::atomic<bool> m_stop{false}, m_dropped{false};
    std::thread m_thread;
};

}  // namespace

class TestConnection : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    Fixture m_fx;
    db::Connection m_conn;
    const QDate m_day{2026, 4, 7};

    QString Q(const QString& sql) const { return m_db->scalar(sql); }
    // Ends the session from a connection of its own, and waits until it is gone.
    void Terminate(qint64 pid) const {
        QCOMPARE(Q(QStringLiteral("select pg_terminate_backend(%1, 10000)").arg(pid)), QStringLiteral("1"));
    }
    journal::EntryDraft Draft() const { return m_fx.draft(m_fx.ivanov, m_day); }

private slots:
    void initTestCase() {
        m_db = std::make_unique<TestDb>();
        // the database's own defaults differ from what the program sets for its session, so that
        // a session without the program's settings shows
        m_db->exec(QStringLiteral("alter database %1 set jit = on; alter database %1 set standard_conforming_strings = off")
                       .arg(m_db->name()));
        m_fx = Fixture::Create(*m_db);
        m_db->exec(QStringLiteral("create table probe(id integer primary key, t text)"));
        m_conn.open(m_db->connectionString());
    }
    void cleanupTestCase() {
        m_conn.close();
        m_db.reset();
    }
    void init() {
        m_db->exec(QStringLiteral("delete from probe; delete from accounts_dep.smena; delete from accounts_dep.h_tabel"));
    }

    // A session ended on the server: the statement that meets it fails with "lost, not done, repeat";
    // the next one runs in a new session with every setting of the program in force again.
    void terminatedSessionIsConnectedAgain() {
        db::Connection conn;
        db::SessionSettings s;
        s.lockTimeoutMs = 1234;
        s.statementTimeoutMs = 45678;
        conn.setSessionSettings(s);
        conn.open(m_db->connectionString());
        conn.setApplicationName(QStringLiteral("Tabel (sys)"));
        const qint64 before = Pid(conn);

        Terminate(before);
        const auto lost = LostBy([&] { Scalar(conn, QStringLiteral("select count(*) from accounts_dep.vid_oper")); });
        QVERIFY(lost);
        QVERIFY(lost->kind() == db::ConnectionLost::Kind::Lost);
        const db::ErrorText text = db::DescribeError(*lost);
        QCOMPARE(text.message, kLostText);
        QVERIFY2(!text.detail.isEmpty(), qPrintable(lost->message()));
        QCOMPARE(conn.reconnects(), 0);

        const qint64 after = Pid(conn);
        QVERIFY(after != 0 && after != before);
        QCOMPARE(conn.reconnects(), 1);
        QCOMPARE(Show(conn, QStringLiteral("lock_timeout")), QStringLiteral("1234ms"));
        QCOMPARE(Show(conn, QStringLiteral("statement_timeout")), QStringLiteral("45678ms"));
        QCOMPARE(Show(conn, QStringLiteral("jit")), QStringLiteral("off"));
        QCOMPARE(Show(conn, QStringLiteral("standard_conforming_strings")), QStringLiteral("on"));
        QCOMPARE(Show(conn, QStringLiteral("application_name")), QStringLiteral("Tabel (sys)"));
        QCOMPARE(conn.reconnects(), 1);
    }

    // The session dies between the statements of an entry's save: nothing of the save stays, no
    // transaction is left open, and the same save on the same connection then lands exactly once.
    void sessionLostInTheMiddleOfASave() {
        MessageScript msgs;
        TDataModule6 dm;
        QVERIFY(app::ConnectDataModule(dm, m_db->args()));
        std::optional<db::ConnectionLost> lost;
        {
            // the time-sheet row is written after the entry is inserted: the session ends there
            m_db->exec(QStringLiteral(
                "create function accounts_dep.die_now() returns trigger language plpgsql as $$ begin "
                "perform pg_terminate_backend(pg_backend_pid()); perform pg_sleep(10); return new; end $$;"
                "create trigger die_now before insert or update on accounts_dep.h_tabel "
                "for each row execute function accounts_dep.die_now()"));
            const struct DropTrigger {
                const TestDb& db;
                ~DropTrigger() {
                    try {
                        db.exec(QStringLiteral("drop function accounts_dep.die_now() cascade"));
                    } catch (...) {
                    }
                }
            } dropTrigger{*m_db};
            lost = LostBy([&] { journal::SaveEntry(dm.ADO_DB, Draft()); });
        }
        QVERIFY(lost);
        QVERIFY(lost->kind() == db::ConnectionLost::Kind::Lost);
        QCOMPARE(db::DescribeError(*lost).message, kLostText);
        QVERIFY(!dm.ADO_DB.inTransaction());
        QCOMPARE(Q(QStringLiteral("select count(*) from accounts_dep.smena")), QStringLiteral("0"));
        QCOMPARE(Q(QStringLiteral("select count(*) from accounts_dep.h_tabel")), QStringLiteral("0"));

        QVERIFY(journal::SaveEntry(dm.ADO_DB, Draft()) > 0);
        QCOMPARE(Q(QStringLiteral("select count(*) from accounts_dep.smena")), QStringLiteral("1"));
        QCOMPARE(Q(QStringLiteral("select d7 from accounts_dep.h_tabel where w_id=%1 and smena=1 and month=4 and year=2026")
                       .arg(m_fx.ivanov)),
                 QStringLiteral("8"));
        QCOMPARE(dm.ADO_DB.reconnects(), 1);
        QVERIFY(msgs.shown().empty());
    }

    // A transaction scope that lost its session stays lost: its further statements and its commit
    // fail without a new session (which would write them outside the unit); the next scope works.
    void lostUnitNeverGoesOnInANewSession() {
        db::Connection conn;
        conn.open(m_db->connectionString());
        const qint64 pid = Pid(conn);
        db::Command ins(conn, QStringLiteral("insert into probe(id, t) values (:id, 'unit')"));
        {
            db::Transaction tx(conn);
            ins.setParam(QStringLiteral("id"), 1);
            ins.execute();
            Terminate(pid);
            ins.setParam(QStringLiteral("id"), 2);
            const auto lost = LostBy([&] { ins.execute(); });
            QVERIFY(lost);
            QVERIFY(lost->kind() == db::ConnectionLost::Kind::Lost);
            ins.setParam(QStringLiteral("id"), 3);
            QVERIFY(LostBy([&] { ins.execute(); }));
            QVERIFY(!conn.isConnected());
            QCOMPARE(conn.reconnects(), 0);
            QVERIFY(LostBy([&] { tx.commit(); }));
            QCOMPARE(conn.reconnects(), 0);
        }
        QVERIFY(!conn.inTransaction());
        QCOMPARE(Q(QStringLiteral("select count(*) from probe")), QStringLiteral("0"));

        {
            db::Transaction tx(conn);
            ins.setParam(QStringLiteral("id"), 4);
            ins.execute();
            tx.commit();
        }
        QCOMPARE(conn.reconnects(), 1);
        QCOMPARE(Q(QStringLiteral("select string_agg(id::text, ',') from probe")), QStringLiteral("4"));
    }

    // The session goes just before the commit: the client cannot know whether the unit landed, and
    // says so with the server's words; the next action runs in a new session.
    void sessionLostAtCommit() {
        db::Connection conn;
        conn.open(m_db->connectionString());
        const qint64 pid = Pid(conn);
        db::Transaction tx(conn);
        db::Command ins(conn, QStringLiteral("insert into probe(id, t) values (1, 'unit')"));
        ins.execute();
        Terminate(pid);
        const auto lost = LostBy([&] { tx.commit(); });
        QVERIFY(lost);
        QVERIFY(lost->kind() == db::ConnectionLost::Kind::LostAtCommit);
        const db::ErrorText text = db::DescribeError(*lost);
        QCOMPARE(text.message, QStringLiteral("Связь с сервером базы данных потеряна во время сохранения: неизвестно, "
                                              "сохранены ли изменения. Обновите список, проверьте данные и при "
                                              "необходимости повторите."));
        QVERIFY2(text.detail.contains(QLatin1String("terminating connection")), qPrintable(text.detail));
        QVERIFY(!conn.inTransaction());
        QCOMPARE(Scalar(conn, QStringLiteral("select count(*) from probe")), QStringLiteral("0"));
        QCOMPARE(conn.reconnects(), 1);
    }

    // The server stops under a running program and comes back: the action that meets the stop fails,
    // actions while it is down say there is no connection, and once it is back the program works on.
    void serverRestart() {
        PrivateCluster cluster;
        const QString sock = cluster.start();
        QVERIFY(!sock.isEmpty());
        QVERIFY(cluster.createDatabase(QStringLiteral("tabel_restart")));
        MessageScript msgs;
        TDataModule6 dm;
        QVERIFY(app::ConnectDataModule(dm, {QStringLiteral("tabel_restart"), sock}));
        db::Dataset* kinds = dm.Vid_oper;
        kinds->open();
        const int shown = kinds->recordCount();
        QVERIFY(shown > 0);

        QVERIFY(cluster.stop());
        const auto first = LostBy([&] { kinds->reopen(); });
        QVERIFY(first);
        QVERIFY(first->kind() == db::ConnectionLost::Kind::Lost || first->kind() == db::ConnectionLost::Kind::CannotReconnect);
        QVERIFY2(IsRussian(db::DescribeError(*first).message), qPrintable(db::DescribeError(*first).message));
        QCOMPARE(kinds->recordCount(), shown);  // a failed read keeps what was shown

        const auto down = LostBy([&] { kinds->reopen(); });
        QVERIFY(down);
        QVERIFY(down->kind() == db::ConnectionLost::Kind::CannotReconnect);
        QCOMPARE(db::DescribeError(*down).message, kNoServerText);
        // a unit that cannot even begin leaves no transaction behind
        const auto noUnit = LostBy([&] { db::Transaction tx(dm.ADO_DB); });
        QVERIFY(noUnit);
        QVERIFY(noUnit->kind() == db::ConnectionLost::Kind::CannotReconnect);
        QVERIFY(!dm.ADO_DB.inTransaction());

        QCOMPARE(cluster.start(), sock);
        {
            db::Transaction tx(dm.ADO_DB);  // the first action after the restart is a write
            db::Command add(dm.ADO_DB, QStringLiteral("insert into accounts_dep.vid_oper(vid) values (:vid)"));
            add.setParam(QStringLiteral("vid"), QStringLiteral("После перезапуска"));
            add.execute();
            tx.commit();
        }
        kinds->reopen();
        QCOMPARE(kinds->recordCount(), shown + 1);
        QCOMPARE(dm.ADO_DB.reconnects(), 1);
        QCOMPARE(Show(dm.ADO_DB, QStringLiteral("jit")), QStringLiteral("off"));
        QVERIFY(msgs.shown().empty());
    }

    // A statement beyond the session's timeout is cancelled with a Russian "did not answer in time"
    // and the session goes on; LongStatements gives heavy statements more time for its scope only.
    void statementTimeout() {
        db::Connection conn;
        db::SessionSettings s;
        s.statementTimeoutMs = 300;
        conn.setSessionSettings(s);
        conn.open(m_db->connectionString());
        const qint64 pid = Pid(conn);
        try {
            Scalar(conn, QStringLiteral("select pg_sleep(2)"));
            QFAIL("the statement was not cancelled");
        } catch (const db::DbError& e) {
            QVERIFY(!dynamic_cast<const db::ConnectionLost*>(&e));
            QCOMPARE(e.sqlState(), QStringLiteral("57014"));
            const db::ErrorText text = db::DescribeError(e);
            QCOMPARE(text.message, QStringLiteral("Сервер базы данных не ответил вовремя, действие отменено и ничего не "
                                                  "изменено. Повторите его позже."));
            QVERIFY2(text.detail.contains(QStringLiteral("statement timeout")), qPrintable(text.detail));
        }
        QCOMPARE(Pid(conn), pid);
        {
            db::LongStatements longer(conn, 5000);
            QCOMPARE(Show(conn, QStringLiteral("statement_timeout")), QStringLiteral("5s"));
            Scalar(conn, QStringLiteral("select pg_sleep(0.6)"));
        }
        QCOMPARE(Show(conn, QStringLiteral("statement_timeout")), QStringLiteral("300ms"));
        QCOMPARE(conn.reconnects(), 0);
    }

    // A server that does not answer at all: the call returns after the statement timeout and the
    // watchdog's margin as a lost connection, and the next statement works on a new session. A stopped
    // backend (the kernel still acknowledges its packets), and a network path that drops everything.
    void silentServerIsCutOff_data() {
        QTest::addColumn<bool>("stoppedBackend");
        QTest::newRow("stopped backend") << true;
        QTest::newRow("dropped network path") << false;
    }
    void silentServerIsCutOff() {
        QFETCH(bool, stoppedBackend);
        std::unique_ptr<SilentPath> path;
        QString target = m_db->connectionString();
        if (!stoppedBackend) {
            path = std::make_unique<SilentPath>(m_db->server());
            QVERIFY(path->port() > 0);
            app::ConnectionOptions o;
            o.database = m_db->name();
            o.server = QStringLiteral("127.0.0.1");
            o.port = path->port();
            target = app::BuildConnectionString(o);
        }
        db::Connection conn;
        db::SessionSettings s;
        s.statementTimeoutMs = 300;
        s.watchdogMarginMs = 300;
        conn.setSessionSettings(s);
        conn.open(target);
        const qint64 pid = Pid(conn);
        if (!stoppedBackend) {  // over TCP the session's socket sends keepalives, the first after 30 s idle
            int on = 0, idle = 0;
            socklen_t len = sizeof on;
            QVERIFY(conn.sessionSocket() >= 0);
            QCOMPARE(::getsockopt(conn.sessionSocket(), SOL_SOCKET, SO_KEEPALIVE, &on, &len), 0);
            len = sizeof idle;
            QCOMPARE(::getsockopt(conn.sessionSocket(), IPPROTO_TCP, TCP_KEEPIDLE, &idle, &len), 0);
            QVERIFY(on != 0);
            QCOMPARE(idle, 30);
        }
        auto resume = qScopeGuard([&] { if (stoppedBackend) ::kill(pid_t(pid), SIGCONT); });
        if (stoppedBackend) {
            if (::kill(pid_t(pid), SIGSTOP) != 0) QSKIP("the test may not signal the server's processes");
        } else {
            path->drop();
        }
        QElapsedTimer waited;
        waited.start();
        const auto lost = LostBy([&] { Scalar(conn, QStringLiteral("select 1")); });
        QVERIFY(lost.has_value());
        QVERIFY2(waited.elapsed() < 5000, qPrintable(QString::number(waited.elapsed())));
        QCOMPARE(db::DescribeError(*lost).message, kLostText);
        // a unit cut off the same way fails as a whole
        resume.dismiss();
        if (stoppedBackend) ::kill(pid_t(pid), SIGCONT);
        if (!stoppedBackend) {
            path.reset();  // the next session goes straight to the server
            conn.open(m_db->connectionString());
        }
        QCOMPARE(Scalar(conn, QStringLiteral("select 2")), QStringLiteral("2"));
        if (stoppedBackend) QCOMPARE(conn.reconnects(), 1);
    }

    // A setting the server refuses keeps nobody out: the connection opens and the other settings hold.
    // A long action is cancelled from another thread at once, with its own message; nothing runs on the
    // connection after it until calls are allowed again. In a window: "Отмена" of the wait box.
    void cancelStopsTheActionUnderWay() {
        db::Connection conn;
        conn.open(m_db->connectionString());
        QElapsedTimer waited;
        waited.start();
        std::thread canceller([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            conn.cancel();
        });
        QString told;
        try {
            Scalar(conn, QStringLiteral("select pg_sleep(30)"));
        } catch (const db::DbError& e) {
            told = db::DescribeError(e).message;
        }
        canceller.join();
        QCOMPARE(told, QStringLiteral("Действие отменено, ничего не изменено."));
        QVERIFY2(waited.elapsed() < 10000, qPrintable(QString::number(waited.elapsed())));
        QVERIFY_THROWS_EXCEPTION(db::DbError, Scalar(conn, QStringLiteral("select 1")));
        conn.allowCalls();
        QCOMPARE(Scalar(conn, QStringLiteral("select 1")), QStringLiteral("1"));

        MessageScript msgs;
        QTimer press;
        QObject::connect(&press, &QTimer::timeout, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QProgressDialog*>(w); box && box->isVisible())
                    if (auto* button = box->findChild<QPushButton*>()) button->click();
        });
        press.start(100);
        waited.restart();
        const bool completed = ui::RunCancellable(nullptr, QStringLiteral("Проверка"), m_conn, [](db::Connection& c) {
            Scalar(c, QStringLiteral("select pg_sleep(30)"));
        });
        QVERIFY(!completed);
        QVERIFY2(waited.elapsed() < 10000, qPrintable(QString::number(waited.elapsed())));
        QCOMPARE(msgs.shown().size(), size_t(1));
        QVERIFY2(msgs.shown()[0].text.startsWith(QStringLiteral("Действие отменено")), qPrintable(msgs.shown()[0].text));
        QVERIFY(ui::RunCancellable(nullptr, QStringLiteral("Проверка"), m_conn, [](db::Connection& c) { Scalar(c, QStringLiteral("select 1")); }));
    }

    void refusedSettingKeepsNobodyOut() {
        db::Connection conn;
        db::SessionSettings s;
        s.lockTimeoutMs = -5;  // the server refuses a negative lock timeout
        s.statementTimeoutMs = 4321;
        conn.setSessionSettings(s);
        conn.open(m_db->connectionString());
        QVERIFY(conn.isConnected());
        QCOMPARE(Show(conn, QStringLiteral("jit")), QStringLiteral("off"));
        QCOMPARE(Show(conn, QStringLiteral("standard_conforming_strings")), QStringLiteral("on"));
        QCOMPARE(Show(conn, QStringLiteral("statement_timeout")), QStringLiteral("4321ms"));
        QCOMPARE(Show(conn, QStringLiteral("lock_timeout")), QStringLiteral("0"));
        // refused again while connected: still no error, and the session goes on
        s.statementTimeoutMs = 2345;
        conn.setSessionSettings(s);
        QCOMPARE(Show(conn, QStringLiteral("statement_timeout")), QStringLiteral("2345ms"));
        QCOMPARE(conn.reconnects(), 0);
    }

    void errorTexts_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("serverWords");
        const QString kindIns = QStringLiteral("insert into accounts_dep.vid_oper(vid) values (:v)");
        QTest::newRow("unique name of a kind")
            << kindIns << QVariant(QStringLiteral("СВАРКА")) << "23505"
            << "Такая запись уже есть в базе данных, возможно её только что завёл другой пользователь. Обновите список и "
               "проверьте данные."
            << "duplicate key value violates unique constraint \"vid_oper_vid_upper\"";
        QTest::newRow("deleting a kind operations use")
            << "delete from accounts_dep.vid_oper where id=:v" << QVariant(m_fx.kind) << "23503"
            << "На эту запись ссылаются другие данные, поэтому её нельзя удалить или изменить. Сначала удалите или "
               "измените записи, которые на неё ссылаются."
            << "violates foreign key constraint \"oper_vid_fk\"";
        QTest::newRow("operation of a kind that does not exist")
            << QStringLiteral("insert into accounts_dep.oper(vid, naimen, i_id) values (:v, 0, %1)").arg(m_fx.product)
            << QVariant(999999) << "23503"
            << "Запись ссылается на данные, которых нет в базе (возможно, их только что удалил другой пользователь). "
               "Обновите список и выберите заново."
            << "violates foreign key constraint \"oper_vid_fk\"";
        QTest::newRow("number beyond a small integer")
            << "select 40000::smallint" << QVariant() << "22003"
            << "Число слишком велико для этого поля. Проверьте введённые значения и повторите."
            << "smallint out of range";
        QTest::newRow("kind name of 60 letters")
            << kindIns << QVariant(QString(60, QChar(0x0428))) << "22001"
            << "Текст слишком длинный для этого поля. Сократите его и повторите."
            << "value too long for type character varying(50)";
        QTest::newRow("number with a comma")
            << "select :v::numeric" << QVariant(QStringLiteral("12,5")) << "22P02"
            << "Неверный формат числа или даты. Проверьте введённые значения."
            << "invalid input syntax for type numeric: \"12,5\"";
        QTest::newRow("division by zero")
            << "select 10 / :v::integer" << QVariant(0) << "22012"
            << "Деление на ноль при расчёте. Проверьте часы и количества."
            << "division by zero";
        QTest::newRow("kind without a name")
            << kindIns << QVariant() << "23502"
            << "Не заполнено обязательное поле. Заполните его и повторите."
            << "null value in column \"vid\"";
        QTest::newRow("table missing from the database")
            << "select * from accounts_dep.no_such_table" << QVariant() << "42P01"
            << "В базе данных нет нужной таблицы, столбца или функции: база не подготовлена для этой версии программы. "
               "Обратитесь к администратору."
            << "relation \"accounts_dep.no_such_table\" does not exist";
    }
    // Errors the server raises are shown as a Russian sentence with the server's own words below it,
    // and none of them costs the session.
    void errorTexts() {
        QFETCH(QString, sql);
        QFETCH(QVariant, value);
        QFETCH(QString, state);
        QFETCH(QString, message);
        QFETCH(QString, serverWords);
        const int reconnects = m_conn.reconnects();
        db::Command cmd(m_conn, sql);
        if (sql.contains(QLatin1String(":v"))) cmd.setParam(QStringLiteral("v"), value);
        try {
            cmd.execute();
            QFAIL("the statement went through");
        } catch (const db::DbError& e) {
            QVERIFY(!dynamic_cast<const db::ConnectionLost*>(&e));
            QCOMPARE(e.sqlState(), state);
            const db::ErrorText text = db::DescribeError(e);
            QCOMPARE(text.message, message);
            QVERIFY(IsRussian(text.message));
            QVERIFY2(text.detail.contains(serverWords), qPrintable(text.detail));
            // the driver's wrapping is not the server's words
            QVERIFY2(!text.detail.contains(QLatin1String("ERROR:")) && !text.detail.contains(QLatin1String("executing")),
                     qPrintable(text.detail));
            QVERIFY(text.full().contains(text.message) && text.full().contains(text.detail));
        }
        QCOMPARE(Scalar(m_conn, QStringLiteral("select 1")), QStringLiteral("1"));
        QCOMPARE(m_conn.reconnects(), reconnects);
    }

    void lineBreaksBothWays_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("two lines") << QStringLiteral("Сварка шва\nпо контуру");
        QTest::newRow("breaks at both ends") << QStringLiteral("\nпримечание\n");
        QTest::newRow("empty lines between") << QStringLiteral("а\n\n\nб");
        QTest::newRow("a break alone") << QStringLiteral("\n");
    }
    // A text with line breaks is stored as written and reads back as written (the connection's
    // line-break conversion shows the program no CR LF).
    void lineBreaksBothWays() {
        QFETCH(QString, text);
        db::Command ins(m_conn, QStringLiteral("insert into probe(id, t) values (1, :t)"));
        ins.setParam(QStringLiteral("t"), text);
        ins.execute();
        QCOMPARE(Q(QStringLiteral("select length(t) || '/' || strpos(t, chr(13)) from probe where id=1")),
                 QStringLiteral("%1/0").arg(text.size()));
        db::Dataset q(m_conn);
        q.setSql(QStringLiteral("select t from probe where id=:id"));
        q.setParam(QStringLiteral("id"), 1);
        q.open();
        QCOMPARE(q.field(QStringLiteral("t")).asString(), text);
    }

    // A NUL inside a text is refused before anything is sent, in Russian, and nothing is written.
    void nulInTextIsRefused() {
        db::Command ins(m_conn, QStringLiteral("insert into probe(id, t) values (1, :t)"));
        ins.setParam(QStringLiteral("t"), QStringLiteral("до") + QChar(0) + QStringLiteral("после"));
        try {
            ins.execute();
            QFAIL("the text was sent");
        } catch (const db::UsageError& e) {
            QVERIFY2(e.text().startsWith(QStringLiteral("Текст содержит недопустимый символ")), qPrintable(e.text()));
        }
        QCOMPARE(Q(QStringLiteral("select count(*) from probe")), QStringLiteral("0"));
        QVERIFY(!m_conn.inTransaction());
    }
};

QTEST_MAIN(TestConnection)
#include "test_connection.moc"
