/*
 * Creates test databases by cloning a template in a private PostgreSQL cluster, and can snapshot
 * one database's contents and later restore them. Server-side SQL in a test_kept schema does the
 * work: DescribeSql defines functions that describe the contents as text, and KeepSql copies every
 * table and defines test_kept.reset(). keep() must run before reset(), and its connection,
 * m_keeper, stays open for the later resets and contents() calls. Reused() ties these together
 * into one database per program, kept at the first call and reset at each later one.
 */
#include "TestDb.h"
#include "db/ConnectionString.h"
#include "db/Connection.h"
#include "db/Dataset.h"

#include <QCoreApplication>
#include <atomic>
#include <memory>
#include <stdexcept>

namespace testsupport {

namespace {
// Throws when the variable is unset or empty, so a test run outside the script fails with the
// reason instead of connecting nowhere.
QString Env(const char* name) {
    const QString v = qEnvironmentVariable(name);
    if (v.isEmpty())
        throw std::runtime_error(std::string(name) + " is not set: run the tests through scripts/test.sh "
                                 "(it starts the private PostgreSQL cluster)");
    return v;
}

// Runs on the postgres maintenance database, because a database cannot be dropped from a session
// connected to it; each call uses a fresh connection.
void AdminExec(const QString& server, const QString& sql) {
    db::Connection c;
    c.open(app::BuildConnectionString(QStringLiteral("postgres"), server));
    c.executeDirect(sql);
}

// The schemas of the program (everything but the system's and the kept copies).
const char* const kUserSchema = "n.nspname not in ('information_schema', 'test_kept') and n.nspname !~ '^pg_'";

// Functions that describe the contents: a table's row count and a digest of its rows in order; and one
// line per table, sequence (its position), trigger and function.
QString DescribeSql() {
    // The digest sorts rows by their text form, so the same rows in any physical order give the
    // same line; a sequence reads "at 5 called" or "at 1". %1 limits every listing to the
    // program's schemas, which leaves test_kept itself out of the description.
    return QStringLiteral(R"SQL(
create schema if not exists test_kept;
create or replace function test_kept.rows_of(tbl text) returns text language plpgsql as $$
declare
  v text;
begin
  execute format('select count(*) || '' rows '' || md5(coalesce(string_agg(t::text, E''\n'' order by t::text), '''')) from %s t', tbl)
    into v;
  return v;
end $$;
create or replace function test_kept.contents() returns text language plpgsql as $$
declare
  r record;
  v text;
  lines text[] := '{}';
begin
  for r in select c.oid::regclass::text as name, c.relkind from pg_class c join pg_namespace n on n.oid = c.relnamespace
            where c.relkind in ('r', 'S') and c.relpersistence = 'p' and %1 order by 1 loop
    if r.relkind = 'r' then
      v := test_kept.rows_of(r.name);
    else
      execute format('select ''at '' || last_value || case when is_called then '' called'' else '''' end from %s', r.name) into v;
    end if;
    lines := lines || (r.name || ': ' || v);
  end loop;
  lines := lines || array(select 'trigger ' || t.tgname || ' on ' || t.tgrelid::regclass::text
                            from pg_trigger t join pg_class c on c.oid = t.tgrelid join pg_namespace n on n.oid = c.relnamespace
                           where not t.tgisinternal and %1 order by 1);
  lines := lines || array(select 'function ' || p.oid::regprocedure::text
                            from pg_proc p join pg_namespace n on n.oid = p.pronamespace where %1 order by 1);
  return array_to_string(lines, E'\n');
end $$;
)SQL").arg(QLatin1String(kUserSchema));
}

// The copies keep() makes and the function that brings them back. Only the tables whose rows differ
// from the kept ones are emptied and filled again, with every table that refers to one of them: emptied
// in the reverse order of their creation and filled in that order, so that the rows a row refers to are
// there first. The program's triggers (history, month lock, workers kept in step) stay off meanwhile.
QString KeepSql() {
    // Table copies are named t1, t2 and so on in oid order, and that order (ord) stands for
    // creation order. reset() first drops the triggers and functions whose oids were not recorded.
    // It then marks the tables whose digest changed, and keeps adding any table with a foreign key
    // to a marked one until no new table appears. Example: if only table A changed and table B
    // refers to A, B joins the set, is emptied before A and filled after it. "overriding system
    // value" lets identity columns take the kept values, and the sequences are set back last.
    return QStringLiteral("drop schema if exists test_kept cascade;\n") + DescribeSql() + QStringLiteral(R"SQL(
create table test_kept.tables(copy text, name text, rows bigint, digest text, has_triggers boolean, ord oid);
create table test_kept.sequences(name text, last_value bigint, is_called boolean);
create table test_kept.triggers as
  select t.oid, t.tgrelid::regclass::text as rel
    from pg_trigger t join pg_class c on c.oid = t.tgrelid join pg_namespace n on n.oid = c.relnamespace
   where not t.tgisinternal and %1;
create table test_kept.functions as
  select p.oid from pg_proc p join pg_namespace n on n.oid = p.pronamespace where %1;
do $$
declare
  r record;
  i integer := 0;
  cnt bigint;
begin
  for r in select c.oid, c.oid::regclass::text as name from pg_class c join pg_namespace n on n.oid = c.relnamespace
            where c.relkind = 'r' and c.relpersistence = 'p' and %1 order by c.oid loop
    i := i + 1;
    execute format('create table test_kept.%I as select * from %s', 't' || i, r.name);
    execute format('select count(*) from test_kept.%I', 't' || i) into cnt;
    insert into test_kept.tables values ('t' || i, r.name, cnt, test_kept.rows_of(r.name),
                                         exists (select 1 from test_kept.triggers k where k.rel = r.name), r.oid);
  end loop;
  for r in select c.oid::regclass::text as name from pg_class c join pg_namespace n on n.oid = c.relnamespace
            where c.relkind = 'S' and %1 loop
    execute format('insert into test_kept.sequences select %L, last_value, is_called from %s', r.name, r.name);
  end loop;
end $$;
create function test_kept.reset() returns void language plpgsql as $$
declare
  r record;
  changed text[];
  referring text[];
begin
  for r in select t.tgname, t.tgrelid::regclass::text as rel
             from pg_trigger t join pg_class c on c.oid = t.tgrelid join pg_namespace n on n.oid = c.relnamespace
            where not t.tgisinternal and %1 and t.oid not in (select k.oid from test_kept.triggers k) loop
    execute format('drop trigger %I on %s', r.tgname, r.rel);
  end loop;
  for r in select p.oid::regprocedure::text as name from pg_proc p join pg_namespace n on n.oid = p.pronamespace
            where %1 and p.oid not in (select k.oid from test_kept.functions k) loop
    execute format('drop routine %s', r.name);
  end loop;
  select coalesce(array_agg(k.name), '{}') into changed from test_kept.tables k where test_kept.rows_of(k.name) <> k.digest;
  loop
    select coalesce(array_agg(distinct k.name), '{}') into referring
      from test_kept.tables k join pg_constraint f on f.conrelid = k.name::regclass and f.contype = 'f'
     where f.confrelid::regclass::text = any (changed) and k.name <> all (changed);
    exit when cardinality(referring) = 0;
    changed := changed || referring;
  end loop;
  for r in select name from test_kept.tables where name = any (changed) and has_triggers loop
    execute format('alter table %s disable trigger user', r.name);
  end loop;
  for r in select name from test_kept.tables where name = any (changed) order by ord desc loop
    execute format('delete from %s', r.name);
  end loop;
  for r in select copy, name from test_kept.tables where name = any (changed) and rows > 0 order by ord loop
    execute format('insert into %s overriding system value select * from test_kept.%I', r.name, r.copy);
  end loop;
  for r in select name from test_kept.tables where name = any (changed) and has_triggers loop
    execute format('alter table %s enable trigger user', r.name);
  end loop;
  perform setval(s.name, s.last_value, s.is_called) from test_kept.sequences s;
end $$;
)SQL").arg(QLatin1String(kUserSchema));
}
}  // namespace

TestDb::TestDb(Kind kind) {
    // The pid and a per-program counter give each object its own name, such as t_1234_1, t_1234_2;
    // a database left by an earlier run with the same pid is dropped first.
    static std::atomic<int> counter{0};
    m_server = Env("TABEL_PG_SOCKET");
    const QString tmpl = kind == Kind::Demo ? Env("TABEL_PG_DEMO_TEMPLATE") : Env("TABEL_PG_TEMPLATE");
    m_name = QStringLiteral("t_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    AdminExec(m_server, QStringLiteral("drop database if exists %1").arg(m_name));
    AdminExec(m_server, QStringLiteral("create database %1 template %2").arg(m_name, tmpl));
    // database settings are not copied from the template
    AdminExec(m_server, QStringLiteral("alter database %1 set datestyle = 'ISO, DMY'").arg(m_name));
    AdminExec(m_server, QStringLiteral("alter database %1 set jit = off").arg(m_name));
}

TestDb::~TestDb() {
    // The keeper connection closes first, so this object holds no session on the database it
    // drops; "with (force)" ends any other sessions.
    m_keeper.reset();
    // Failures are swallowed, because a destructor must not throw.
    try {
        AdminExec(m_server, QStringLiteral("drop database if exists %1 with (force)").arg(m_name));
    } catch (...) {
    }
}

QString TestDb::connectionString() const { return app::BuildConnectionString(m_name, m_server); }

void TestDb::exec(const QString& sql) const {
    db::Connection c;
    c.open(connectionString());
    c.executeDirect(sql);
}

QString TestDb::scalar(const QString& sql) const {
    db::Connection c;
    c.open(connectionString());
    db::Dataset q(c);
    q.setSql(sql);
    q.open();
    if (q.isEmpty()) return {};
    return q.fieldAt(1, 0).raw().toString();
}

// The first call clones the template and keeps the contents; each later call resets, which throws
// if the contents cannot be brought back.
TestDb& TestDb::Reused() {
    static std::unique_ptr<TestDb> shared;
    if (!shared) {
        shared = std::make_unique<TestDb>();
        shared->keep();
        qAddPostRoutine([] { shared.reset(); });  // dropped with the application object
    } else {
        shared->reset();
    }
    return *shared;
}

void TestDb::keep() {
    // The keeper connection stays open for reset() and contents(); the snapshot text is taken
    // after KeepSql, so it describes exactly what the copies hold.
    m_keeper = std::make_unique<db::Connection>();
    m_keeper->open(connectionString());
    m_keeper->executeDirect(KeepSql());
    m_kept = contents();
}

void TestDb::reset() {
    // reset() needs the copies and the test_kept.reset() function that keep() created.
    if (!m_keeper) throw std::logic_error("TestDb::reset without keep");
    m_keeper->executeDirect(QStringLiteral("select test_kept.reset()"));
    const QString now = contents();
    if (now == m_kept) return;
    // the first line that differs says what the reset failed to bring back
    const QStringList kept = m_kept.split(QLatin1Char('\n')), found = now.split(QLatin1Char('\n'));
    qsizetype i = 0;
    while (i < kept.size() && i < found.size() && kept[i] == found[i]) ++i;
    throw std::runtime_error(QStringLiteral("the reset database differs from the kept one: kept \"%1\", found \"%2\"")
                                 .arg(kept.value(i), found.value(i)).toStdString());
}

QString TestDb::contents() const {
    // Without a keeper, a fresh connection installs the describe functions first, since contents()
    // calls test_kept.contents() on the server.
    std::unique_ptr<db::Connection> own;
    db::Connection* c = m_keeper.get();
    if (!c) {
        own = std::make_unique<db::Connection>();
        own->open(connectionString());
        own->executeDirect(DescribeSql());
        c = own.get();
    }
    db::Dataset q(*c);
    q.setSql(QStringLiteral("select test_kept.contents()"));
    q.open();
    return q.fieldAt(1, 0).raw().toString();
}

}  // namespace testsupport
