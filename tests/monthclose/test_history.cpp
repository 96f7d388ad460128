// The change history: one row per change of an entry, hour record, norm, operation, product or worker,
// through the program or plain SQL, with the login role and the old and new values; the reading by
// period, worker and table, the history of one entry, and the window.
#include "../support/Fixture.h"
#include "../support/Modals.h"
#include "../support/TestDb.h"
#include "windows/ui/Messages.h"
#include "windows/app/Unit6.h"
#include "core/setup/Version.h"
#include "core/journal/ShiftEntry.h"
#include "core/monthclose/History.h"
#include "core/monthclose/MonthLock.h"
#include "windows/monthclose/Unit43.h"
#include "windows/ui/Modal.h"

#include <QComboBox>
#include <QDateEdit>
#include <QJsonDocument>
#include <QLabel>
#include <QTableWidget>
#include <QtTest>
#include <memory>

using namespace monthclose;
using testsupport::Fixture;
using testsupport::TestDb;

namespace {
// Fixed shift date for every entry the tests save; the delete summary shows it back as
// "07.04.2026".
const QDate kDay(2026, 4, 7);
// An empty or unparsable text gives an empty object, so the "" cells of summaries_data stand for
// an insert without old values or a delete without new ones.
QJsonObject Json(const char* text) { return QJsonDocument::fromJson(text).object(); }
}  // namespace

// Every test function shares one database and one program connection, and init empties the entries
// and the log before each one, so each function counts only the history rows it makes.
class TestHistory : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    // Ids of the workers, group, operation, kind and product made once in initTestCase, which the
    // SQL placeholders and expected names refer to.
    Fixture m_fx;
    // The program's connection; its application name is set to the foremen session name, so rows
    // written through it carry the role "tabel (foremen)".
    std::unique_ptr<TDataModule6> m_dm;

    // Runs on the test database's own connection, not on the program's.
    QString Q(const QString& sql) const { return m_db->scalar(sql); }
    journal::EntryDraft Entry(const QString& kolVo) const { return m_fx.draft(m_fx.ivanov, kDay, kolVo); }
    // The log is stamped with the time of the change, not the entry's date, so a filter for
    // today's date finds what the test just did.
    HistoryFilter Today() const {
        HistoryFilter f;
        f.from = f.to = QDate::currentDate();
        return f;
    }

private slots:
    // The fixture needs the database, and the data module connects with the database's arguments,
    // so this order is required.
    void initTestCase() {
        m_db = std::make_unique<TestDb>();
        m_fx = Fixture::Create(*m_db);
        m_dm = std::make_unique<TDataModule6>();
        QVERIFY(app::ConnectDataModule(*m_dm, m_db->args()));
        m_dm->ADO_DB.setApplicationName(app::SessionName(app::Role::Foremen));
    }
    // The program connection is dropped before the database it points to.
    void cleanupTestCase() {
        m_dm.reset();
        m_db.reset();
    }
    // Entries are deleted before the log in one statement, so the delete rows that this cleanup
    // itself logs are wiped too.
    void init() { m_db->exec(QStringLiteral("delete from accounts_dep.smena; delete from accounts_dep.change_log;")); }

    // The program's saves: one row each, with the role of the login and what changed.
    void entryThroughTheProgram() {
        // The first save inserts and returns the new row's id; the second, given that id, updates
        // the same row.
        const qint64 id = journal::SaveEntry(m_dm->ADO_DB, Entry(QStringLiteral("100")));
        QVERIFY(journal::SaveEntry(m_dm->ADO_DB, Entry(QStringLiteral("120")), id) > 0);
        // The name and the delete go in one exec, so the delete row is logged under "psql audit"
        // rather than the program's role.
        m_db->exec(QStringLiteral("set application_name = 'psql audit'; delete from accounts_dep.smena where id = %1").arg(id));

        // EntryHistory lists oldest first, so the rows read insert, update, delete.
        const QList<HistoryRow> rows = EntryHistory(m_dm->ADO_DB, id);
        QCOMPARE(rows.size(), 3);
        // Exactly three log rows prove the saves logged no rows for the time-sheet tables they
        // touch.
        QCOMPARE(Q("select count(*) from accounts_dep.change_log"), QStringLiteral("3"));  // nothing for the sheet rows
        QCOMPARE(QString(rows[0].op) + rows[1].op + rows[2].op, QStringLiteral("IUD"));
        QCOMPARE(rows[0].appRole, QStringLiteral("tabel (foremen)"));
        QCOMPARE(rows[1].appRole, QStringLiteral("tabel (foremen)"));
        QCOMPARE(rows[2].appRole, QStringLiteral("psql audit"));
        // The database login, which is kept apart from the application role.
        QCOMPARE(rows[0].dbUser, QStringLiteral("sys"));
        for (const HistoryRow& r : rows) {
            QCOMPARE(r.tableTitle(), QStringLiteral("Записи смен"));
            // value_or(0) makes a missing worker fail the comparison instead of throwing.
            QCOMPARE(r.workerId.value_or(0), qint64(m_fx.ivanov));
            QCOMPARE(r.workerName, QStringLiteral("Иванов И.И."));
        }
        // An insert keeps only new values and a delete only old ones.
        QCOMPARE(rows[0].newValues.value("kol_vo").toDouble(), 100.0);
        QVERIFY(rows[0].oldValues.isEmpty());
        // a change keeps only what changed: the quantity, and the input time the save renews
        QCOMPARE(rows[1].oldValues.value("kol_vo").toDouble(), 100.0);
        QCOMPARE(rows[1].newValues.value("kol_vo").toDouble(), 120.0);
        // w_id did not change between the two saves, so it is left out of both sides.
        QVERIFY(!rows[1].newValues.contains("w_id"));
        // kol_vo is shown under the label "Количество", as old → new.
        QVERIFY2(rows[1].summary().startsWith(QStringLiteral("Количество: 100 → 120")), qPrintable(rows[1].summary()));
        QCOMPARE(rows[1].operationTitle(), QStringLiteral("Изменено"));
        QCOMPARE(rows[2].oldValues.value("kol_vo").toDouble(), 120.0);
        QVERIFY(rows[2].newValues.isEmpty());
        QVERIFY(rows[2].summary().contains(QStringLiteral("Дата: 07.04.2026")));
        // numbers that refer to rows show their names: the worker, the product, the operation's kind
        for (const QString& named : {QStringLiteral("Рабочий: Иванов И.И. (%1)").arg(m_fx.ivanov), QStringLiteral("Изделие: РК-500 ("),
                                     QStringLiteral("Операция: Сварка (")})
            QVERIFY2(rows[2].summary().contains(named), qPrintable(rows[2].summary()));
    }

    // Plain SQL on another connection: one row per changed row of each table; an update that
    // changes nothing records nothing.
    void plainSql_data() {
        // Each row inserts one row with the given SQL, then updates it, then runs an update that
        // writes the same values, which must leave no trace.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QString>("update");
        QTest::addColumn<QString>("noop");
        // The column the test expects on both sides of the update row.
        QTest::addColumn<QString>("column");  // a column the update changes
        // Whether the update row gets a worker: true for entries, hours and both person tables.
        QTest::addColumn<bool>("hasWorker");
        QTest::newRow("entries") << kEntriesTable
                                 << "insert into accounts_dep.smena(data, smena, w_id, i_id, o_id, kol_vo) values ('2026-04-07', 1, :w, 1, 1, 5)"
                                 << "update accounts_dep.smena set kol_vo = 6" << "update accounts_dep.smena set kol_vo = kol_vo"
                                 << "kol_vo" << true;
        // :g and :w become the fixture's group and Petrov, through fill in plainSql.
        QTest::newRow("hours") << kHoursTable
                               << "insert into accounts_dep.fatigue(id_nom, id_o, id_p, d_date, cnt) values (:g, 7777, :w, '2026-04-07', 3)"
                               << "update accounts_dep.fatigue set cnt = 4 where cnt = 3" << "update accounts_dep.fatigue set cnt = cnt"
                               << "cnt" << true;
        QTest::newRow("norms") << kNormsTable << "insert into accounts_dep.norm(o_id, norma, price) values (:o, 300, 2)"
                               << "update accounts_dep.norm set price = 2.5 where norma = 300"
                               << "update accounts_dep.norm set price = price where norma = 300" << "price" << false;
        // The noop sets naimen to the value it already holds.
        QTest::newRow("operations") << kOpersTable << "insert into accounts_dep.oper(vid, naimen, i_id) values (:k, 1, :p)"
                                    << "update accounts_dep.oper set cena_new = 3 where naimen = 1"
                                    << "update accounts_dep.oper set naimen = 1 where naimen = 1" << "cena_new" << false;
        QTest::newRow("products") << kProductsTable << "insert into cmn_gds_and_srv.gds_and_srv(s_caption) values ('КБ-9')"
                                  << "update cmn_gds_and_srv.gds_and_srv set massa = 3 where s_caption = 'КБ-9'"
                                  << "update cmn_gds_and_srv.gds_and_srv set s_caption = 'КБ-9' where s_caption = 'КБ-9'" << "massa" << false;
        // Here the worker is the person row itself.
        QTest::newRow("workers") << kWorkersTable << "insert into accounts_dep.person(fio) values ('Орлов О.О.')"
                                 << "update accounts_dep.person set s_staffpos_hl = 'Маляр' where fio = 'Орлов О.О.'"
                                 << "update accounts_dep.person set fio = fio" << "s_staffpos_hl" << true;
        QTest::newRow("operation kinds") << kKindsTable << "insert into accounts_dep.vid_oper(vid) values ('Гибка')"
                                         << "update accounts_dep.vid_oper set vid = 'Гибка листа' where vid = 'Гибка'"
                                         << "update accounts_dep.vid_oper set vid = vid where vid = 'Гибка листа'" << "vid" << false;
        QTest::newRow("nomenclature groups") << kGroupsTable << "insert into cmn_classifier.item(s_caption, b_excluded) values ('Кронштейны', 0)"
                                             << "update cmn_classifier.item set b_excluded = 1 where s_caption = 'Кронштейны'"
                                             << "update cmn_classifier.item set s_caption = s_caption where s_caption = 'Кронштейны'"
                                             << "b_excluded" << false;
        // A fixed id, which both updates then select by.
        QTest::newRow("the ERP's people") << kErpPeopleTable
                                          << "insert into cmn_contractor.person(id, s_code, s_caption) values (990001, '990001', 'Павлов П.П.')"
                                          << "update cmn_contractor.person set s_caption = 'Павлов П.П.-2' where id = 990001"
                                          << "update cmn_contractor.person set s_code = s_code where id = 990001" << "s_caption" << true;
    }
    void plainSql() {
        QFETCH(QString, table);
        QFETCH(QString, insert);
        QFETCH(QString, update);
        QFETCH(QString, noop);
        QFETCH(QString, column);
        QFETCH(bool, hasWorker);
        // Plain text replacement of each placeholder with a fixture id; no two placeholders
        // overlap.
        const auto fill = [&](QString sql) {
            return sql.replace(":w", QString::number(m_fx.petrov)).replace(":g", QString::number(m_fx.group))
                .replace(":o", QString::number(m_fx.oper)).replace(":k", QString::number(m_fx.kind))
                .replace(":p", QString::number(m_fx.product));
        };
        // The name is set in the same exec as the insert, so only the insert carries "manual fix".
        m_db->exec(QStringLiteral("set application_name = 'manual fix';") + fill(insert));
        m_db->exec(update);
        // The log has no row for this statement: nothing changed.
        m_db->exec(noop);
        HistoryFilter f = Today();
        f.table = table;
        // ReadHistory lists newest first, so rows[1] is the insert and rows[0] the update.
        QList<HistoryRow> rows = ReadHistory(m_dm->ADO_DB, f);  // newest first
        QCOMPARE(rows.size(), 2);
        QCOMPARE(QString(rows[1].op) + rows[0].op, QStringLiteral("IU"));
        QCOMPARE(rows[1].appRole, QStringLiteral("manual fix"));
        // The update ran in a separate exec, whose session the test expects to carry no
        // application name.
        QCOMPARE(rows[0].appRole, QString());  // a session that names nothing
        QCOMPARE(rows[0].rowId, rows[1].rowId);
        QVERIFY(rows[0].oldValues.contains(column) && rows[0].newValues.contains(column));
        // A change holds the same keys on both sides: only the changed columns.
        QCOMPARE(rows[0].oldValues.keys(), rows[0].newValues.keys());
        QCOMPARE(rows[0].workerId.has_value(), hasWorker);
        QVERIFY(!rows[0].summary().isEmpty());
        // A total of two proves the noop recorded nothing.
        QCOMPARE(Q("select count(*) from accounts_dep.change_log"), QStringLiteral("2"));
    }

    // Closing and opening a month, and a table emptied at once, are in the history too.
    void monthsAndTruncate() {
        // The month comes first, then the year.
        const timesheets::SheetMonth march{3, 2026};
        monthclose::CloseMonth(m_dm->ADO_DB, march);
        monthclose::ReopenMonth(m_dm->ADO_DB, march);
        m_db->exec(QStringLiteral("truncate accounts_dep.smena"));
        // Newest first: rows[2] is the close, rows[1] the reopen, rows[0] the truncate.
        const QList<HistoryRow> rows = ReadHistory(m_dm->ADO_DB, Today());  // newest first
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[2].operationTitle(), QStringLiteral("Месяц закрыт"));
        QCOMPARE(rows[1].operationTitle(), QStringLiteral("Месяц открыт"));
        QCOMPARE(rows[2].tableTitle(), QStringLiteral("Закрытие месяцев"));
        // "Кем закрыт" joins the login and the application role of the connection that closed the
        // month.
        QVERIFY2(rows[2].summary().startsWith(QStringLiteral("Год: 2026; Месяц: 3; Кем закрыт: sys / tabel (foremen)")),
                 qPrintable(rows[2].summary()));
        QCOMPARE(rows[0].tableTitle(), QStringLiteral("Записи смен"));
        // A truncate leaves one row for the whole table, not one per entry.
        QCOMPARE(rows[0].operationTitle(), QStringLiteral("Очищено (вся таблица)"));
    }

    // An entry moved to another worker is found under both workers; numbers are shown as stored, to
    // the last digit.
    void movedEntryAndExactNumbers() {
        const qint64 id = journal::SaveEntry(m_dm->ADO_DB, Entry(QStringLiteral("100")));
        // Saving Petrov's draft under the same id moves the entry to another worker with kol_vo
        // still 100.
        QVERIFY(journal::SaveEntry(m_dm->ADO_DB, m_fx.draft(m_fx.petrov, kDay, QStringLiteral("100")), id) > 0);
        // Plain SQL sets a value with more digits than a double holds, to check the summary shows
        // it as stored.
        m_db->exec(QStringLiteral("update accounts_dep.smena set kol_vo = 12345678901234.123456789 where id = %1").arg(id));
        HistoryFilter f = Today();
        for (const qint64 worker : {qint64(m_fx.ivanov), qint64(m_fx.petrov)}) {
            f.worker = worker;
            QList<HistoryRow> rows = ReadHistory(m_dm->ADO_DB, f);
            // Ivanov is found by the insert and the move (as old worker), Petrov by the move and
            // the later change.
            QVERIFY2(rows.size() >= 2, qPrintable(QString::number(worker)));  // the insert or the last change, and the move
        }
        f.worker = m_fx.ivanov;
        // The later change has Petrov on both sides, so Ivanov gets exactly two rows.
        const QList<HistoryRow> ivanov = ReadHistory(m_dm->ADO_DB, f);
        QCOMPARE(ivanov.size(), 2);
        // Newest first, so ivanov[0] is the move: old worker Ivanov, new worker Petrov.
        QCOMPARE(ivanov[0].oldWorkerId.value_or(0), qint64(m_fx.ivanov));
        QCOMPARE(ivanov[0].workerId.value_or(0), qint64(m_fx.petrov));
        const QList<HistoryRow> all = EntryHistory(m_dm->ADO_DB, id);
        // The last row of the oldest-first list is the SQL update, whose old side is the 100 kept
        // through the move.
        QVERIFY2(all.last().summary().startsWith(QStringLiteral("Количество: 100 → 12345678901234.123456789")), qPrintable(all.last().summary()));
    }

    void filters() {
        // Three log rows: Ivanov's entry and the update of Ivanov's person row today, and Petrov's
        // entry moved back one day.
        m_db->exec(QStringLiteral("insert into accounts_dep.smena(data, smena, w_id, i_id, o_id) values ('2026-04-07', 1, %1, 1, 1), "
                                  "('2026-04-07', 1, %2, 1, 1);"
                                  "update accounts_dep.person set s_staffpos_hl = 'Мастер' where id = %1;"
                                  "update accounts_dep.change_log set changed_at = changed_at - interval '1 day' where worker_id = %2")
                       .arg(m_fx.ivanov).arg(m_fx.petrov));
        const auto count = [&](HistoryFilter f) { return ReadHistory(m_dm->ADO_DB, f).size(); };
        HistoryFilter f = Today();
        // Today, any worker: Ivanov's entry and his person update.
        QCOMPARE(count(f), 2);
        f.worker = m_fx.ivanov;
        QCOMPARE(count(f), 2);
        f.table = kWorkersTable;
        // Adding the workers table leaves only the person update.
        QCOMPARE(count(f), 1);
        f.worker = m_fx.petrov;
        // Petrov's person row was not changed.
        QCOMPARE(count(f), 0);
        f.table.clear();
        // Petrov's only row is yesterday's.
        QCOMPARE(count(f), 0);
        f.from = f.from.addDays(-1);  // yesterday's change counts once the period reaches it
        QCOMPARE(count(f), 1);
        f.to = f.to.addDays(-1);
        // A period of yesterday alone still holds Petrov's entry.
        QCOMPARE(count(f), 1);
        f.worker.reset();
        // Dropping the worker adds nothing: Ivanov's rows are today's.
        QCOMPARE(count(f), 1);
    }

    // ChangeSummary is checked alone, without the database; worker numbers stay numbers, as no
    // names are looked up.
    void summaries_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("oldValues");
        QTest::addColumn<QString>("newValues");
        QTest::addColumn<QString>("summary");
        // Output follows the labels' order (Дата, Рабочий, Часы), not the order of the JSON; id
        // and the null i_mnth are left out.
        QTest::newRow("insert: new values in column order, nulls left out")
            << kHoursTable << "I" << "" << R"({"id": 5, "cnt": 8, "d_date": "2026-03-05", "i_mnth": null, "id_p": 7})"
            << "Дата: 05.03.2026; Рабочий: 7; Часы: 8";
        // A null reads "пусто", and timestamps print as dd.MM.yyyy HH:mm:ss with the milliseconds
        // dropped.
        QTest::newRow("change: old and new, a null shown as empty")
            << kEntriesTable << "U" << R"({"kol_vo": 100, "prize": null, "vvod": "2026-04-07T10:15:00.123"})"
            << R"({"kol_vo": 12.5, "prize": 0, "vvod": "2026-04-08T09:00:00"})"
            << "Количество: 100 → 12.5; Премия: пусто → 0; Введено: 07.04.2026 10:15:00 → 08.04.2026 09:00:00";
        // id is left out and an empty text is shown as «» so it stays visible.
        QTest::newRow("delete: the old values, an empty text shown") << kWorkersTable << "D" << R"({"id": 3, "fio": "Орлов О.О.", "s_staffpos_hl": ""})"
                                                                     << "" << "ФИО: Орлов О.О.; Должность: «»";
        // A column without a label keeps its raw name; here it comes after the labelled one.
        QTest::newRow("a column the labels do not know") << kNormsTable << "U" << R"({"price": 1, "extra": "a"})"
                                                         << R"({"price": 2, "extra": "b"})" << "Цена: 1 → 2; extra: a → b";
    }
    void summaries() {
        QFETCH(QString, table);
        QFETCH(QString, op);
        QFETCH(QString, oldValues);
        QFETCH(QString, newValues);
        QFETCH(QString, summary);
        // Only the first character of op is passed, as the operation code.
        QCOMPARE(ChangeSummary(table, op.at(0), Json(oldValues.toUtf8()), Json(newValues.toUtf8())), summary);
    }

    void window() {
        // Two saves through the program and one change of Petrov's person row through plain SQL,
        // so the window has rows from both sources.
        const qint64 id = journal::SaveEntry(m_dm->ADO_DB, Entry(QStringLiteral("100")));
        journal::SaveEntry(m_dm->ADO_DB, Entry(QStringLiteral("120")), id);
        m_db->exec(QStringLiteral("update accounts_dep.person set s_staffpos_hl = 'Мастер' where id = %1").arg(m_fx.petrov));
        TForm43 form;
        QStringList seen;
        testsupport::Modals modals;
        // The grid is read when the dialog shows: column 4 is the operation, 5 the worker, 2 the
        // role.
        modals.onShow = [&](QDialog*) {
            for (int r = 0; r < form.Grid->rowCount(); ++r)
                seen.append(form.Grid->item(r, 4)->text() + '|' + form.Grid->item(r, 5)->text() + '|' + form.Grid->item(r, 2)->text());
        };
        form.OpenForEntry(id);
        // The raw role "tabel (foremen)" is shown under its title "Табель (мастера)".
        QCOMPARE(seen, (QStringList{"Добавлено|Иванов И.И.|Табель (мастера)", "Изменено|Иванов И.И.|Табель (мастера)"}));
        QCOMPARE(form.windowTitle(), QStringLiteral("История изменений (43)"));

        seen.clear();
        form.OpenFor(QDate::currentDate());
        // Opening for a date starts the period at the first of its month.
        QCOMPARE(form.DTPcker1->date(), QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1));
        QCOMPARE(seen.size(), 3);
        // The plain SQL change has no application name, so its role cell is empty.
        QCOMPARE(seen.front(), QStringLiteral("Изменено|Петров П.П.|"));  // the newest first
        // one worker and one table
        form.CBoxWorker->setCurrentIndex(form.CBoxWorker->findText(QStringLiteral("Петров П.П.")));
        // Button1Click rereads the history with the filters set in the combo boxes.
        form.Button1Click();
        QCOMPARE(form.Grid->rowCount(), 1);
        QCOMPARE(form.Grid->item(0, 3)->text(), QStringLiteral("Рабочие"));
        // Column 6 holds the change summary.
        QCOMPARE(form.Grid->item(0, 6)->text(), QStringLiteral("Должность: Слесарь → Мастер"));
        // Index 0 here lets both entry rows through once the table is chosen.
        form.CBoxWorker->setCurrentIndex(0);
        form.CBoxTable->setCurrentIndex(form.CBoxTable->findText(QStringLiteral("Записи смен")));
        form.Button1Click();
        QCOMPARE(form.Grid->rowCount(), 2);
        // An end before the start leaves no row.
        form.DTPcker2->setDate(form.DTPcker1->date().addDays(-1));
        form.Button1Click();
        QCOMPARE(form.Grid->rowCount(), 0);
    }
};

QTEST_MAIN(TestHistory)
#include "test_history.moc"
