// Personal accounts: a person of each group role signs in with his own login and password, plain SQL
// does what his role's windows let him do and nothing more, the program's own actions work on his
// connection, and the change history names him and his role whatever the client says.
#include "../support/Fixture.h"
#include "../support/Refusal.h"
#include "../support/TestDb.h"
#include "core/journal/Hours.h"
#include "core/journal/Painting.h"
#include "core/journal/ShiftDay.h"
#include "core/journal/ShiftEntry.h"
#include "core/journal/Statements.h"
#include "core/monthclose/Explain.h"
#include "core/monthclose/History.h"
#include "core/monthclose/MonthLock.h"
#include "core/refbooks/NomGroups.h"
#include "core/refbooks/OperKinds.h"
#include "core/refbooks/Prices.h"
#include "core/refbooks/Products.h"
#include "core/refbooks/Statements.h"
#include "core/refbooks/Workers.h"
#include "core/reports/PeriodReports.h"
#include "core/reports/TimesheetReport.h"
#include "core/setup/Roles.h"
#include "core/setup/Version.h"
#include "core/timesheets/GroupSheets.h"
#include "core/timesheets/MonthSheet.h"
#include "core/timesheets/Rebuild.h"
#include "db/Command.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/Dataset.h"
#include "db/DbError.h"
#include "db/Transaction.h"

#include <QtTest>
#include <functional>
#include <map>
#include <memory>

using app::Role;
using testsupport::Fixture;
using testsupport::RefusalOf;
using testsupport::TestDb;

namespace {
// The day the fixture entry, hour record and time-sheet row are written on, and the day later
// actions save to; it falls in kMonth, so the month's sheets, reports and close all see these
// rows.
const QDate kDay(2026, 3, 10);
// The month that holds kDay: the month sheets and reports are built for it, and it is closed and
// reopened in it.
const timesheets::SheetMonth kMonth{3, 2026};
// Tag for the staging calls: the same value must reach the call that stages rows and the save that
// reads them back, as in StageMember then SaveMembers, and AddOperationItem then SavePay.
const QString kOwner = QStringLiteral("grants-test-client");
// Every refusal by grants is expected as exactly this SQLSTATE. Any other error, such as a
// constraint or a syntax error, counts as a failure, because it would hide whether the privilege
// exists.
const QString kDenied = QStringLiteral("42501");  // insufficient privilege

// One statement of plain SQL and the roles that may run it: a administrators, f foremen, p planners,
// w warehouse. {w} {p} {o} {k} {g} {e} {h} {t} {n} stand for a worker, product, operation, kind, group,
// entry, hour record, time-sheet row and norm of the fixture.
struct Case {
    // Row tag of the test data, printed after the role's name.
    const char* name;
    // Plain SQL whose {x} placeholders Fill replaces with the fixture's ids before it runs. Only
    // the keys listed in Fill are replaced.
    const char* sql;
    // Letters of the roles that must succeed. plainSql_data looks up each role's letter here with
    // strchr, so an empty string means all four roles must be refused with kDenied.
    const char* allowed;
};
// Every case runs once for each of the four roles in kRoles, so each row added here adds four test
// rows.
const Case kCases[] = {
    // what everybody reads and the version check at every start
    {"read the journal", "select count(*) from accounts_dep.smena s join accounts_dep.izdel z on z.id = s.i_id "
                         "join accounts_dep.oper o on o.id = s.o_id join accounts_dep.vid_oper v on v.id = o.vid "
                         "join cmn_contractor.person p on p.id = s.w_id", "afpw"},
    {"read the sheets", "select (select count(*) from accounts_dep.h_tabel) + (select count(*) from accounts_dep.fatigue) + "
                        "(select count(*) from accounts_dep.v_nom_f) + (select count(*) from accounts_dep.v_nom_s) + "
                        "(select count(*) from accounts_dep.person) + (select count(*) from accounts_dep.norm)", "afpw"},
    {"read the ERP's books", "select (select count(*) from cmn_classifier.item) + (select count(*) from cmn_gds_and_srv.gds_and_srv) + "
                             "(select count(*) from cmn_department.department) + (select count(*) from hrms_staffpos.staffpos) + "
                             "(select count(*) from adm_role.roles)", "afpw"},
    {"read the closed months", "select count(*) from accounts_dep.month_lock", "afpw"},
    {"read the calendar", "select count(*) from accounts_dep.calendar", "afpw"},
    {"change a day of the calendar", "update accounts_dep.calendar set kind = kind where d_date = date '2026-03-09'", "a"},
    {"raise the version row", "update accounts_dep.ver set d = d, t = t", "afpw"},
    {"change the separator", "update accounts_dep.ver set delim = ','", ""},
    {"take a worker's lock", "select pg_advisory_xact_lock(7011, {w})", "afpw"},
    // entries
    {"add an entry", "insert into accounts_dep.smena(data, smena, w_id, i_id, o_id, cena, kol_vo, time) "
                     "values ('2026-03-11', 1, {w}, {p}, {o}, 1, 5, 8)", "af"},
    {"accept an entry", "update accounts_dep.smena set ok = 'ok' where id = {e}", "aw"},
    {"lock an entry for a change", "select id from accounts_dep.smena where id = {e} for update", "aw"},
    {"change an entry", "update accounts_dep.smena set kol_vo = 1000 where id = {e}", "a"},
    {"delete an entry", "delete from accounts_dep.smena where id = {e}", "a"},
    {"empty the entries", "truncate accounts_dep.smena", ""},
    // hour records, time-sheet rows and the staging of a team and of a pay
    {"add an hour record", "insert into accounts_dep.fatigue(id_nom, id_o, id_p, d_date, i_mnth, i_year, cnt, price) "
                           "values ({g}, 7777, {w}, '2026-03-11', 3, 2026, 4, 100)", "af"},
    {"change an hour record", "update accounts_dep.fatigue set cnt = 5 where id = {h}", "af"},
    {"delete an hour record", "delete from accounts_dep.fatigue where id = {h}", "af"},
    {"add a time-sheet row", "insert into accounts_dep.h_tabel(w_id, month, year, smena, d1) values ({w}, 3, 2026, 2, 8)", "af"},
    {"change a time-sheet row", "update accounts_dep.h_tabel set d2 = 8 where id = {t}", "af"},
    {"delete a time-sheet row", "delete from accounts_dep.h_tabel where id = {t}", "af"},
    {"stage a team member", "insert into accounts_dep.person_temp(id_smena, id_person, f_count, f_time, s_owner) "
                            "values ({e}, {w}, 10, 2, 'x')", "af"},
    {"stage a pay's item", "insert into accounts_dep.painting_temp(id_p, id_w, v_id, f_count, f_time, s_owner) "
                           "values ({w}, {w}, {k}, 10, 2, 'x')", "af"},
    {"read and drop the staging", "delete from accounts_dep.painting_temp where id_p = {w} and s_owner in "
                                  "(select s_owner from accounts_dep.person_temp)", "af"},
    // the reference books
    {"add a worker", "insert into accounts_dep.person(fio) values ('Новиков Н.Н.')", "a"},
    {"rename a worker", "update accounts_dep.person set fio = fio where id = {w}", "a"},
    {"delete a worker", "delete from accounts_dep.person where id = -1", "a"},
    {"add a kind", "insert into accounts_dep.vid_oper(vid) values ('Шлифовка')", "a"},
    {"delete a kind", "delete from accounts_dep.vid_oper where id = -1", "a"},
    {"add an operation", "insert into accounts_dep.oper(vid, naimen, i_id) values ({k}, 1, {p})", "a"},
    {"delete an operation", "delete from accounts_dep.oper where id = -1", "a"},
    {"change a norm", "update accounts_dep.norm set price = 2 where id = {n}", "a"},
    {"add a norm", "insert into accounts_dep.norm(o_id, norma, price) values ({o}, 300, 2)", "a"},
    {"add a product", "insert into cmn_gds_and_srv.gds_and_srv(s_caption, massa, id_class_item) values ('ТК-9', 1, {g})", "a"},
    {"delete a product", "delete from cmn_gds_and_srv.gds_and_srv where id = -1", "a"},
    {"add a group", "insert into cmn_classifier.item(s_caption, b_excluded, id_level) values ('Литьё', 0, 2)", "a"},
    {"delete a group", "delete from cmn_classifier.item where id = -1", "a"},
    {"write the ERP's people", "insert into cmn_contractor.person(id, s_code, s_caption) values (123456, '123456', 'Х')", ""},
    {"write the ERP's departments", "update cmn_department.department set s_caption = s_caption", ""},
    // the month lock: only through the close and open functions, which admit administrators only
    {"close a month directly", "insert into accounts_dep.month_lock(i_year, i_mnth) values (2020, 1)", ""},
    {"open a month directly", "delete from accounts_dep.month_lock", ""},
    {"close a month", "select accounts_dep.month_close(2020, 1)", "a"},
    {"open a month", "select accounts_dep.month_open(2020, 1)", "a"},
    {"call the lock's refusal", "select accounts_dep.month_lock_refuse(array[202003])", ""},
    // the change history: read by administrators, written by the triggers alone
    {"read the history", "select count(*) from accounts_dep.change_log", "a"},
    {"write the history", "insert into accounts_dep.change_log(table_name, op) values ('accounts_dep.smena', 'I')", ""},
    {"change the history", "update accounts_dep.change_log set db_user = 'someone'", ""},
    {"delete the history", "delete from accounts_dep.change_log", ""},
    // the owner's objects
    {"switch the history's trigger off", "alter table accounts_dep.smena disable trigger change_log", ""},
    {"switch the month lock's trigger off", "alter table accounts_dep.fatigue disable trigger month_lock_ins", ""},
    {"add a column", "alter table accounts_dep.smena add column note text", ""},
    {"drop the month lock's function", "drop function accounts_dep.month_lock_check()", ""},
    {"drop the history's function", "drop function accounts_dep.change_log_row()", ""},
    {"drop the close function", "drop function accounts_dep.month_close(integer, integer)", ""},
    {"replace the history's function", "create or replace function accounts_dep.change_log_row() returns trigger "
                                       "language plpgsql as $$ begin return null; end $$", ""},
    {"create a table", "create table accounts_dep.notes(id integer)", ""},
    {"create a function in public", "create function public.grants_probe() returns integer language sql as 'select 1'", ""},
    {"become the owner", "set role sys", ""},
    {"create a login", "create role grants_intruder login", ""},
};

// Ties a role to its letter in Case::allowed and to the name used for test tags and logins.
struct RoleInfo {
    Role role;
    // Must match the letters used in kCases' allowed strings, or the role is expected to be
    // refused everywhere.
    char letter;
    // Used as the data tag, as the login's suffix and inside the password.
    const char* name;
};
// The four group roles. Every per-role loop walks this array, so a role left out gets no login, no
// connection and no test rows.
const RoleInfo kRoles[] = {{Role::Administrators, 'a', "administrators"},
                           {Role::Foremen, 'f', "foremen"},
                           {Role::Planners, 'p', "planners"},
                           {Role::Warehouse, 'w', "warehouse"}};

// What an action met: empty when it went through, the SQLSTATE of a database error, or the text of a refusal.
QString Outcome(const std::function<void()>& action) {
    // An exception other than db::DbError is not caught here and fails the test that called
    // Outcome.
    try {
        // RefusalOf runs the action and returns the refusal text it met. An empty text is taken to
        // mean the action went through.
        const QString refused = RefusalOf(action);
        // The prefix keeps a refusal text from ever being equal to a SQLSTATE, so a comparison
        // with kDenied passes only on a real database error.
        return refused.isEmpty() ? QString() : QStringLiteral("refused: ") + refused;
    } catch (const db::DbError& e) {
        // A database error is reduced to its SQLSTATE, so callers compare the result with kDenied.
        return e.sqlState();
    }
}
}  // namespace

// The fixture and the probe rows are created once, along with one login and one open connection
// per group role. These stay for the whole run, and every test function uses them through Conn and
// checks results through Q.
class TestGrants : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    // Built in initTestCase. Its ids fill the {w} {p} {o} {k} {g} placeholders and drafts.
    Fixture m_fx;
    // Ids of the rows made in initTestCase for {e} {h} {t} {n}. They stay zero until then.
    qint64 m_entry = 0, m_hours = 0, m_row = 0, m_norm = 0;
    // The login created for each role, compared with what the server and the history report.
    std::map<Role, QString> m_login;
    // One connection per role, opened once and shared by every test function. A setting changed on
    // one, like the application name, persists into later tests unless it is restored.
    std::map<Role, std::unique_ptr<db::Connection>> m_conn;

    // Reads through the test database's own connection, not a person's, so the checks do not
    // depend on the grants being tested.
    QString Q(const QString& sql) const { return m_db->scalar(sql); }
    // at() throws for a role with no connection, which happens only if initTestCase did not reach
    // it.
    db::Connection& Conn(Role r) { return *m_conn.at(r); }
    QString Login(Role r) const { return m_login.at(r); }
    // coalesce turns an empty history into 0, so the mark still works as the lower bound id >
    // mark.
    QString LastLogId() const { return Q(QStringLiteral("select coalesce(max(id), 0) from accounts_dep.change_log")); }
    // Who the history names for the rows written after the mark: "login role", distinct, sorted.
    QString AuthorsSince(const QString& mark) const {
        // distinct collapses all rows written after the mark into one "login role" per author. The
        // single expected author therefore holds only if every logged row came from that one
        // person.
        return Q(QStringLiteral("select string_agg(distinct db_user || ' ' || app_role, ', ') from accounts_dep.change_log where id > %1")
                     .arg(mark));
    }
    // Substitutes the fixture and probe ids into a case's SQL as plain numbers.
    QString Fill(QString sql) const {
        const std::pair<const char*, qint64> values[] = {{"{w}", m_fx.ivanov}, {"{p}", m_fx.product}, {"{o}", m_fx.oper},
                                                         {"{k}", m_fx.kind},   {"{g}", m_fx.group},   {"{e}", m_entry},
                                                         {"{h}", m_hours},     {"{t}", m_row},        {"{n}", m_norm}};
        // Replaces every occurrence of each key. The keys are distinct, so their order does not
        // matter.
        for (const auto& [key, value] : values) sql.replace(QLatin1String(key), QString::number(value));
        return sql;
    }
    // Four maintenance hours of Petrov on the day.
    journal::HourDraft Hours() const {
        // A draft with text fields, filled in the way a user would type them.
        journal::HourDraft h;
        h.workerId = m_fx.petrov;
        h.groupId = m_fx.group;
        // The maintenance kind, so the record counts as maintenance hours.
        h.kind = journal::kMaintenanceKind;
        // Hours are given as text, parsed by the journal code like typed input.
        h.hours = QStringLiteral("4");
        // Rate of the kind, also as text.
        h.kindRate = QStringLiteral("150");
        h.date = kDay;
        return h;
    }
    // Logins are shared across the whole server. The process id keeps two runs apart, e.g.
    // grants_4242_foremen.
    QString PersonLogin(const RoleInfo& r) const {
        // The role name is appended last, so each of the four logins of one run differs.
        return QStringLiteral("grants_%1_%2").arg(QCoreApplication::applicationPid()).arg(QLatin1String(r.name));
    }
    // Drops all four persons of this process id. It runs before creation, to clear leftovers of an
    // earlier run with the same id, and again at cleanup.
    void DropPersons() {
        // if exists keeps a login that was never created from failing the drop.
        for (const RoleInfo& r : kRoles)
            m_db->exec(QStringLiteral("drop role if exists %1").arg(PersonLogin(r)));
    }

private slots:
    void initTestCase() {
        // The test database that the fixture and all owner-side checks use.
        m_db = std::make_unique<TestDb>();
        m_fx = Fixture::Create(*m_db);
        // Ivanov's entry on kDay. It is the {e} of plainSql, the entry warehouseAccepts accepts
        // and the one the planner's explanation reads.
        m_entry = m_fx.addEntry(*m_db, m_fx.ivanov, kDay, 1, 100, 0, 1.5, 8);
        // Petrov's hour record on kDay, written with the owner's rights. Its id becomes {h}.
        m_hours = Q(QStringLiteral("insert into accounts_dep.fatigue(id_nom, id_o, id_p, d_date, i_mnth, i_year, cnt, price) "
                                   "values (%1, 7777, %2, '2026-03-10', 3, 2026, 4, 100) returning id").arg(m_fx.group).arg(m_fx.petrov))
                      .toLongLong();
        // Ivanov's time-sheet row for shift 1 with 8 hours in the day-10 column. Its id becomes
        // {t}.
        m_row = Q(QStringLiteral("insert into accounts_dep.h_tabel(w_id, month, year, smena, d10) values (%1, 3, 2026, 1, 8) returning id")
                      .arg(m_fx.ivanov)).toLongLong();
        // min(id) picks one norm even when the operation has several.
        m_norm = Q(QStringLiteral("select min(id) from accounts_dep.norm where o_id = %1").arg(m_fx.oper)).toLongLong();
        // one person per group role; logins are cluster-wide, so they carry this run's process id
        DropPersons();
        // Creates each person and signs him in before any test function runs.
        for (const RoleInfo& r : kRoles) {
            const QString login = PersonLogin(r);
            // Each role gets its own password, so a connection can succeed only with its own
            // login's password.
            const QString password = QStringLiteral("Пароль-%1").arg(QLatin1String(r.name));
            // The person is created only as a member of his group role, so every privilege he has
            // comes from that group.
            m_db->exec(QStringLiteral("create role %1 login password '%2' in role %3").arg(login, password, app::GroupOf(r.role)));
            // The options are built from the test database's name and server, with the person's
            // login and password.
            app::ConnectionOptions o;
            o.database = m_db->name();
            o.server = m_db->server();
            o.user = login;
            o.password = password;
            auto c = std::make_unique<db::Connection>();
            // Opens through the program's own connection-string builder, the same sign-in path the
            // client takes.
            c->open(app::BuildConnectionString(o));
            m_login[r.role] = login;
            // The connection stays open for the whole run and is reused by every test function.
            m_conn[r.role] = std::move(c);
        }
    }
    // Tears down in order: connections first, then the logins, then the test database.
    void cleanupTestCase() {
        // Closes the persons' sessions before their roles are dropped.
        m_conn.clear();
        // m_db is null if initTestCase failed before creating it. Then no drop is attempted.
        if (m_db) DropPersons();
        m_db.reset();
    }

    // The session runs as the person, and the server names his role for the program.
    void sessionIsThePerson_data() {
        // The role is stored as an int for QFETCH and cast back to Role when read.
        QTest::addColumn<int>("role");
        // One row per role in kRoles, tagged by its name.
        for (const RoleInfo& r : kRoles) QTest::newRow(r.name) << int(r.role);
    }
    void sessionIsThePerson() {
        QFETCH(int, role);
        db::Connection& c = Conn(Role(role));
        // session_user is the login that signed in. The second column is what the server reports
        // as the program's role for this session.
        db::Dataset q(c, db::Statement{QStringLiteral("grants.session"), QStringLiteral("select session_user::text as u, accounts_dep.session_app_role() as r"), {}, {}});
        q.open();
        // The server must see the person's own login.
        QCOMPARE(q.field(QStringLiteral("u")).asString(), Login(Role(role)));
        // The server's name for the role must equal the name the program itself builds for it.
        QCOMPARE(q.field(QStringLiteral("r")).asString(), app::SessionName(Role(role)));
        // the version check at every start works for every role
        QCOMPARE(app::CheckVersion(c, {20260101, 100}), QStringLiteral("."));
    }

    // Plain SQL as a person of each role: allowed is what his windows do; the rest is refused by the
    // server for want of the privilege. Every statement runs in a transaction that is rolled back.
    void plainSql_data() {
        // Role as an int, cast back in plainSql.
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("allowed");
        // Crosses every role with every case. allowed is true when the role's letter occurs in the
        // case's string.
        for (const RoleInfo& r : kRoles)
            for (const Case& c : kCases)
                QTest::addRow("%s: %s", r.name, c.name) << int(r.role) << QString::fromUtf8(c.sql)
                                                         << (std::strchr(c.allowed, r.letter) != nullptr);
    }
    // Runs one case as one person and checks only the SQLSTATE, not what the statement changed.
    void plainSql() {
        QFETCH(int, role);
        QFETCH(QString, sql);
        QFETCH(bool, allowed);
        db::Connection& c = Conn(Role(role));
        QString state, text;
        {
            // The transaction is never committed, so leaving the block rolls it back and no case
            // leaves its rows behind for the next.
            db::Transaction tx(c);
            try {
                // Runs the text as is, after Fill, with no parameters.
                c.executeDirect(Fill(sql));
            } catch (const db::DbError& e) {
                // The state and server text are kept for the failure message.
                state = e.sqlState();
                text = e.serverText();
            }
        }  // rolled back
        // Checks that the rollback really ended the transaction, so the next row starts on a clean
        // connection.
        QVERIFY(!c.inTransaction());
        if (allowed) {
            // An allowed case must meet no error at all. The message shows the state and server
            // text of what went wrong.
            QVERIFY2(state.isEmpty(), qPrintable(state + QLatin1Char(' ') + text));
        } else {
            // A refused case must fail with exactly 42501. Going through, or failing for another
            // reason, both count as failures.
            QVERIFY2(state == kDenied, qPrintable(QStringLiteral("went through or failed otherwise: ") + state + QLatin1Char(' ') + text));
        }
    }

    // The close and open functions tell a person who is not an administrator why, in Russian.
    void monthCloseRefusedInWords_data() {
        // Administrators are left out: they are the ones the functions admit.
        QTest::addColumn<int>("role");
        // Three rows: foremen, planners and warehouse.
        for (const RoleInfo& r : kRoles)
            if (r.role != Role::Administrators) QTest::newRow(r.name) << int(r.role);
    }
    // Both the close and the open must be refused with a message in Russian, and nothing may be
    // written.
    void monthCloseRefusedInWords() {
        QFETCH(int, role);
        db::Connection& c = Conn(Role(role));
        using Action = std::function<void(db::Connection&, const timesheets::SheetMonth&)>;
        // Both calls are wrapped in one function type, so one loop can run each with its expected
        // text.
        const Action close = [](db::Connection& conn, const timesheets::SheetMonth& m) { monthclose::CloseMonth(conn, m); };
        const Action open = [](db::Connection& conn, const timesheets::SheetMonth& m) { monthclose::ReopenMonth(conn, m); };
        for (const auto& [action, text] : {std::pair{close, "Закрывать месяц может только администратор."},
                                           std::pair{open, "Открывать закрытый месяц может только администратор."}}) {
            try {
                // Must throw. Reaching the next line means the lock was written for a
                // non-administrator.
                action(c, kMonth);
                // Reached only if the action did not throw.
                QFAIL("the month lock was written");
            } catch (const db::DbError& e) {
                // The refusal carries the same SQLSTATE as a refused grant.
                QCOMPARE(e.sqlState(), kDenied);
                // Only the start of the server text is fixed; it may go on after the sentence.
                QVERIFY2(e.serverText().startsWith(QString::fromUtf8(text)), qPrintable(e.serverText()));
            }
            // The failed call must not leave the shared connection inside a transaction.
            QVERIFY(!c.inTransaction());
        }
        // Read through the owner's connection. No month may be locked after the refusals.
        QCOMPARE(Q(QStringLiteral("select count(*) from accounts_dep.month_lock")), QStringLiteral("0"));
    }

    // A foreman saves an entry with its team, a painting operator's pay and hour records (added, changed,
    // the month's average rate, deleted), even when his client claims another role; he cannot change
    // or delete an entry. The history names him and his own role.
    void foremanWorks() {
        // Every action below runs on the foreman's own connection.
        db::Connection& c = Conn(Role::Foremen);
        // The client claims the administrators' session name. The history must still name the
        // foremen, so the server takes the role from the login.
        c.setApplicationName(app::SessionName(Role::Administrators));  // a forged name changes nothing
        // Only history rows written after this id are checked below.
        const QString mark = LastLogId();
        // A new entry for Petrov on kDay with quantity 40. The later refused change must leave it
        // at 40.
        const qint64 entry = journal::SaveEntry(c, m_fx.draft(m_fx.petrov, kDay, QStringLiteral("40")));
        QVERIFY(entry > 0);
        // Stages Ivanov as a team member of the entry with 12.5 and 2, under kOwner.
        journal::StageMember(c, kOwner, entry, m_fx.ivanov, db::Decimal(125, 1), db::Decimal(2));
        // Saves the staged team under the same owner tag. It expects one member saved, for the one
        // staged row.
        QCOMPARE(journal::SaveMembers(c, kOwner, entry, m_fx.product, kDay, 1, 0), 1);

        // Lists the operations of shift 1 on kDay, so a pay item can be taken from Ivanov's row.
        db::Dataset choice(c, journal::Sql().operationChoice);
        choice.setParam(QStringLiteral("i_smena"), 1);
        choice.setParam(QStringLiteral("d_date"), kDay);
        choice.open();
        // Moves the dataset to Ivanov's row, which AddOperationItem then reads.
        QVERIFY(choice.locate(QStringLiteral("w_id"), m_fx.ivanov));
        // Stages the chosen operation as a pay item for Petrov under kOwner.
        QVERIFY(journal::AddOperationItem(c, kOwner, m_fx.petrov, choice));
        journal::PayDraft pay;
        pay.workerId = m_fx.petrov;
        pay.date = kDay;
        pay.hours = QStringLiteral("8");
        // Saves Petrov's pay of 8 hours from the staged items. The result's entryId must be a new
        // entry.
        QVERIFY(journal::SavePay(c, kOwner, pay).entryId > 0);

        // Adds, changes to 6 hours, averages the month's rates and deletes an hour record, all as
        // the foreman.
        journal::HourDraft h = Hours();
        const qint64 record = journal::AddHours(c, h);
        h.hours = QStringLiteral("6");
        journal::ChangeHours(c, record, h);
        journal::ComputeAverageRates(c, kMonth.month, kMonth.year);
        QVERIFY(journal::DeleteHours(c, record));
        // After all the saves, the connection must be back outside any transaction.
        QVERIFY(!c.inTransaction());

        // Passing an existing entry's id makes SaveEntry change it, which foremen may not do.
        QCOMPARE(Outcome([&] { journal::SaveEntry(c, m_fx.draft(m_fx.petrov, kDay, QStringLiteral("41")), entry); }), kDenied);
        // Deleting an entry is refused to foremen too.
        QCOMPARE(Outcome([&] { journal::DeleteEntry(c, entry); }), kDenied);
        // The refused change left the saved quantity of 40 unchanged.
        QCOMPARE(Q(QStringLiteral("select kol_vo from accounts_dep.smena where id = %1").arg(entry)), QStringLiteral("40"));
        // Everything the foreman wrote is logged under his login and his own role, not the forged
        // one.
        QCOMPARE(AuthorsSince(mark), Login(Role::Foremen) + QStringLiteral(" tabel (foremen)"));
        // the days of the entry, the team member and the pay were written under the foreman's grants too
        QCOMPARE(Q(QStringLiteral("select string_agg(w_id || ':' || d10, ',' order by w_id) from accounts_dep.h_tabel "
                                  "where month = 3 and year = 2026 and smena = 1 and w_id in (%1, %2)").arg(m_fx.ivanov).arg(m_fx.petrov)),
                 QStringLiteral("%1:10,%2:16").arg(m_fx.ivanov).arg(m_fx.petrov));
        // Restores the real session name, since the connection is shared with later tests.
        c.setApplicationName(app::SessionName(Role::Foremen));
    }

    // Warehouse accepts an entry (the status alone) and writes nothing else.
    void warehouseAccepts() {
        // Runs as the warehouse person, who may only set an entry's status.
        db::Connection& c = Conn(Role::Warehouse);
        const QString mark = LastLogId();
        db::Command accept(c, journal::Sql().setStatus);
        // The status toggled from "no" is expected to be "ok", as the check below reads it back.
        accept.setParam(QStringLiteral("ok"), journal::ToggledStatus(QStringLiteral("no")));
        // Targets the fixture entry from initTestCase.
        accept.setParam(QStringLiteral("id"), m_entry);
        accept.execute();
        QCOMPARE(Q(QStringLiteral("select ok from accounts_dep.smena where id = %1").arg(m_entry)), QStringLiteral("ok"));
        QCOMPARE(AuthorsSince(mark), Login(Role::Warehouse) + QStringLiteral(" tabel (warehouse)"));

        // Saving an entry, here for two days after kDay, is refused to warehouse.
        QCOMPARE(Outcome([&] { journal::SaveEntry(c, m_fx.draft(m_fx.petrov, kDay.addDays(2))); }), kDenied);
        // Adding hours is refused as well.
        QCOMPARE(Outcome([&] { journal::AddHours(c, Hours()); }), kDenied);
        QVERIFY(!c.inTransaction());
        // Resets the status through the owner's connection, so later tests find the entry
        // unaccepted again.
        m_db->exec(QStringLiteral("update accounts_dep.smena set ok = 'no' where id = %1").arg(m_entry));
    }

    // A planner opens every sheet, the printed sheet, every period report and an entry's explanation,
    // and cannot save an entry.
    void plannerReads() {
        // Opens each reading window on the planner's connection. Any refused grant would throw out
        // of the test.
        db::Connection& c = Conn(Role::Planners);
        // All four sheet modes are opened for kMonth.
        for (const int mode : {timesheets::kPieceworkMode, timesheets::kMaintenanceMode, timesheets::kAverageMode,
                               timesheets::kGeneralMode}) {
            db::Dataset q(c, timesheets::SheetSql(mode));
            timesheets::BindSheet(q, mode, kMonth);
            q.open();
            // Only the piecework sheet must have rows, from the fixture's entry. The other modes
            // may be empty.
            QVERIFY2(!q.isEmpty() || mode != timesheets::kPieceworkMode, qPrintable(timesheets::SheetTitle(mode)));
        }
        // The shift sheets for shifts 1 to 3.
        for (int smena = 1; smena <= 3; ++smena) {
            db::Dataset q(c, timesheets::ShiftSheetSql(smena));
            timesheets::BindShiftSheet(q, smena, kMonth);
            q.open();
        }
        db::Dataset salary(c, timesheets::SalarySheetSql());
        timesheets::BindSalarySheet(salary, kMonth);
        salary.open();
        // The footer must have a total for the month.
        QVERIFY(timesheets::ReadFooter(c, kMonth).total.has_value());
        // The printed time sheet must produce at least one page.
        QVERIFY(!reports::PrepareTimesheet(c, kMonth).pages.empty());
        // Each period report, from March 1 to April 1 and for all product kinds, must produce at
        // least one page.
        for (const auto which : {reports::PeriodReport::Workers, reports::PeriodReport::WorkersDetail, reports::PeriodReport::Products,
                                 reports::PeriodReport::ProductsDetail})
            QVERIFY(!reports::PreparePeriodReport(c, which, QDate(2026, 3, 1), QDate(2026, 4, 1), reports::ProductKind::All).pages.empty());
        // Explaining the fixture entry only has to run without a refusal.
        monthclose::ExplainEntry(c, m_entry);
        // A planner reads but cannot save an entry.
        QCOMPARE(Outcome([&] { journal::SaveEntry(c, m_fx.draft(m_fx.petrov, kDay.addDays(2))); }), kDenied);
        QVERIFY(!c.inTransaction());
    }

    // An administrator edits the reference books, changes and deletes entries, rebuilds the month's
    // sheets, closes and opens the month and reads the history, which names him.
    void administratorWorks() {
        // Runs as the administrator, through the same calls the reference-book, journal and month
        // windows use.
        db::Connection& c = Conn(Role::Administrators);
        const QString mark = LastLogId();
        // The new worker is found below by name through the owner's connection.
        refbooks::AddWorker(c, QStringLiteral("Орлов О.О."), QStringLiteral("маляр"));
        const qint64 worker = Q(QStringLiteral("select id from accounts_dep.person where fio = 'Орлов О.О.'")).toLongLong();
        refbooks::ChangeWorker(c, worker, QStringLiteral("Орлов О.О."), QStringLiteral("сварщик"));
        // The worker must also appear in the ERP's people under the same id. Plain SQL on that
        // table is refused to every role.
        QCOMPARE(Q(QStringLiteral("select s_caption from cmn_contractor.person where id = %1").arg(worker)), QStringLiteral("Орлов О.О."));
        // A new kind, group, product and operation are built on one another through the books' own
        // calls.
        const qint64 kind = refbooks::AddKind(c, QStringLiteral("Полировка"));
        refbooks::AddGroup(c, QStringLiteral("Полимеры"), false);
        const qint64 group = Q(QStringLiteral("select id from cmn_classifier.item where s_caption = 'Полимеры'")).toLongLong();
        refbooks::AddProduct(c, QStringLiteral("ПК-7"), QStringLiteral("2"), group);
        const qint64 product = Q(QStringLiteral("select id from cmn_gds_and_srv.gds_and_srv where s_caption = 'ПК-7'")).toLongLong();
        // Creates an operation of the new kind for the new product. Its norm gets a price below.
        const qint64 oper = refbooks::CreateOperation(c, kind, 0, product);
        db::Command price(c, refbooks::Sql().setPrice);
        // Sets the price of the new operation's norm to 3.5.
        price.setParam(QStringLiteral("v"), 3.5);
        // The norm is the one created for the new operation.
        price.setParam(QStringLiteral("id"), Q(QStringLiteral("select id from accounts_dep.norm where o_id = %1").arg(oper)).toLongLong());
        price.execute();

        const QDate day = kDay.addDays(1);
        // Saves an entry on the day after kDay with quantity 30.
        const qint64 entry = journal::SaveEntry(c, m_fx.draft(m_fx.petrov, day, QStringLiteral("30")));
        // Changing that entry to 31 must return the same id, not create a new one.
        QCOMPARE(journal::SaveEntry(c, m_fx.draft(m_fx.petrov, day, QStringLiteral("31")), entry), entry);
        QVERIFY(journal::DeleteEntry(c, entry));
        // Rebuilds the month's shift rows and hour rows with administrator rights.
        timesheets::RebuildShiftRows(c, kMonth);
        timesheets::RebuildHourRows(c, kMonth);
        QVERIFY(!refbooks::DeleteWorker(c, worker).any());

        // Closes and then reopens the month, so later runs and checks find it open.
        monthclose::CloseMonth(c, kMonth);
        QVERIFY(monthclose::IsMonthClosed(c, kMonth));
        // The first closed month names the closer as login, then " / ", then the role's session
        // name.
        QCOMPARE(monthclose::ClosedMonths(c).value(0).closedBy, Login(Role::Administrators) + QStringLiteral(" / tabel (administrators)"));
        monthclose::ReopenMonth(c, kMonth);
        // After reopening, the month must be open again.
        QVERIFY(!monthclose::IsMonthClosed(c, kMonth));
        QVERIFY(!c.inTransaction());

        // All writes since the mark came from the administrator, under his own role.
        QCOMPARE(AuthorsSince(mark), Login(Role::Administrators) + QStringLiteral(" tabel (administrators)"));
        monthclose::HistoryFilter today;
        // The history is filtered to today, the day these rows were written.
        today.from = today.to = QDate::currentDate();
        const QList<monthclose::HistoryRow> rows = monthclose::ReadHistory(c, today);
        QVERIFY(!rows.isEmpty());
        // The first row read names the administrator's login and role.
        QCOMPARE(rows.first().dbUser, Login(Role::Administrators));
        QCOMPARE(rows.first().appRole, QStringLiteral("tabel (administrators)"));
    }
};

// Runs the test slots in the order they are declared. Several rely on earlier ones having restored
// shared state, such as the entry's status and the session name.
QTEST_MAIN(TestGrants)
#include "test_grants.moc"
