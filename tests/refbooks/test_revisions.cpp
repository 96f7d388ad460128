// Norm tiers by date and price revisions: pricing by the tiers in force on an entry's day (core, the
// import, the entry editor, the drill-down, the price list), the revision's refusals, its what-if
// against a plain SQL recomputation, the window, the command line and the upgrade of an older database.
#include "../support/Fixture.h"
#include "../support/JournalLogin.h"
#include "../support/MessageScript.h"
#include "../support/Program.h"
#include "../support/TestDb.h"
#include "../support/Windows.h"
#include "../support/Workbook.h"
#include "core/import/Import.h"
#include "core/monthclose/Explain.h"
#include "core/monthclose/PreCloseCheck.h"
#include "core/refbooks/Norms.h"
#include "core/refbooks/Revisions.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "windows/app/Unit23.h"
#include "windows/app/Unit6.h"
#include "windows/journal/Unit1.h"
#include "windows/journal/Unit11.h"
#include "windows/refbooks/Unit4.h"
#include "windows/refbooks/Unit47.h"
#include "windows/refbooks/Unit5.h"
#include "windows/ui/DbGrid.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <map>
#include <memory>

using testsupport::Fixture;
using testsupport::MessageScript;
using testsupport::RunProgram;
using testsupport::TestDb;
using testsupport::Windows;

namespace {
// The revision of the fixture's operation from Monday 16 March 2026: its tiers 100 → 1.255 and
// 200 → 1.5 from the beginning become 100 → 2 and 200 → 2.2.
const QDate kRevision(2026, 3, 16);
const QDate kBefore(2026, 3, 13), kAfter(2026, 3, 17);

db::Decimal D(const char* text) { return *db::Decimal::Parse(QString::fromLatin1(text)); }

refbooks::Revision Rev(qint64 oper, const QDate& from, std::vector<refbooks::RevisionTier> tiers) {
    refbooks::Revision r;
    r.from = from;
    r.tiers[oper] = std::move(tiers);
    return r;
}
}  // namespace

class TestRevisions : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    Fixture m_fx;
    db::Connection m_conn;

    QString Q(const QString& sql) const { return m_db->scalar(sql); }
    void SetFixtureRevision() {
        refbooks::SetRevision(m_conn, Rev(m_fx.oper, kRevision, {{100, D("2"), 0}, {200, D("2.2"), 5}}), QDate(2026, 3, 1));
    }
    // The journal after login with the word, on the date and shift view given.
    std::unique_ptr<TForm1> Journal(Windows& w, const QDate& date, int view, const std::function<void(TForm1*)>& inJournal) {
        return testsupport::OpenJournal(w, m_db->args(), QStringLiteral("5836"), date, view, inJournal);
    }

private slots:
    void init() {
        m_db = std::make_unique<TestDb>();
        m_fx = Fixture::Create(*m_db);
        m_conn.open(m_db->connectionString());
    }
    void cleanup() {
        m_conn.close();
        m_db.reset();
    }

    // Entries on either side of the revision's day get their own day's tiers, with their own factors:
    // the tier set in core, the import's prices, and the drill-down's named tier.
    void pricesOnEitherSide_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("smena");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("from");
        QTest::newRow("Friday before") << kBefore << 1 << "1.255" << "1.255" << "";
        QTest::newRow("Sunday before, shift 3") << QDate(2026, 3, 15) << 3 << "1.255" << "3.012" << "";
        QTest::newRow("the revision's Monday") << kRevision << 1 << "2" << "2" << "16.03.2026";
        QTest::newRow("Tuesday after, overtime") << kAfter << 4 << "2" << "3" << "16.03.2026";
        QTest::newRow("Saturday after, shift 3") << QDate(2026, 3, 21) << 3 << "2" << "4.8" << "16.03.2026";
    }
    void pricesOnEitherSide() {
        QFETCH(QDate, day);
        QFETCH(int, smena);
        QFETCH(QString, base);
        QFETCH(QString, price);
        QFETCH(QString, from);
        SetFixtureRevision();
        const refbooks::TierSetOn set = refbooks::TierOn(m_conn, m_fx.oper, day);
        QVERIFY(set.found);
        QCOMPARE(set.basePrice.toString(), base);
        QCOMPARE(set.from.toString(QStringLiteral("dd.MM.yyyy")), from);
        QCOMPARE(set.count, 2);
        refbooks::TierPrices all;
        all.read(m_conn);
        QCOMPARE(all.baseOn(m_fx.oper, day)->toString(), base);

        // the import prices the row by its own day
        const QByteArray csv = "Дата;Смена;Работник;Операция;Количество;Брак;Часы\n" +
                               QStringLiteral("%1;%2;%3;%4;10;0;8\n").arg(day.toString(QStringLiteral("dd.MM.yyyy"))).arg(smena).arg(m_fx.ivanov).arg(m_fx.oper).toUtf8();
        const auto r = entryimport::ImportEntries(m_conn, entryimport::ReadCsv(csv), QStringLiteral("f.csv"), false);
        QVERIFY(r.refusals.isEmpty());
        QCOMPARE(Q(QStringLiteral("select cena from accounts_dep.smena where data='%1'").arg(day.toString(Qt::ISODate))), price);

        // the drill-down names the tier of the entry's day, and finds the price from it
        const qint64 entry = Q(QStringLiteral("select id from accounts_dep.smena where data='%1'").arg(day.toString(Qt::ISODate))).toLongLong();
        const monthclose::EntryExplanation x = monthclose::ExplainEntry(m_conn, entry);
        QVERIFY(x.line.priceFromNorm);
        QCOMPARE(x.tiers.size(), size_t(2));
        QCOMPARE(x.line.tier->price.toString(), base);
        QCOMPARE(x.steps.first().contains(QStringLiteral("действуют с 16.03.2026")), !from.isEmpty());
    }

    // The month's check judges each entry's price against its own day's tiers: double pay on a working
    // day is found by the new tiers after the revision and by the old ones before it.
    void monthCheckUsesTheDaysTiers() {
        SetFixtureRevision();
        const int oldDouble = m_fx.addEntry(*m_db, m_fx.ivanov, kBefore, 1, 10, 0, 2.51, 8, QStringLiteral("ok"));
        const int newDouble = m_fx.addEntry(*m_db, m_fx.ivanov, kAfter, 1, 10, 0, 4, 8, QStringLiteral("ok"));
        m_fx.addEntry(*m_db, m_fx.petrov, kAfter, 1, 10, 0, 2, 8, QStringLiteral("ok"));
        m_fx.addEntry(*m_db, m_fx.petrov, kBefore, 1, 10, 0, 1.255, 8, QStringLiteral("ok"));
        QList<qint64> found;
        for (const monthclose::Finding& f : monthclose::CheckMonth(m_conn, {3, 2026}))
            if (f.kind == monthclose::FindingKind::DayOffPrice) found << f.entryId;
        std::sort(found.begin(), found.end());
        QCOMPARE(found, (QList<qint64>{oldDouble, newDouble}));
    }

    // What a revision refuses, each with nothing written.
    void refusals_data() {
        QTest::addColumn<int>("oper");  // 0: the fixture's
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("reason");
        QTest::newRow("closed month") << 0 << QDate(2026, 4, 10) << "3"
                                      << "Месяц закрыт: апрель 2026. Изменения за закрытый месяц не принимаются; откройте месяц, если нужно исправить.";
        QTest::newRow("a later month closed") << 0 << QDate(2026, 3, 20) << "3" << "Месяц закрыт: апрель 2026.";
        QTest::newRow("not after today") << 0 << QDate(2026, 3, 1) << "3" << "Пересмотр расценок назначается на будущую дату: позже 01.03.2026.";
        QTest::newRow("reserved") << 7777 << QDate(2026, 5, 20) << "3" << "Операция 7777 служебная";
        QTest::newRow("unknown") << 987654 << QDate(2026, 5, 20) << "3" << "Операции 987654 нет в справочнике.";
        QTest::newRow("negative") << 0 << QDate(2026, 5, 20) << "-1" << "норматив, цена и премия должны быть не меньше нуля";
    }
    void refusals() {
        QFETCH(int, oper);
        QFETCH(QDate, from);
        QFETCH(QString, price);
        QFETCH(QString, reason);
        m_db->exec(QStringLiteral("insert into accounts_dep.month_lock(i_year, i_mnth) values (2026, 4)"));
        const QString before = Q(QStringLiteral("select count(*) || '/' || count(d_from) from accounts_dep.norm"));
        try {
            refbooks::SetRevision(m_conn, Rev(oper ? oper : m_fx.oper, from, {{100, *db::Decimal::Parse(price), 0}}), QDate(2026, 3, 1));
            QFAIL("the revision was set");
        } catch (const db::Refused& r) {
            QVERIFY2(r.text().startsWith(reason) || r.text().contains(reason), qPrintable(r.text()));
        }
        QCOMPARE(Q(QStringLiteral("select count(*) || '/' || count(d_from) from accounts_dep.norm")), before);
    }

    // A revision set again for the same day replaces its tiers; its rows are in the change history.
    void sameDayReplaces() {
        SetFixtureRevision();
        const int n = refbooks::SetRevision(m_conn, Rev(m_fx.oper, kRevision, {{50, D("1.9"), 1}}), QDate(2026, 3, 1));
        QCOMPARE(n, 1);
        QCOMPARE(Q(QStringLiteral("select string_agg(norma || '/' || price || '/' || coalesce(d_from::text, '-'), ' ' order by d_from nulls first, norma) "
                                  "from accounts_dep.norm where o_id=%1").arg(m_fx.oper)),
                 QStringLiteral("100/1.255/- 200/1.5/- 50/1.9/2026-03-16"));
        QCOMPARE(Q(QStringLiteral("select count(*) from accounts_dep.change_log where table_name='accounts_dep.norm' and op='I' "
                                  "and new_values->>'d_from' = '2026-03-16'")),
                 QStringLiteral("3"));
        // the norm editor edits today's set and adds to it: the dated set stays as it is
        refbooks::NormTable t(m_conn);
        t.open(m_fx.oper, kBefore);
        QCOMPARE(t.count(), 2);
        QVERIFY(!t.setFrom().isValid());
        t.open(m_fx.oper, kAfter);
        QCOMPARE(t.count(), 1);
        QCOMPARE(t.setFrom(), kRevision);
        t.addRow(refbooks::PriceColumn, 2.5);
        QCOMPARE(t.count(), 2);
        QVERIFY(t.deleteRow(0));
        QVERIFY(!t.deleteRow(0));  // the set's last tier stays
        QCOMPARE(Q(QStringLiteral("select count(*) from accounts_dep.norm where o_id=%1 and d_from='2026-03-16'").arg(m_fx.oper)), QStringLiteral("1"));
        QCOMPARE(Q(QStringLiteral("select count(*) from accounts_dep.norm where o_id=%1 and d_from is null").arg(m_fx.oper)), QStringLiteral("2"));
    }

    // The what-if equals the same recomputation in plain SQL: per worker, per group and in total.
    void whatIfEqualsSql() {
        // a second operation on a product of another group, and one the revision leaves alone
        m_db->exec(QStringLiteral(
            "insert into cmn_classifier.item(s_caption, b_excluded) values ('Котлы', 0);"
            "insert into cmn_gds_and_srv.gds_and_srv(s_caption, massa, id_class_item) select 'КТ-1', 1, id from cmn_classifier.item where s_caption='Котлы';"
            "insert into cmn_gds_and_srv.gds_and_srv(s_caption, massa, id_class_item) values ('ЗЗ-9', 1, %1);"
            "insert into accounts_dep.oper(vid, naimen, i_id, cena_new) select %2, 0, id, 0 from accounts_dep.izdel where marka in ('КТ-1', 'ЗЗ-9');"
            "insert into accounts_dep.norm(o_id, norma, price, prize) select id, 10, 4, 0 from accounts_dep.oper where i_id in "
            "(select id from accounts_dep.izdel where marka in ('КТ-1', 'ЗЗ-9'));").arg(m_fx.group).arg(m_fx.kind));
        const qint64 kt = Q(QStringLiteral("select o.id from accounts_dep.oper o join accounts_dep.izdel z on z.id=o.i_id where z.marka='КТ-1'")).toLongLong();
        const qint64 other = Q(QStringLiteral("select o.id from accounts_dep.oper o join accounts_dep.izdel z on z.id=o.i_id where z.marka='ЗЗ-9'")).toLongLong();
        const qint64 ktProduct = Q(QStringLiteral("select id from accounts_dep.izdel where marka='КТ-1'")).toLongLong();
        // weekdays, a holiday (9 March 2026 by the calendar), a Saturday; shifts 1-4; defects; a worker
        // known by his ERP code; one entry in February and one of the untouched operation
        m_fx.addEntry(*m_db, m_fx.ivanov, QDate(2026, 3, 2), 1, 100, 3, 1.255, 8);
        m_fx.addEntry(*m_db, m_fx.ivanov, QDate(2026, 3, 3), 3, 40.5, 0, 1.506, 8);
        m_fx.addEntry(*m_db, m_fx.ivanov, QDate(2026, 3, 9), 4, 12, 1, 3.765, 4);
        m_fx.addEntry(*m_db, m_fx.petrov, QDate(2026, 3, 7), 2, 30, 0, 2.51, 8);
        m_fx.addEntry(*m_db, Fixture::kErpPersonCode, QDate(2026, 3, 14), 3, 7, 0, 3.012, 8);
        m_fx.addEntry(*m_db, m_fx.petrov, QDate(2026, 2, 27), 1, 50, 0, 1.255, 8);
        m_db->exec(QStringLiteral(
            "insert into accounts_dep.smena(data, smena, w_id, i_id, o_id, cena, kol_vo, brak, color, time, vvod, ok, prize) values "
            "('2026-03-05', 1, %1, %2, %3, 4, 20, 2, 0, 8, now(), 'no', 0), ('2026-03-22', 3, %4, %2, %3, 8, 5, 0, 0, 8, now(), 'ok', 0),"
            "('2026-03-05', 1, %1, %2, %5, 4, 99, 0, 0, 8, now(), 'no', 0)")
                       .arg(m_fx.petrov).arg(ktProduct).arg(kt).arg(m_fx.ivanov).arg(other));
        refbooks::Revision r;
        r.from = QDate(2026, 4, 1);
        r.tiers[m_fx.oper] = {{100, D("2.3456"), 0}, {300, D("2.5"), 5}};
        r.tiers[kt] = {{10, D("3.7"), 0}};
        const refbooks::WhatIf w = refbooks::ComputeWhatIf(m_conn, r, refbooks::WhatIfMonth(r.from));
        QCOMPARE(w.month.month, 3);

        const auto sql = [&](const QString& key) {
            return QStringLiteral(
                       "with r(o, base) as (values (%1::integer, 2.3456::numeric), (%2, 3.7::numeric)),"
                       " e as (select s.*, r.base, coalesce(k.kind in (1, 2), extract(isodow from s.data) >= 6) as off"
                       "  from accounts_dep.smena s join r on r.o = s.o_id left join accounts_dep.calendar k on k.d_date = s.data"
                       "  where s.data >= '2026-03-01' and s.data < '2026-04-01'),"
                       " p as (select e.*, round(e.base * case when e.off then 2 else 1 end"
                       "  * case e.smena when 3 then 1.2 when 4 then 1.5 else 1 end, 4) as np,"
                       "  (select g.id_class_item from cmn_gds_and_srv.gds_and_srv g where g.id = e.i_id) as grp from e)"
                       " select string_agg(k || '=' || n || '/' || round(b, 6) || '/' || round(a, 6), ' ' order by k) from"
                       " (select %3 as k, count(*) as n, sum((kol_vo - brak) * cena::numeric) as b, sum((kol_vo - brak) * np) as a"
                       "  from p group by %3) x")
                .arg(m_fx.oper).arg(kt).arg(key);
        };
        const auto ours = [](const std::vector<refbooks::WhatIfSum>& sums) {
            std::map<qint64, QString> byId;
            for (const refbooks::WhatIfSum& s : sums)
                byId[s.id] = QStringLiteral("%1/%2/%3").arg(s.entries).arg(s.before.toString(6, db::Rounding::HalfAwayFromZero),
                                                               s.after.toString(6, db::Rounding::HalfAwayFromZero));
            QStringList out;
            for (const auto& [id, text] : byId) out << QString::number(id) + QLatin1Char('=') + text;
            return out.join(QLatin1Char(' '));
        };
        QCOMPARE(ours(w.byWorker), Q(sql(QStringLiteral("w_id"))));
        QCOMPARE(ours(w.byGroup), Q(sql(QStringLiteral("grp"))));
        QCOMPARE(ours({w.total}).section(QLatin1Char('='), 1), Q(sql(QStringLiteral("0*w_id"))).section(QLatin1Char('='), 1));
        QCOMPARE(w.total.entries, 7);
        QVERIFY(w.total.change().sign() > 0);
        QCOMPARE(w.byWorker.front().name, QStringLiteral("Иванов И.И."));  // by name; the ERP person by his
        QVERIFY(std::any_of(w.byWorker.begin(), w.byWorker.end(), [](const auto& s) { return s.name == QStringLiteral("Сидоров С.С."); }));

        // the workbook: the three blocks and the lines
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("what-if.xlsx"));
        refbooks::WriteWhatIfFile(w, path);
        const testsupport::Workbook book(path);
        QVERIFY2(book.ok(), qPrintable(book.error()));
        QStringList texts;
        for (int row = 1; row <= book.maxRow(); ++row) texts << book.cell(1, row).value.toString();
        QVERIFY(texts.contains(QStringLiteral("Номенклатурная группа")));
        QVERIFY(texts.contains(QStringLiteral("Котлы")));
        QVERIFY(texts.contains(QStringLiteral("Всего")));
    }

    // The entry editor prices by the tiers of the entry's day and prices anew when the day moves over
    // the revision; the price list shows the tiers of the journal's day and an operation's history.
    void editorAndPriceList() {
        SetFixtureRevision();
        Windows w;
        MessageScript msgs;
        w.scripts["TForm5"] = [this] {
            QVERIFY(Form5->DBGrid1->dataset()->locate("id", m_fx.ivanov));
            Form5->Button2Click();
        };
        w.scripts["TForm4"] = [this] {
            // the list on the journal's day (before the revision)
            QVERIFY(Form4->DBGrid1->dataset()->locate("id", m_fx.oper));
            QCOMPARE(db::Decimal::Of(Form4->DBGrid1->dataset()->field("cena")).toString(), QStringLiteral("1.255"));
            Form4->Button2Click();
        };
        w.scripts["TForm11"] = [&] {
            Form11->Button3Click();
            Form11->Button4Click();
            QCOMPARE(Form11->Edit7->text(), QStringLiteral("1.255"));
            Form11->DTimeP->setDate(kAfter);
            QCOMPARE(Form11->Edit7->text(), QStringLiteral("2"));
            QCOMPARE(Form11->Edit8->text(), QStringLiteral("2"));
            Form11->DTimeP->setDate(QDate(2026, 3, 22));  // a Sunday after: the day-off factor on the new tiers
            QCOMPARE(Form11->Edit7->text(), QStringLiteral("4"));
            Form11->DTimeP->setDate(kBefore);
            QCOMPARE(Form11->Edit7->text(), QStringLiteral("1.255"));
            Form11->DTimeP->setDate(kAfter);
            Form11->Edit3->setText("10");
            Form11->Edit6->setText("8");
            Form11->Edit6Exit();
            Form11->Button1Click();
        };
        auto journal = Journal(w, kBefore, 1, [&](TForm1* j) { j->Button1Click(); });
        QCOMPARE(Q(QStringLiteral("select cena || '/' || data from accounts_dep.smena")), QStringLiteral("2/2026-03-17"));
        journal.reset();

        // the price list on another journal day, and the history of the operation's tiers, where a
        // revision not yet in force is taken back and one in force is not
        const QDate later = QDate::currentDate().addDays(10);
        refbooks::SetRevision(m_conn, Rev(m_fx.oper, later, {{100, D("3"), 0}}));
        Windows w2;
        w2.scripts["TForm4"] = [&] {
            QVERIFY(Form4->DBGrid1->dataset()->locate("id", m_fx.oper));
            QCOMPARE(db::Decimal::Of(Form4->DBGrid1->dataset()->field("cena")).toString(), QStringLiteral("2"));
            QCOMPARE(Form4->LabelDay->text(), QStringLiteral("Цены, действующие на 17.03.2026"));
            Form4->Button6Click();
            auto* grid = Form4->HistoryWindow->findChild<QTableWidget*>(QStringLiteral("TierHistory"));
            QCOMPARE(grid->rowCount(), 5);
            QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("с начала"));
            QCOMPARE(grid->item(3, 0)->text(), QStringLiteral("с 16.03.2026"));
            QCOMPARE(grid->item(3, 4)->text(), QStringLiteral("действует"));
            QCOMPARE(grid->item(0, 4)->text(), QString());
            auto* cancel = Form4->HistoryWindow->findChild<QPushButton*>(QStringLiteral("CancelRevision"));
            grid->setCurrentCell(3, 0);
            cancel->click();  // in force: refused before any question
            QVERIFY(msgs.shown().back().text.contains(QStringLiteral("ещё не действует")));
            grid->setCurrentCell(4, 0);
            msgs.answer(app::IDYES);
            cancel->click();
            QCOMPARE(grid->rowCount(), 4);
        };
        auto journal2 = Journal(w2, kAfter, 1, [&](TForm1*) { Form4->OpenFromMenu(); });
        QCOMPARE(Q(QStringLiteral("select count(*) from accounts_dep.norm where d_from='%1'").arg(later.toString(Qt::ISODate))),
                 QStringLiteral("0"));
        // taken back twice, or a revision in force: refused
        for (const QDate& day : {later, kRevision}) {
            try {
                refbooks::CancelRevision(m_conn, m_fx.oper, day);
                QFAIL("cancelled");
            } catch (const db::Refused& r) {
                QVERIFY2(r.text().contains(day == later ? QStringLiteral("уже отменён") : QStringLiteral("на будущую дату")), qPrintable(r.text()));
            }
        }
    }

    // The window: an operation comes with its tiers, a changed price gives the what-if, "Назначить"
    // asks and sets the revision; a day in a closed month is refused with the month lock's words.
    void revisionWindow() {
        m_fx.addEntry(*m_db, m_fx.ivanov, QDate(2026, 3, 2), 1, 100, 0, 1.255, 8);
        Windows w;
        MessageScript msgs;
        const QDate from = QDate::currentDate().addDays(40);
        auto journal = Journal(w, kBefore, 1, [&](TForm1*) {
            auto* f = new TForm47(Form1);
            f->DateFrom->setDate(from);
            f->MonthBox->setCurrentIndex(2);
            f->YearBox->setValue(2026);
            QVERIFY(f->AddOperation(m_fx.oper, QStringLiteral("РК-500; Сварка; Готовая продукция")));
            QCOMPARE(f->Tiers->rowCount(), 2);
            QCOMPARE(f->Tiers->item(0, 2)->text(), QStringLiteral("1.255"));
            f->Tiers->item(0, 2)->setText(QStringLiteral("1,5"));
            QVERIFY(f->Compute());
            QCOMPARE(f->ByWorker->rowCount(), 1);
            QCOMPARE(f->Result.total.change().toString(), QStringLiteral("24.5"));  // 100 × (1.5 − 1.255)
            f->Tiers->item(1, 1)->setText(QStringLiteral("два"));
            QVERIFY(!f->Compute());
            QVERIFY(msgs.shown().back().text.contains(QStringLiteral("Строка 2")));
            f->Tiers->item(1, 1)->setText(QStringLiteral("200"));
            msgs.answer(app::IDYES);
            QVERIFY(f->Apply());
            QCOMPARE(Q(QStringLiteral("select count(*) from accounts_dep.norm where o_id=%1 and d_from='%2'")
                           .arg(m_fx.oper)
                           .arg(from.toString(Qt::ISODate))),
                     QStringLiteral("2"));
            // a month closed on the revision's day
            m_db->exec(QStringLiteral("insert into accounts_dep.month_lock(i_year, i_mnth) values (%1, %2)").arg(from.year()).arg(from.month()));
            QVERIFY(!f->Apply());
            QVERIFY(msgs.shown().back().text.startsWith(QStringLiteral("Месяц закрыт:")));
            delete f;
        });
    }

    // The command line: the file's refused lines, then the what-if and its workbook.
    void commandLine() {
        m_fx.addEntry(*m_db, m_fx.ivanov, QDate(2026, 3, 2), 1, 10, 0, 1.255, 8);
        QTemporaryDir dir;
        const QString csv = dir.filePath(QStringLiteral("rev.csv")), xlsx = dir.filePath(QStringLiteral("rev.xlsx"));
        QFile f(csv);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("Операция;Норматив;Цена;Премия\n%1;100;2;0\n\"РК-500; Сварка; Готовая продукция\";200;2,5;\n7777;1;1;0\n")
                    .arg(m_fx.oper).toUtf8());
        f.close();
        const QStringList args{QStringLiteral("--what-if"), csv, QStringLiteral("--from"), QStringLiteral("01.04.2026")};
        auto run = RunProgram(args + m_db->args());
        QCOMPARE(run.code, 1);
        QVERIFY2(run.out.startsWith(QStringLiteral("Строка 4: служебная операция 7777")), qPrintable(run.out));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("Операция;Норматив;Цена;Премия\n%1;100;2;0\n\"РК-500; Сварка; Готовая продукция\";200;2,5;\n").arg(m_fx.oper).toUtf8());
        f.close();
        run = RunProgram(args + QStringList{QStringLiteral("--out"), xlsx} + m_db->args());
        QVERIFY2(run.code == 0, qPrintable(run.err));
        QVERIFY2(run.out.contains(QStringLiteral("Иванов И.И.\tзаписей 1\tбыло 12,55\tстанет 20,00\tизменение 7,45")), qPrintable(run.out));
        QVERIFY(QFile::exists(xlsx));
        QCOMPARE(Q(QStringLiteral("select count(*) from accounts_dep.norm where d_from is not null")), QStringLiteral("0"));
        QCOMPARE(RunProgram({QStringLiteral("--what-if"), csv}).code, 2);  // no --from
    }

    // An older database gets the tiers' dates from --upgrade-db; a second run adds nothing.
    void upgrade() {
        m_db->exec(QStringLiteral("drop function accounts_dep.norm_from(integer, date); drop index accounts_dep.norm_o_from;"
                                  "alter table accounts_dep.norm drop column d_from;"));
        const auto first = RunProgram({QStringLiteral("--upgrade-db"), m_db->name(), m_db->server()});
        QVERIFY2(first.code == 0, qPrintable(first.err));
        QVERIFY2(first.out.contains(QStringLiteral("даты, с которых действуют нормативы")), qPrintable(first.out));
        // the tiers already there hold from the beginning
        QCOMPARE(Q(QStringLiteral("select count(*) from accounts_dep.norm where d_from is not null")), QStringLiteral("0"));
        QCOMPARE(refbooks::TierOn(m_conn, m_fx.oper, kAfter).basePrice.toString(), QStringLiteral("1.255"));
        const auto second = RunProgram({QStringLiteral("--upgrade-db"), m_db->name(), m_db->server()});
        QCOMPARE(second.out, QStringLiteral("Ничего не добавлено: база уже готова к работе программы.\n"));
    }
};

QTEST_MAIN(TestRevisions)
#include "test_revisions.moc"
