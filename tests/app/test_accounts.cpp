// Personal accounts: the password's verifier, the owner's commands run as the built program (add, log in
// through ODBC, change the password, list, drop), the refusals of bad input, and the command-line modes
// run as a person (--user) with his password from standard input, a terminal or a password file.
#include "../support/Fixture.h"
#include "../support/Program.h"
#include "../support/TestDb.h"
#include "core/setup/Accounts.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/Dataset.h"
#include "db/DbError.h"

#include <QTemporaryDir>
#include <QtTest>

using testsupport::Fixture;
using testsupport::ProgramInput;
using testsupport::ProgramRun;
using testsupport::TestDb;

// Each test runs the built program against one test database. Roles belong to the whole server, so
// every role the tests make carries m_prefix and is swept away once the database is gone.
class TestAccounts : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    QString m_prefix;  // every login of this run starts with it: roles are the whole cluster's
    // Holds the password file written by scriptAsPerson; the directory is removed when the test
    // object ends.
    QTemporaryDir m_dir;

    // With process id 4321, Login("erp") gives "acc4321_erp".
    QString Login(const char* name) const { return m_prefix + QLatin1String(name); }
    // Answers come back as text, so counts are compared with strings such as "0".
    QString Q(const QString& sql) const { return m_db->scalar(sql); }
    // The database and server arguments, appended to every run so the program reaches the test's
    // database.
    QStringList Db() const { return m_db->args(); }
    // No password file of the machine's user takes part unless a test gives one.
    ProgramRun Run(const QStringList& args, const QByteArray& input = {}, const QStringList& env = {}) const {
        // The empty password-file entry comes first; scriptAsPerson passes its own PGPASSFILE
        // after it and expects its file to be the one used.
        return testsupport::RunProgram(args + Db(), ProgramInput{input, QStringList{QStringLiteral("PGPASSFILE=/nonexistent")} + env});
    }
    // The session user of a connection as that login with that password, or the server's refusal.
    QString LogIn(const QString& login, const QString& password) const {
        // Builds the connection the way the program does, so the result shows what a person
        // running it would get.
        app::ConnectionOptions o;
        o.database = m_db->name();
        o.server = m_db->server();
        o.user = login;
        o.password = password;
        try {
            db::Connection c;
            c.open(app::BuildConnectionString(o));
            db::Dataset q(c);
            q.setSql(QStringLiteral("select session_user::text as u"));
            q.open();
            // session_user names the login the connection authenticated as, so a role switch later
            // in the session cannot change the answer.
            return q.field(QStringLiteral("u")).asString();
        } catch (const db::DbError& e) {
            // Callers recognise a failure by the "refused" start, never by the server's wording.
            return QStringLiteral("refused: ") + e.serverText();
        }
    }
    // A sorted, comma-joined snapshot of every role whose name contains the prefix, or an empty
    // string when there is none; badInput compares it before and after each run.
    QString OurRoles() const {
        return Q(QStringLiteral("select coalesce(string_agg(rolname, ',' order by rolname), '') from pg_roles where rolname like '%1%'")
                     .arg(m_prefix));
    }
    void DropOurRoles(const QString& server) const {
        db::Connection c;
        // Connects to the postgres maintenance database, because the test database has already
        // been dropped when this runs.
        c.open(app::BuildConnectionString(QStringLiteral("postgres"), server));
        db::Dataset q(c);
        q.setSql(QStringLiteral("select rolname::text as r from pg_roles where rolname like :p order by rolname"));
        // Unlike OurRoles, this pattern anchors the prefix at the start of the name.
        q.setParam(QStringLiteral("p"), m_prefix + QLatin1Char('%'));
        q.open();
        for (q.first(); !q.eof(); q.next()) c.executeDirect(QStringLiteral("DROP ROLE \"%1\"").arg(q.field(QStringLiteral("r")).asString()));
    }

private slots:
    void initTestCase() {
        m_db = std::make_unique<TestDb>();
        // The process id keeps two runs on the same server from making or dropping each other's
        // roles.
        m_prefix = QStringLiteral("acc%1_").arg(QCoreApplication::applicationPid());
        // a role of another system on the same server, with a password of its own
        m_db->exec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'erp-secret'").arg(Login("erp")));
    }
    void cleanupTestCase() {
        // Read before the reset, which destroys the object that knows the server.
        const QString server = m_db->server();
        m_db.reset();  // the rights of the test's roles go with its database
        DropOurRoles(server);
    }

    // PBKDF2 against the published vectors, and whole verifiers against an independent implementation
    // (Python's hashlib): ASCII, Cyrillic, and a password that SASLprep changes.
    void verifier_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("verifier");
        // The start shared by every expected verifier: the method, the iteration count and the
        // fixed salt. Only the two keys after the last $ depend on the password.
        const QString head = QStringLiteral("SCRAM-SHA-256$4096:AAECAwQFBgcICQoLDA0ODw==$");
        QTest::newRow("ascii") << QStringLiteral("pencil")
                               << head + "zHCdol2044/ZyWzPLi7oxApCkamKw9Z+E4U/QApd/5Y=:dd5peBOitVnLNFu7VmwP+HiDaaw4OUCv396eVCWhYiE=";
        QTest::newRow("cyrillic") << QStringLiteral("пароль")
                                  << head + "laZL28bvFPOFM3CzyS3dPeZmVfx0Nj++smr+8Xw2w3M=:qR1UcQtEeXY4Qwhlvj0JVPbjwFOnjiNcNVoeGAEYn4s=";
        // SASLprep changes this password, so the row also shows that ScramVerifier prepares the
        // text before hashing it.
        QTest::newRow("ligature and no-break space") << QStringLiteral("\uFB01\u00A0x")
                                                     << head + "ih6GZS/mqjCATeCS5QqP/d7nw7H3qXD9u3ffVxyzmm8=:zbwhQ0pUdpuws1ft4H9EYH7tybwJPTMg9h1MEXBgTr0=";
    }
    void verifier() {
        QFETCH(QString, password);
        QFETCH(QString, verifier);
        QByteArray salt;
        // The same sixteen bytes on every run, so each verifier comes out fixed and can be
        // compared with its row.
        for (char i = 0; i < 16; ++i) salt.append(i);
        QCOMPARE(app::ScramVerifier(password, salt), verifier);
        // The run with 4096 iterations checks the loop that chains the HMAC results, not only the
        // first round.
        QCOMPARE(app::Pbkdf2Sha256("password", "salt", 1).toHex(), QByteArray("1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af"));
        QCOMPARE(app::Pbkdf2Sha256("password", "salt", 4096).toHex(), QByteArray("c5e99f135ad1f1ab1a7a8b1647f2e6c444cbc2788dc83cdd2b05aa5405d79f43"));
        // a fresh salt every time
        QVERIFY(app::ScramVerifier(password) != app::ScramVerifier(password));
    }

    // Non-ASCII spaces become a plain space, the soft hyphen and zero-width joiner vanish,
    // compatibility forms fold, and a letter with a combining mark composes. Text that still holds
    // private-use or control characters after mapping, or that mixes text directions, is kept
    // exactly as typed rather than refused.
    void saslPrep_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("prepared");
        QTest::newRow("ascii, controls and all") << QStringLiteral("a b\tC") << QStringLiteral("a b\tC");
        QTest::newRow("no-break and ideographic space") << QStringLiteral("а\u00A0б\u3000в") << QStringLiteral("а б в");
        QTest::newRow("soft hyphen and joiner go") << QStringLiteral("пар\u00ADоль\u200D") << QStringLiteral("пароль");
        QTest::newRow("compatibility forms") << QStringLiteral("\uFF30\u2168\uFB01") << QStringLiteral("PIXfi");
        // и followed by a combining breve composes into the single letter й, so both ways of
        // typing it give the same text.
        QTest::newRow("й typed as и and breve") << QStringLiteral("и\u0306") << QStringLiteral("й");
        QTest::newRow("private use: as typed") << QStringLiteral("я\uE000") << QStringLiteral("я\uE000");
        QTest::newRow("control after mapping: as typed") << QStringLiteral("я\u0007") << QStringLiteral("я\u0007");
        QTest::newRow("right-to-left mixed with left-to-right: as typed") << QStringLiteral("\u05D0a\u05D1") << QStringLiteral("\u05D0a\u05D1");
        // Right-to-left text on its own is not mixed, so it passes, unchanged.
        QTest::newRow("right-to-left alone") << QStringLiteral("\u05D0\u05D1") << QStringLiteral("\u05D0\u05D1");
    }
    void saslPrep() {
        QFETCH(QString, password);
        QFETCH(QString, prepared);
        QCOMPARE(app::SaslPrep(password), prepared);
    }

    // Every bad input is refused with its reason, and nothing is created or changed on the server.
    void badInput_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("says");
        // --role planners is appended to every add row, so each of those fails on the login or the
        // password alone.
        const QStringList planners{QStringLiteral("--role"), QStringLiteral("planners")};
        const QString add = QStringLiteral("--add-user");
        // Exit code 1 marks a refused value; 2 marks a wrong use of the options: an unknown role,
        // a missing --role, or --role without --add-user.
        QTest::newRow("quote") << (QStringList{add, Login("a\"b")} + planners) << QByteArray("p\n") << 1 << "недопустимо";
        QTest::newRow("space") << (QStringList{add, Login("a b")} + planners) << QByteArray("p\n") << 1 << "недопустимо";
        QTest::newRow("upper case") << (QStringList{add, Login("Ivanov")} + planners) << QByteArray("p\n") << 1 << "недопустимо";
        QTest::newRow("cyrillic") << (QStringList{add, QStringLiteral("иванов")} + planners) << QByteArray("p\n") << 1 << "недопустимо";
        QTest::newRow("a digit first") << (QStringList{add, QStringLiteral("1") + Login("x")} + planners) << QByteArray("p\n") << 1
                                       << "недопустимо";
        // The prefix is padded with x to 64 bytes, one byte more than the 63 bytes the server
        // keeps of a name.
        QTest::newRow("64 bytes") << (QStringList{add, Login("").leftJustified(64, QLatin1Char('x'))} + planners) << QByteArray("p\n") << 1
                                  << "63";
        // The server reserves names that begin with pg_ for its own roles.
        QTest::newRow("reserved by the server") << (QStringList{add, QStringLiteral("pg_") + Login("x")} + planners) << QByteArray("p\n") << 1
                                                << "оставляет";
        // A newline alone is an empty password. No input at all means no password was given, which
        // is a different refusal.
        QTest::newRow("empty password") << (QStringList{add, Login("empty")} + planners) << QByteArray("\n") << 1 << "пуст";
        QTest::newRow("no password at all") << (QStringList{add, Login("none")} + planners) << QByteArray() << 1 << "не введён";
        QTest::newRow("existing login") << (QStringList{add, Login("erp")} + planners) << QByteArray("p\n") << 1 << "уже есть";
        // sys is the owner's login and already exists, so adding it is refused like any other
        // existing login.
        QTest::newRow("the owner as a new login") << (QStringList{add, QStringLiteral("sys")} + planners) << QByteArray("p\n") << 1 << "уже есть";
        QTest::newRow("unknown role") << QStringList{add, Login("boss"), "--role", "bosses"} << QByteArray("p\n") << 2 << "bosses";
        QTest::newRow("no role") << QStringList{add, Login("boss")} << QByteArray("p\n") << 2 << "--role";
        QTest::newRow("role without adding") << QStringList{"--drop-user", Login("erp"), "--role", "planners"} << QByteArray() << 2 << "--role";
        QTest::newRow("drop the owner") << QStringList{"--drop-user", "sys"} << QByteArray() << 1 << "владелец";
        QTest::newRow("drop the server's superuser") << QStringList{"--drop-user", "postgres"} << QByteArray() << 1 << "владелец";
        QTest::newRow("drop another system's role") << QStringList{"--drop-user", Login("erp")} << QByteArray() << 1 << "не пользователь программы";
        // tabel_foremen is one of the program's groups, not a person's login, so it counts as not
        // a user of the program.
        QTest::newRow("drop a group") << QStringList{"--drop-user", "tabel_foremen"} << QByteArray() << 1 << "не пользователь программы";
        QTest::newRow("drop nobody") << QStringList{"--drop-user", Login("nobody")} << QByteArray() << 1 << "нет";
        QTest::newRow("password of another system's role") << QStringList{"--set-password", Login("erp")} << QByteArray("x\n") << 1
                                                           << "не пользователь программы";
        QTest::newRow("password of the owner") << QStringList{"--set-password", "sys"} << QByteArray("x\n") << 1 << "владелец";
    }
    void badInput() {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        QFETCH(int, code);
        QFETCH(QString, says);
        // The role snapshot catches anything created or dropped; the two logins at the end catch a
        // password changed by a refused command.
        const QString before = OurRoles();
        const ProgramRun r = Run(args, input);
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(says), qPrintable(r.err));
        // The reason must fit on one line of standard error.
        QCOMPARE(r.err.trimmed().count(QLatin1Char('\n')), 0);
        QCOMPARE(OurRoles(), before);
        QCOMPARE(LogIn(Login("erp"), QStringLiteral("erp-secret")), Login("erp"));
        QCOMPARE(LogIn(QStringLiteral("sys"), QStringLiteral("wumbexo")), QStringLiteral("sys"));
    }

    // A person's account from start to end as the owner runs it: created with a password read from
    // standard input, that password logs in through ODBC (and the password itself never reached the
    // server), a new password replaces it, the list shows him, and he goes while his history stays.
    // The last administrator cannot be dropped.
    void lifecycle() {
        const QString admin = Login("admin"), foreman = Login("foreman"), second = Login("second");
        // roles are the cluster's: an administrator of a test running beside this one would change the count
        QCOMPARE(Q(QStringLiteral("select count(*) from pg_auth_members m join pg_roles g on g.oid = m.roleid join pg_roles r on "
                                  "r.oid = m.member where g.rolname = 'tabel_administrators' and r.rolcanlogin")),
                 QStringLiteral("0"));
        // Cyrillic letters such as Ё and й, a space and digits carry multi-byte UTF-8 through
        // standard input.
        const QString adminPassword = QStringLiteral("Ёлки-палки 2026 й");
        ProgramRun r = Run({QStringLiteral("--add-user"), admin, QStringLiteral("--role"), QStringLiteral("administrators")},
                           adminPassword.toUtf8() + "\nignored second line\n");
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // A CR LF line end is dropped whole, so the password is first-pass, and a login with a
        // trailing carriage return is refused below.
        r = Run({QStringLiteral("--add-user"), foreman, QStringLiteral("--role"), QStringLiteral("foremen")}, "first-pass\r\n");
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(LogIn(admin, adminPassword), admin);
        QCOMPARE(LogIn(foreman, QStringLiteral("first-pass")), foreman);
        QVERIFY(LogIn(foreman, QStringLiteral("first-pass\r")).startsWith(QLatin1String("refused")));
        // The foremen role given on the command line becomes membership in the group
        // tabel_foremen, and in no other group.
        QCOMPARE(Q(QStringLiteral("select string_agg(g.rolname, ',') from pg_auth_members m join pg_roles g on g.oid = m.roleid "
                                  "join pg_roles r on r.oid = m.member where r.rolname = '%1'").arg(foreman)),
                 QStringLiteral("tabel_foremen"));

        // The new password comes from standard input like the first one, and the old one stops
        // working at once.
        r = Run({QStringLiteral("--set-password"), foreman}, "новый пароль\n");
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(LogIn(foreman, QStringLiteral("first-pass")).startsWith(QLatin1String("refused")));
        QCOMPARE(LogIn(foreman, QStringLiteral("новый пароль")), foreman);

        r = Run({QStringLiteral("--list-users")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QStringList ours;
        // The listing covers the whole server, so only lines with this run's prefix are kept. Each
        // line holds the login, the role and whether login is allowed, separated by tabs.
        for (const QString& line : r.out.split(QLatin1Char('\n')))
            if (line.startsWith(m_prefix)) ours << line;
        QCOMPARE(ours, (QStringList{admin + "\tadministrators\tвход разрешён", foreman + "\tforemen\tвход разрешён"}));

        // Refused, because he is the only administrator who can log in, and he can still log in
        // afterwards.
        r = Run({QStringLiteral("--drop-user"), admin});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("последний администратор")), qPrintable(r.err));
        QCOMPARE(LogIn(admin, adminPassword), admin);
        // a second administrator who cannot log in does not count
        m_db->exec(QStringLiteral("CREATE ROLE %1 NOLOGIN IN ROLE tabel_administrators").arg(second));
        QCOMPARE(Run({QStringLiteral("--drop-user"), admin}).code, 1);
        m_db->exec(QStringLiteral("ALTER ROLE %1 LOGIN").arg(second));
        r = Run({QStringLiteral("--drop-user"), admin});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(LogIn(admin, adminPassword).startsWith(QLatin1String("refused")));
        // Now second is the last administrator who can log in, so he is kept too; the test drops
        // him with SQL further down.
        QCOMPARE(Run({QStringLiteral("--drop-user"), second}).code, 1);

        // the history names people as text: a row of a dropped person stays as it was
        m_db->exec(QStringLiteral("insert into accounts_dep.change_log(db_user, table_name, op) values ('%1', 'accounts_dep.smena', 'I')").arg(foreman));
        r = Run({QStringLiteral("--drop-user"), foreman});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(Q(QStringLiteral("select count(*) from accounts_dep.change_log where db_user = '%1'").arg(foreman)), QStringLiteral("1"));
        m_db->exec(QStringLiteral("DROP ROLE %1").arg(second));
        // Only the other system's role from initTestCase keeps the prefix, so every account this
        // test made is gone.
        QCOMPARE(OurRoles(), Login("erp"));
    }

    // A person without the right to create roles is told so, and nothing is created.
    void personMayNotManageAccounts() {
        const QString planner = Login("planner");
        // The planner can log in but is not given the right to create roles.
        m_db->exec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'plan' IN ROLE tabel_planners").arg(planner));
        // The first line of input is the planner's own password for --user; the second would be
        // the new account's.
        const ProgramRun r = Run({QStringLiteral("--add-user"), Login("intruder"), QStringLiteral("--role"), QStringLiteral("administrators"),
                                  QStringLiteral("--user"), planner},
                                 "plan\nnew\n");
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("CREATEROLE")), qPrintable(r.err));
        // The refusal comes before anything is created.
        QCOMPARE(Q(QStringLiteral("select count(*) from pg_roles where rolname = '%1'").arg(Login("intruder"))), QStringLiteral("0"));
        m_db->exec(QStringLiteral("DROP ROLE %1").arg(planner));
    }

    // On a terminal the password is asked twice with the echo off; two different answers change nothing.
    void terminal() {
        const QString planner = Login("tty");
        // RunOnTerminal does not go through Run, so the database arguments are added here.
        const QStringList args = QStringList{QStringLiteral("--add-user"), planner, QStringLiteral("--role"), QStringLiteral("planners")} + Db();
        // Each pair is a prompt and the answer typed to it; here the repeated answer differs.
        ProgramRun r = testsupport::RunOnTerminal(args, {{QStringLiteral("Пароль:"), "секрет-1"}, {QStringLiteral("Повторите пароль:"), "секрет-2"}});
        // The mismatch is told on the terminal rather than on standard error, and the run ends
        // with code 1.
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err + r.out));
        QCOMPARE(r.code, 1);
        QVERIFY2(r.out.contains(QStringLiteral("не совпадают")), qPrintable(r.out));
        QCOMPARE(Q(QStringLiteral("select count(*) from pg_roles where rolname = '%1'").arg(planner)), QStringLiteral("0"));

        r = testsupport::RunOnTerminal(args, {{QStringLiteral("Пароль:"), "секрет-1"}, {QStringLiteral("Повторите пароль:"), "секрет-1"}});
        QVERIFY2(r.code == 0, qPrintable(r.err + r.out));
        QVERIFY2(!r.out.contains(QStringLiteral("секрет")), qPrintable(r.out));  // never shown on the terminal
        QCOMPARE(LogIn(planner, QStringLiteral("секрет-1")), planner);

        // a person's own password for --user, asked once, hidden
        r = testsupport::RunOnTerminal(QStringList{QStringLiteral("--list-users"), QStringLiteral("--user"), planner} + Db(),
                                       {{QStringLiteral("Пароль пользователя %1:").arg(planner), "секрет-1"}});
        // A planner may list the accounts, even though he could not add one.
        QVERIFY2(r.code == 0, qPrintable(r.err + r.out));
        QVERIFY2(!r.out.contains(QStringLiteral("секрет")) && r.out.contains(planner + QStringLiteral("\tplanners")), qPrintable(r.out));
        m_db->exec(QStringLiteral("DROP ROLE %1").arg(planner));
    }

    // A month-end script run as a person: the session on the server is his, with the password from
    // standard input or from a password file; without either it ends at once instead of waiting, and a
    // wrong one is refused.
    void scriptAsPerson() {
        // The person logs in through tabel_planners plus the rights role. A statement trigger on
        // h_tabel records the session user and the application name of every insert into test_who.
        const QString person = Login("clerk"), rights = Login("rights");
        // the rights a rebuild needs, through a role of the test's own beside his group
        m_db->exec(QStringLiteral("CREATE ROLE %1 NOLOGIN; "
                                  "GRANT USAGE ON SCHEMA accounts_dep, cmn_gds_and_srv, cmn_classifier, cmn_department, hrms_staffpos, "
                                  "cmn_contractor, adm_role TO %1; "
                                  "GRANT ALL ON ALL TABLES IN SCHEMA accounts_dep, cmn_gds_and_srv, cmn_classifier, cmn_department, "
                                  "hrms_staffpos, cmn_contractor, adm_role TO %1; "
                                  "GRANT ALL ON ALL SEQUENCES IN SCHEMA accounts_dep TO %1; "
                                  "CREATE ROLE %2 LOGIN PASSWORD 'clerk-pass' IN ROLE tabel_planners, %1; "
                                  "CREATE TABLE public.test_who(u text, app text); GRANT INSERT ON public.test_who TO %1; "
                                  "CREATE FUNCTION public.test_note_who() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                  "INSERT INTO public.test_who VALUES (session_user, current_setting('application_name')); RETURN NULL; END $$; "
                                  "CREATE TRIGGER test_who AFTER INSERT ON accounts_dep.h_tabel FOR EACH STATEMENT "
                                  "EXECUTE FUNCTION public.test_note_who()")
                       .arg(rights, person));
        // One entry in April 2026 gives the rebuild a day to write, and that write fires the
        // trigger.
        Fixture fx = Fixture::Create(*m_db);
        fx.addEntry(*m_db, fx.ivanov, QDate(2026, 4, 7), 1, 10, 0, 1.5, 8);
        const QStringList rebuild{QStringLiteral("--rebuild"), QStringLiteral("shifts"), QStringLiteral("--month"), QStringLiteral("4"),
                                  QStringLiteral("--year"), QStringLiteral("2026"), QStringLiteral("--user"), person};
        // Returns the distinct "user / application" pairs seen since the last call and empties the
        // table, so each check sees only the run just before it.
        const auto who = [&] {
            const QString w = Q(QStringLiteral("select coalesce(string_agg(distinct u || ' / ' || app, ','), '') from public.test_who"));
            m_db->exec(QStringLiteral("delete from public.test_who"));
            return w;
        };

        ProgramRun r = Run(rebuild, "clerk-pass\n");
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // The server session belongs to the person, not the owner, and the program names itself as
        // running from the command line.
        QCOMPARE(who(), person + QStringLiteral(" / tabel (command line)"));

        QFile pass(m_dir.filePath(QStringLiteral("pgpass")));
        QVERIFY(pass.open(QIODevice::WriteOnly));
        // One line in the standard password-file form: wildcards for host and port, then this
        // database and the person's login.
        pass.write(QStringLiteral("*:*:%1:%2:clerk-pass\n").arg(m_db->name(), person).toUtf8());
        pass.close();
        // Owner-only rights, because libpq ignores a password file that others can read.
        pass.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // There is no standard input this time, so the password can come only from the file.
        r = Run(rebuild, {}, {QStringLiteral("PGPASSFILE=") + pass.fileName()});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(who(), person + QStringLiteral(" / tabel (command line)"));

        QElapsedTimer t;
        t.start();
        // With neither input nor a file, the run must stop with code 3 and "not entered" instead
        // of waiting, which the 30-second bound checks.
        r = Run(rebuild);
        QCOMPARE(r.code, 3);
        QVERIFY2(r.err.contains(QStringLiteral("не введён")), qPrintable(r.err));
        QVERIFY(t.elapsed() < 30000);
        // A wrong password reaches the server, and its authentication failure is passed on, also
        // with code 3.
        r = Run(rebuild, "wrong\n");
        QCOMPARE(r.code, 3);
        QVERIFY2(r.err.contains(QStringLiteral("password authentication failed")), qPrintable(r.err));
        // Neither failed run wrote anything.
        QCOMPARE(who(), QString());

        // The rights role, test_who and its function remain: the role goes in cleanupTestCase, and
        // the rest goes with the database.
        m_db->exec(QStringLiteral("DROP TRIGGER test_who ON accounts_dep.h_tabel; DROP ROLE %1").arg(person));
    }
};

QTEST_MAIN(TestAccounts)
#include "test_accounts.moc"
