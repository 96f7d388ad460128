// The upgrade of an existing enterprise database, run as the built program: a copy of the demo
// database stripped of what the program adds gets it all back without a row changing, a second run
// adds nothing, and rows that break a new key stop it before anything changes. The script splitter
// it runs on.
#include "../support/Program.h"
#include "../support/TestDb.h"
#include "core/setup/Upgrade.h"
#include "db/Connection.h"
#include "db/SqlScript.h"
#include "db/Transaction.h"

#include <QtTest>

using testsupport::RunProgram;
using testsupport::TestDb;

namespace {
// What the program needs of a database, as text: indexes, keys, the staging columns, the reserved
// rows, the closed months (with the copies of their reference rows) and the history with their triggers
// and functions, the database's settings.
QString Catalog(const TestDb& db) {
    const QString schemas = QStringLiteral("('accounts_dep','cmn_classifier','cmn_gds_and_srv','cmn_contractor')");
    return QStringList{
        db.scalar(QStringLiteral("select string_agg(indexname || ': ' || indexdef, E'\\n' order by schemaname, indexname) from pg_indexes "
                                 "where schemaname in %1").arg(schemas)),
        db.scalar(QStringLiteral("select string_agg(conname, ',' order by conname) from pg_constraint c "
                                 "join pg_namespace n on n.oid = c.connamespace where n.nspname in %1").arg(schemas)),
        db.scalar(QStringLiteral("select string_agg(table_name || '.' || column_name, ',' order by table_name) from information_schema.columns "
                                 "where table_schema = 'accounts_dep' and column_name = 's_owner'")),
        db.scalar(QStringLiteral("select concat_ws(',', (select count(*) from accounts_dep.vid_oper where id between 7777 and 7784), "
                                 "(select count(*) from accounts_dep.oper where id between 7777 and 7784), "
                                 "(select count(*) from accounts_dep.norm where id between 7777 and 7784), "
                                 "(select count(*) from cmn_gds_and_srv.gds_and_srv where id between 7777 and 7784), "
                                 "(select count(*) from cmn_classifier.item where id in (1, 2)), (select count(*) from accounts_dep.ver))")),
        db.scalar(QStringLiteral("select concat_ws(',', to_regclass('accounts_dep.month_lock'), to_regclass('accounts_dep.change_log'))")),
        db.scalar(QStringLiteral("select string_agg(tgrelid::regclass || '.' || tgname, ',' order by 1) from pg_trigger where not tgisinternal")),
        db.scalar(QStringLiteral("select string_agg(f, ',' order by f) from (select p.proname || '(' || "
                                 "pg_get_function_identity_arguments(p.oid) || ')' as f from pg_proc p "
                                 "join pg_namespace n on n.oid = p.pronamespace where n.nspname = 'accounts_dep') x")),
        db.scalar(QStringLiteral("select array_to_string(array(select lower(replace(c, ' ', '')) from pg_db_role_setting s "
                                 "join pg_database d on d.oid = s.setdatabase, unnest(s.setconfig) c "
                                 "where d.datname = current_database() order by 1), ',')")),
    }.join(QStringLiteral("\n--\n"));
}

// The lines of two catalogs that differ, for the failure message.
QString Differences(const QString& got, const QString& wanted) {
    const QStringList a = got.split(QLatin1Char('\n')), b = wanted.split(QLatin1Char('\n'));
    QStringList out;
    for (const QString& l : a)
        if (!b.contains(l)) out << QStringLiteral("+ ") + l;
    for (const QString& l : b)
        if (!a.contains(l)) out << QStringLiteral("- ") + l;
    if (out.isEmpty()) out << QStringLiteral("the same lines in another order or number");
    return out.join(QLatin1Char('\n'));
}
#define COMPARE_CATALOG(got, wanted) QVERIFY2((got) == (wanted), qPrintable(Differences((got), (wanted))))

// The rows of the tables the program keeps, as one digest: an upgrade must not change any.
QString Rows(const TestDb& db) {
    QStringList digests;
    for (const char* table : {"accounts_dep.smena", "accounts_dep.h_tabel", "accounts_dep.fatigue", "accounts_dep.person",
                              "cmn_contractor.person"})
        digests << db.scalar(QStringLiteral("select md5(coalesce(string_agg(t::text, '|' order by t::text), '')) from %1 t")
                                 .arg(QString::fromLatin1(table)));
    return digests.join(QLatin1Char(','));
}

// Takes away the copies of closed months' reference rows, as a database upgraded before them lacks them.
void StripFreeze(const TestDb& db) {
    db.exec(QStringLiteral(
        "drop table accounts_dep.frozen_row, accounts_dep.frozen_month;"
        "drop function accounts_dep.month_freeze(integer, integer), accounts_dep.month_thaw(integer, integer),"
        "  accounts_dep.frozen_relations(), accounts_dep.frozen_v_nom_s(integer), accounts_dep.frozen_person(integer),"
        "  accounts_dep.frozen_erp_person(integer), accounts_dep.frozen_item(integer), accounts_dep.frozen_gds_and_srv(integer),"
        "  accounts_dep.frozen_izdel(integer), accounts_dep.frozen_oper(integer), accounts_dep.frozen_vid_oper(integer),"
        "  accounts_dep.frozen_norm(integer);"));
}

// Takes away what the program adds to an enterprise database.
void Strip(const TestDb& db) {
    StripFreeze(db);
    db.exec(QStringLiteral(
        "drop function accounts_dep.month_lock_check(), accounts_dep.month_lock_truncate(), accounts_dep.change_log_row() cascade;"
        "drop function accounts_dep.month_lock_refuse(integer[]);"
        "drop table accounts_dep.month_lock, accounts_dep.change_log;"
        "drop index accounts_dep.h_tabel_key, accounts_dep.smena_data_smena, accounts_dep.smena_w_id_num_data,"
        "  accounts_dep.smena_w_id_data, accounts_dep.smena_i_id, accounts_dep.fatigue_id_p_d_date, accounts_dep.fatigue_month,"
        "  accounts_dep.vid_oper_vid_upper, accounts_dep.ver_one_row, cmn_contractor.person_s_code_id;"
        "alter table accounts_dep.oper drop constraint oper_triple;"
        "alter table accounts_dep.person_temp drop column s_owner;"
        "alter table accounts_dep.painting_temp drop column s_owner;"
        "delete from accounts_dep.norm where id between 7777 and 7784;"
        "delete from accounts_dep.oper where id in (7782, 7783, 7784);"
        "delete from accounts_dep.vid_oper where id in (7782, 7783, 7784);"
        "delete from cmn_gds_and_srv.gds_and_srv where id = 7784;"));
    db.exec(QStringLiteral("alter database %1 reset all").arg(db.name()));
}
}  // namespace

class TestUpgrade : public QObject {
    Q_OBJECT
private slots:
    // Everything comes back, nothing of the rows changes, and a second run adds nothing.
    void strippedDatabase() {
        const TestDb fresh(TestDb::Kind::Demo);
        const QString wanted = Catalog(fresh);
        TestDb db(TestDb::Kind::Demo);
        const QString rows = Rows(db);
        Strip(db);
        QVERIFY(Catalog(db) != wanted);

        const auto first = RunProgram({QStringLiteral("--upgrade-db"), db.name(), db.server()});
        QVERIFY2(first.code == 0, qPrintable(first.err));
        for (const char* line : {"Добавлено: настройка базы: jit = off", "Добавлено: настройка базы: datestyle = ISO, DMY",
                                 "Добавлено: столбец accounts_dep.person_temp.s_owner", "Добавлено: индекс accounts_dep.h_tabel_key",
                                 "Добавлено: ключ accounts_dep.oper (vid, naimen, i_id)", "Добавлено: нормы часовых ставок: 4",
                                 "Добавлено: служебные операции: 3", "Добавлено: закрытие месяцев и история изменений"})
            QVERIFY2(first.out.contains(QString::fromUtf8(line)), qPrintable(first.out));
        COMPARE_CATALOG(Catalog(db), wanted);
        QCOMPARE(Rows(db), rows);

        const auto second = RunProgram({QStringLiteral("--upgrade-db"), db.name(), db.server()});
        QCOMPARE(second.code, 0);
        QCOMPARE(second.out, QStringLiteral("Ничего не добавлено: база уже готова к работе программы.\n"));
        COMPARE_CATALOG(Catalog(db), wanted);
        QCOMPARE(Rows(db), rows);
    }

    // A database whose month closing came before the copies: the copies come, a month closed then gets its
    // copy of the rows of today (it reads as closed from now on), and the upgrade says so.
    void closedMonthGetsItsCopy() {
        const TestDb fresh(TestDb::Kind::Demo);
        const QString wanted = Catalog(fresh);
        TestDb db(TestDb::Kind::Demo);
        StripFreeze(db);
        db.exec(QStringLiteral("insert into accounts_dep.month_lock(i_year, i_mnth) values (2024, 3)"));
        const auto run = RunProgram({QStringLiteral("--upgrade-db"), db.name(), db.server()});
        QVERIFY2(run.code == 0, qPrintable(run.err));
        QVERIFY2(run.out.contains(QStringLiteral("Добавлено: копии справочников закрытых месяцев")), qPrintable(run.out));
        COMPARE_CATALOG(Catalog(db), wanted);
        QCOMPARE(db.scalar(QStringLiteral("select string_agg(ym::text, ',') from accounts_dep.frozen_month")), QStringLiteral("202403"));
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from accounts_dep.frozen_row f join accounts_dep.frozen_month m using (ym) "
                                          "where f.tbl = 'accounts_dep.person'")),
                 db.scalar(QStringLiteral("select count(*) from accounts_dep.person")));
    }

    // Rows that would break a new key: listed, and the database stays exactly as it was.
    void duplicatesStopIt_data() {
        QTest::addColumn<QString>("plant");
        QTest::addColumn<QString>("listed");
        QTest::newRow("two time-sheet rows of one worker, month and shift")
            << "drop index accounts_dep.h_tabel_key;"
               "insert into accounts_dep.h_tabel(w_id, month, year, smena, d1) "
               "select w_id, month, year, smena, 5 from accounts_dep.h_tabel where smena = 1 order by id limit 1"
            << "Строки табеля повторяются";
        QTest::newRow("two operation kinds of one name")
            << "drop index accounts_dep.vid_oper_vid_upper; insert into accounts_dep.vid_oper(vid) values ('СВАРКА'), ('сварка')"
            << "«СВАРКА»";
    }
    void duplicatesStopIt() {
        QFETCH(QString, plant);
        QFETCH(QString, listed);
        TestDb db(TestDb::Kind::Demo);
        db.exec(plant);
        db.exec(QStringLiteral("alter table accounts_dep.painting_temp drop column s_owner"));
        const QString before = Catalog(db), rows = Rows(db);
        const auto run = RunProgram({QStringLiteral("--upgrade-db"), db.name(), db.server()});
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(listed) && run.err.contains(QStringLiteral("база не изменена")), qPrintable(run.err));
        QCOMPARE(Catalog(db), before);
        QCOMPARE(Rows(db), rows);
    }

    // A database it must not upgrade: refused with a clear message and the right exit code, nothing changed.
    void refusals_data() {
        QTest::addColumn<QString>("plant");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("without the program's tables")
            << "drop schema accounts_dep cascade" << 1
            << "В базе нет таблиц программы: accounts_dep.smena, accounts_dep.h_tabel";
        QTest::newRow("a newer program has worked with it")
            << "update accounts_dep.ver set d = 29991231, t = 0" << 3
            << "С базой уже работала более новая программа (сборка 31.12.2999 00:00:00)";
    }
    void refusals() {
        QFETCH(QString, plant);
        QFETCH(int, code);
        QFETCH(QString, message);
        TestDb db(TestDb::Kind::Demo);
        db.exec(plant);
        // every object of the database and its definition's age
        const auto objects = [&] {
            return db.scalar(QStringLiteral("select count(*) || '/' || md5(string_agg(oid::text || ':' || xmin::text, ',' order by oid)) "
                                            "from pg_class"));
        };
        const QString before = objects();
        const auto run = RunProgram({QStringLiteral("--upgrade-db"), db.name(), db.server()});
        QCOMPARE(run.code, code);
        QVERIFY2(run.err.contains(message) && run.err.contains(QStringLiteral("база не изменена")), qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
        QCOMPARE(objects(), before);
    }

    // A function of the program's whose text differs from the program's is replaced, and that is told;
    // the next run has nothing to tell.
    void replacedIsTold() {
        TestDb db(TestDb::Kind::Demo);
        db.exec(QStringLiteral("create or replace function accounts_dep.month_lock_refuse(months integer[]) returns void "
                               "language plpgsql security definer set search_path = pg_catalog, pg_temp as $$ begin null; end $$"));
        const auto first = RunProgram({QStringLiteral("--upgrade-db"), db.name(), db.server()});
        QCOMPARE(first.code, 0);
        QCOMPARE(first.out, QStringLiteral("Заменено: функция accounts_dep.month_lock_refuse(integer[])\n"));
        QVERIFY(db.scalar(QStringLiteral("select pg_get_functiondef('accounts_dep.month_lock_refuse(integer[])'::regprocedure)"))
                    .contains(QStringLiteral("Месяц закрыт")));
        const auto second = RunProgram({QStringLiteral("--upgrade-db"), db.name(), db.server()});
        QCOMPARE(second.out, QStringLiteral("Ничего не добавлено: база уже готова к работе программы.\n"));
    }

    // Tables held by another session: the upgrade waits a while, then refuses without the windows'
    // row-lock message, and nothing is changed.
    void busyTablesRefuse() {
        TestDb db(TestDb::Kind::Demo);
        db::Connection holder, conn;
        holder.open(db.connectionString());
        conn.open(db.connectionString());
        db::Transaction hold(holder);
        holder.executeDirect(QStringLiteral("lock table accounts_dep.smena in access share mode"));
        try {
            app::UpgradeDatabase(conn, app::BuildStamp{99991231, 0}, 300);
            QFAIL("the upgrade did not wait for the tables");
        } catch (const db::Refused& r) {
            QVERIFY2(r.text().startsWith(QStringLiteral("Таблицы базы заняты другими подключениями")), qPrintable(r.text()));
        }
    }

    // Statements end at semicolons outside quotes, comments and dollar-quoted bodies.
    void splitter_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("statements");
        QTest::newRow("plain") << "select 1; select 2;" << QStringList{"select 1", "select 2"};
        QTest::newRow("quotes") << "select 'a;b', \"x;y\" from t; select E'\\';'" << QStringList{"select 'a;b', \"x;y\" from t", "select E'\\';'"};
        QTest::newRow("doubled quote") << "select 'it''s; fine'; select 2" << QStringList{"select 'it''s; fine'", "select 2"};
        QTest::newRow("dollar bodies") << "do $$ begin perform 1; end $$; create function f() returns int language sql as $f$ select 1; $f$;"
                                       << QStringList{"do $$ begin perform 1; end $$", "create function f() returns int language sql as $f$ select 1; $f$"};
        QTest::newRow("comments") << "-- a; b\nselect 1; /* c; /* d; */ e; */ select 2; -- only a comment;"
                                  << QStringList{"-- a; b\nselect 1", "/* c; /* d; */ e; */ select 2"};
        QTest::newRow("psql commands") << "\\set ON_ERROR_STOP on\nselect 1;\n" << QStringList{"select 1"};
        QTest::newRow("parameter, not a quote") << "select $1; select 2" << QStringList{"select $1", "select 2"};
    }
    void splitter() {
        QFETCH(QString, script);
        QFETCH(QStringList, statements);
        QCOMPARE(db::SplitSqlScript(script), statements);
    }
};

QTEST_MAIN(TestUpgrade)
#include "test_upgrade.moc"
