// The hourly pay of a painting operator, an auxiliary worker and a hanger: exact price and pay, the
// two choices that gather the composition, the save as one unit, two foremen at once, and the windows.
#include "../support/Fixture.h"
#include "../support/LockWait.h"
#include "../support/MessageScript.h"
#include "../support/OtherClient.h"
#include "../support/Refusal.h"
#include "../support/TestDb.h"
#include "../support/Windows.h"
#include "windows/ui/Messages.h"
#include "windows/app/Unit6.h"
#include "db/Command.h"
#include "db/DbError.h"
#include "db/Transaction.h"
#include "core/journal/Statements.h"
#include "core/journal/Hours.h"
#include "core/journal/Painting.h"
#include "core/journal/ShiftDay.h"
#include "windows/journal/Unit134.h"
#include "windows/journal/Unit135.h"
#include "windows/journal/Unit33.h"
#include "windows/refbooks/Unit5.h"
#include "core/refbooks/Workers.h"
#include "windows/ui/DbGrid.h"
#include "windows/ui/Modal.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

using namespace journal;
using testsupport::Fixture;
using testsupport::MessageScript;
using testsupport::OtherClient;
using testsupport::RefusalOf;
using testsupport::TestDb;
using testsupport::WaitedFor;
using testsupport::Windows;

Q_DECLARE_METATYPE(journal::PayRole)

namespace {
db::Decimal D(const QString& text) { return db::Decimal::Parse(text).value(); }

// The windows of the pay calculation over the data module given, for one test.
struct PayWindows {
    explicit PayWindows(TDataModule6& dm) {
        DataModule6 = &dm;
        picker = std::make_unique<TForm5>();
        pay = std::make_unique<TForm33>();
        operations = std::make_unique<TForm134>();
        hours = std::make_unique<TForm135>();
    }
    std::unique_ptr<TForm5> picker;
    std::unique_ptr<TForm33> pay;
    std::unique_ptr<TForm134> operations;
    std::unique_ptr<TForm135> hours;
};

struct RussianLocale {
    RussianLocale() { QLocale::setDefault(QLocale(QLocale::Russian)); }
    ~RussianLocale() { QLocale::setDefault(QLocale::c()); }
};
}  // namespace

class TestPainting : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    Fixture m_fx;
    std::unique_ptr<TDataModule6> m_dm;
    int m_payee = 0;  // the worker whose pay is computed
    const QDate m_day{2026, 4, 7};

    QString Q(const QString& sql) const { return m_db->scalar(sql); }
    QString Count(const QString& table) const { return Q(QStringLiteral("select count(*) from accounts_dep.") + table); }
    QString Day(int worker, int smena, int day) const {
        return Q(QStringLiteral("select coalesce(d%1::text, '-') from accounts_dep.h_tabel where w_id=%2 and smena=%3 and month=4 and year=2026")
                     .arg(day).arg(worker).arg(smena));
    }
    // An entry of the fixture's operation with a colour.
    int Entry(int wId, int smena, double kolVo, double cena, int hours, int color = 0) const {
        const int id = m_fx.addEntry(*m_db, wId, m_day, smena, kolVo, 0, cena, hours);
        if (color != 0) m_db->exec(QStringLiteral("update accounts_dep.smena set color=%1 where id=%2").arg(color).arg(id));
        return id;
    }
    // The worked composition's outputs: Ivanov 10.00 an hour for 8 hours, the worker known only by his
    // ERP code 20.00 an hour for 4 hours.
    void WorkedOutputs() const {
        Entry(m_fx.ivanov, 1, 8, 10, 8);
        Entry(Fixture::kErpPersonCode, 1, 4, 20, 4);
    }
    // An hour record of the day.
    void Record(int worker, int kind, int hours, const QString& price, const QDate& day) const {
        m_db->exec(QStringLiteral("insert into accounts_dep.fatigue(id_nom, id_o, id_p, d_date, i_mnth, i_year, i_smena, cnt, price) "
                                  "values (%1, %2, %3, '%4', %5, %6, 1, %7, %8)")
                       .arg(m_fx.group).arg(kind).arg(worker).arg(day.toString(Qt::ISODate)).arg(day.month()).arg(day.year())
                       .arg(hours).arg(price));
    }
    std::unique_ptr<db::Dataset> Choice(TDataModule6& dm, int smena = 1) const {
        auto q = std::make_unique<db::Dataset>(dm.ADO_DB);
        q->setSql(journal::Sql().operationChoice);
        q->setParam("i_smena", smena);
        q->setParam("d_date", m_day);
        q->open();
        return q;
    }
    std::unique_ptr<db::Dataset> HourRecords(TDataModule6& dm) const {
        auto q = std::make_unique<db::Dataset>(dm.ADO_DB);
        q->setSql(journal::Sql().hoursList);
        q->setParam("d_date", m_day);
        q->open();
        return q;
    }
    // Adds the choice's row of the worker (and colour) to the composition of the payee.
    void AddOutput(TDataModule6& dm, int worker, int color = 0) const {
        auto q = Choice(dm);
        for (q->first(); !q->eof(); q->next())
            if (q->field("w_id").asInt64() == worker && q->field("color").asInt64() == color) {
                QVERIFY(AddOperationItem(dm.ADO_DB, dm.StagingOwner, m_payee, *q));
                return;
            }
        QFAIL("no such output in the choice");
    }
    CompositionTotals Totals(TDataModule6& dm, qint64 payee) const {
        db::Dataset t(dm.ADO_DB);
        t.setSql(journal::Sql().compositionTotals);
        t.setParam("p_id", payee);
        t.setParam("owner", dm.StagingOwner);
        t.open();
        return TotalsOf(t);
    }
    QStringList Listed(TDataModule6& dm, qint64 payee) const {
        db::Dataset l(dm.ADO_DB);
        l.setSql(journal::Sql().composition);
        l.setParam("p_id", payee);
        l.setParam("owner", dm.StagingOwner);
        l.open();
        QStringList out;
        for (l.first(); !l.eof(); l.next())
            out << l.field("w_fio").asString() + QLatin1Char('/') + l.field("f_time").asString() + QLatin1Char('/') +
                       l.field("f_count").asString();
        return out;
    }
    PayDraft Draft(const QString& hours = QStringLiteral("8"), PayRole role = PayRole::Painting) const {
        PayDraft d;
        d.workerId = m_payee;
        d.role = role;
        d.date = m_day;
        d.smena = 1;
        d.hours = hours;
        return d;
    }
    // Scripts the workers list to hand back the worker.
    static void PickWorker(Windows& w, qint64 worker) {
        w.scripts["TForm5"] = [worker] {
            QVERIFY(Form5->DBGrid1->dataset()->locate("id", worker));
            Form5->Button2Click();
        };
    }
    // Scripts the operation choice to choose the output of the worker.
    static void ChooseOutput(Windows& w, qint64 worker) {
        w.scripts["TForm134"] = [worker] {
            QVERIFY(Form134->painting->locate("w_id", worker));
            Form134->Button1Click();
        };
    }

private slots:
    void initTestCase() {
        m_db = std::make_unique<TestDb>();
        m_fx = Fixture::Create(*m_db);
        m_db->exec(QStringLiteral("insert into accounts_dep.person(fio, s_staffpos_hl) values ('Кузьмин К.К.', 'Маляр')"));
        m_payee = Q(QStringLiteral("select id from accounts_dep.person where fio='Кузьмин К.К.'")).toInt();
        m_dm = std::make_unique<TDataModule6>();
        QVERIFY(app::ConnectDataModule(*m_dm, m_db->args()));
    }
    void cleanupTestCase() {
        m_dm.reset();
        m_db.reset();
    }
    void init() {
        DataModule6 = m_dm.get();
        m_db->exec(QStringLiteral("delete from accounts_dep.smena; delete from accounts_dep.h_tabel; "
                                  "delete from accounts_dep.painting_temp; delete from accounts_dep.fatigue;"));
    }

    void pay_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("hours");
        QTest::addColumn<int>("worked");
        QTest::addColumn<PayRole>("role");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("pay");
        QTest::newRow("painting operator") << "160" << "12" << 8 << PayRole::Painting << "16.00" << "128.00";
        QTest::newRow("auxiliary worker") << "160" << "12" << 8 << PayRole::Auxiliary << "9.33" << "74.67";
        QTest::newRow("hanging") << "160" << "12" << 8 << PayRole::Hanging << "5.33" << "42.67";
        // 3.5 kopecks up to 4, 10.5 down to 10: binary floating point gives 0.03 and 0.11
        QTest::newRow("price half to even, up") << "0.05" << "1" << 1 << PayRole::Auxiliary << "0.04" << "0.04";
        QTest::newRow("price half to even, down") << "0.15" << "1" << 1 << PayRole::Auxiliary << "0.10" << "0.10";
        QTest::newRow("pay half to even, not hours × price") << "0.05" << "1" << 3 << PayRole::Auxiliary << "0.04" << "0.10";
        QTest::newRow("pay from the exact quotient") << "10" << "3" << 8 << PayRole::Auxiliary << "2.33" << "18.67";
        QTest::newRow("hours with a fraction") << "100" << "12.5" << 8 << PayRole::Painting << "9.60" << "76.80";
        QTest::newRow("no hours worked") << "160" << "12" << 0 << PayRole::Painting << "16.00" << "0.00";
        QTest::newRow("nothing gathered") << "0" << "0" << 8 << PayRole::Painting << "0.00" << "0.00";
        QTest::newRow("large amounts stay exact") << "9999999999999.99" << "1" << 24 << PayRole::Painting
                                                  << "11999999999999.99" << "287999999999999.71";
    }
    // Price A ÷ T × factor and pay H × A ÷ T × factor, each rounded once to kopecks, halves to even.
    void pay() {
        QFETCH(QString, amount);
        QFETCH(QString, hours);
        QFETCH(int, worked);
        QFETCH(PayRole, role);
        QFETCH(QString, price);
        QFETCH(QString, pay);
        const PayFigures f = ComputePay(D(amount), D(hours), worked, role);
        QCOMPARE(f.price.toString(u".", 2), price);
        QCOMPARE(f.pay.toString(u".", 2), pay);
        QCOMPARE(f.pay.general(QLocale(QLocale::Russian), 2), QString(pay).replace('.', ','));
        QCOMPARE(f.pay, f.pay.rounded(2, db::Rounding::HalfEven));  // kopecks, nothing finer
    }

    void rate_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QString>("rate");
        QTest::newRow("worked example") << "80.00" << "8" << "10.00";
        QTest::newRow("a third") << "100.00" << "3" << "33.33";
        QTest::newRow("half to even, down") << "0.05" << "2" << "0.02";
        QTest::newRow("half to even, up") << "0.15" << "2" << "0.08";
        QTest::newRow("record price, half down") << "12.3450" << "1" << "12.34";
        QTest::newRow("record price, half up") << "12.3350" << "1" << "12.34";
        QTest::newRow("negative amount") << "-7.50" << "2" << "-3.75";
    }
    // The amount per hour of an item, to kopecks, halves to even.
    void rate() {
        QFETCH(QString, amount);
        QFETCH(QString, hours);
        QFETCH(QString, rate);
        QCOMPARE(RatePerHour(D(amount), D(hours)).toString(u".", 2), rate);
    }

    void workedExamples_data() {
        QTest::addColumn<PayRole>("opener");
        QTest::addColumn<bool>("hanging");  // "Навеска" for the first item, "Покраска" for the second
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("pay");
        QTest::addColumn<int>("code");
        QTest::newRow("painting operator") << PayRole::Painting << false << "Оператор покраски (134)" << "16,00" << "128,00" << 7780;
        QTest::newRow("auxiliary worker") << PayRole::Auxiliary << false << "Подсобный рабочий (134)" << "9,33" << "74,67" << 7781;
        QTest::newRow("hanging") << PayRole::Painting << true << "Оператор покраски (134)" << "5,33" << "42,67" << 7784;
    }
    // Through the windows: 10.00/h × 8 h and 20.00/h × 4 h, 8 hours worked; the entry carries the pay
    // shown, the role's code, the hours, and the worker's day holds them; the composition is gone.
    void workedExamples() {
        QFETCH(PayRole, opener);
        QFETCH(bool, hanging);
        QFETCH(QString, title);
        QFETCH(QString, price);
        QFETCH(QString, pay);
        QFETCH(int, code);
        RussianLocale ru;
        WorkedOutputs();
        MessageScript msgs;
        Windows w;
        PayWindows pw(*m_dm);
        QString shownPay;
        PickWorker(w, m_payee);
        w.scripts["TForm33"] = [&] {
            QCOMPARE(Form33->windowTitle(), title);
            Form33->Button3Click();
            ChooseOutput(w, m_fx.ivanov);
            if (hanging) Form33->Button6Click();
            else Form33->Button4Click();
            ChooseOutput(w, Fixture::kErpPersonCode);
            Form33->Button4Click();
            QCOMPARE(Form33->painting_temp->recordCount(), 2);
            QCOMPARE(Form33->DBGrid1->cellText(2, 0), QStringLiteral("Сидоров С.С."));  // known only by his ERP code
            QCOMPARE(Form33->DBEdit1->text(), QStringLiteral("160,00"));
            QCOMPARE(Form33->DBEdit2->text(), QStringLiteral("12"));
            QCOMPARE(Form33->Label5->text(), price);
            QCOMPARE(Form33->Label7->text(), pay);
            shownPay = Form33->Label7->text();
            Form33->Button1Click();
            QCOMPARE(Form33->result(), int(QDialog::Accepted));
        };
        Form33->OpenFor(opener, m_day, 1);
        QVERIFY(msgs.shown().empty());
        QCOMPARE(Q(QStringLiteral("select w_id||'/'||i_id||'/'||o_id||'/'||color||'/'||cena::numeric(15,2)||'/'||kol_vo||'/'||brak||'/'||time||'/'||"
                                  "data||'/'||smena||'/'||ok||'/'||vvod::date||'/'||prize||'/'||id_doc||'/'||id_doc_item||'/'||"
                                  "f_gds_qty_use||'/'||id_gds_use||'/'||id_cons_use from accounts_dep.smena where w_id=%1").arg(m_payee)),
                 QStringLiteral("%1/%2/%2/%2/%3/1/0/8/2026-04-07/1/no/%4/0/0/0/0/0/0")
                     .arg(m_payee).arg(code).arg(QString(shownPay).replace(',', '.'))
                     .arg(QDate::currentDate().toString(Qt::ISODate)));
        QCOMPARE(Day(m_payee, 1, 7), QStringLiteral("8"));
        QCOMPARE(Count("painting_temp"), QStringLiteral("0"));
    }

    // One row per worker, kind and colour with the summed amount and hours; a worker known only by his
    // ERP code is listed by name; the same row chosen twice is added twice; a group without hours is
    // listed but refused; nothing is added without a worker.
    void operationChoice() {
        Entry(m_fx.ivanov, 1, 5, 10, 3);
        Entry(m_fx.ivanov, 1, 3, 10, 5);
        Entry(m_fx.ivanov, 1, 2, 10, 2, 4);   // another colour
        Entry(m_fx.petrov, 1, 6, 10, 0);      // no hours
        Entry(Fixture::kErpPersonCode, 1, 4, 20, 4);
        Entry(m_fx.ivanov, 2, 9, 10, 8);      // another shift
        auto q = Choice(*m_dm);
        QCOMPARE(q->recordCount(), 4);
        QVERIFY(q->locate("p_fio", QStringLiteral("Сидоров С.С.")));
        QCOMPARE(q->field("w_id").asInt64(), qint64(Fixture::kErpPersonCode));
        q->first();
        QCOMPARE(q->field("p_fio").asString(), QStringLiteral("Иванов И.И."));
        QCOMPARE(q->field("color").asInt64(), qint64(0));
        QCOMPARE(q->field("f_summ").asString(), QStringLiteral("80"));
        QCOMPARE(q->field("t_time").asInt64(), qint64(8));

        QCOMPARE(RefusalOf([&] { AddOperationItem(m_dm->ADO_DB, m_dm->StagingOwner, 0, *q); }),
                 QStringLiteral("Сначала выберите работника (кнопка «...»)."));
        QVERIFY(AddOperationItem(m_dm->ADO_DB, m_dm->StagingOwner, m_payee, *q));
        QVERIFY(AddOperationItem(m_dm->ADO_DB, m_dm->StagingOwner, m_payee, *q));
        QVERIFY(q->locate("p_fio", QStringLiteral("Петров П.П.")));
        QVERIFY(RefusalOf([&] { AddOperationItem(m_dm->ADO_DB, m_dm->StagingOwner, m_payee, *q); })
                    .startsWith(QStringLiteral("У выбранной операции нет часов")));
        QVERIFY(q->locate("p_fio", QStringLiteral("Сидоров С.С.")));
        QVERIFY(AddOperationItem(m_dm->ADO_DB, m_dm->StagingOwner, m_payee, *q));
        QCOMPARE(Listed(*m_dm, m_payee), (QStringList{"Иванов И.И./8/80", "Иванов И.И./8/80", "Сидоров С.С./4/80"}));
        QCOMPARE(Q(QStringLiteral("select string_agg(f_count::text||'/'||color||'/'||v_id, ',' order by id) from accounts_dep.painting_temp")),
                 QStringLiteral("10.00/0/%1,10.00/0/%1,20.00/0/%1").arg(m_fx.kind));
    }

    // Every hour record of the date can be chosen, maintenance as well as average piecework, at its
    // price to kopecks; a record without hours is refused.
    void hoursChoice() {
        Record(m_fx.ivanov, 7777, 8, QStringLiteral("12.3450"), m_day);
        Record(m_fx.petrov, 7778, 4, QStringLiteral("150.125"), m_day);
        Record(m_fx.petrov, 7782, 0, QStringLiteral("100"), m_day);
        Record(m_fx.ivanov, 7777, 8, QStringLiteral("999"), m_day.addDays(1));
        auto q = HourRecords(*m_dm);
        QCOMPARE(q->recordCount(), 3);
        for (const int kind : {7777, 7778}) {
            QVERIFY(q->locate("id_o", kind));
            QVERIFY(AddHoursItem(m_dm->ADO_DB, m_dm->StagingOwner, m_payee, *q));
        }
        QVERIFY(q->locate("id_o", 7782));
        QVERIFY(RefusalOf([&] { AddHoursItem(m_dm->ADO_DB, m_dm->StagingOwner, m_payee, *q); })
                    .startsWith(QStringLiteral("У выбранной записи нет часов")));
        QCOMPARE(Listed(*m_dm, m_payee), (QStringList{"Иванов И.И./8/98.72", "Петров П.П./4/600.48"}));
        QCOMPARE(Q(QStringLiteral("select string_agg(v_id||'/'||color, ',' order by id) from accounts_dep.painting_temp")),
                 QStringLiteral("7777/0,7778/0"));
        const CompositionTotals t = Totals(*m_dm, m_payee);
        QCOMPARE(t.amount.toString(u".", 2), QStringLiteral("699.20"));
        QCOMPARE(t.hours.toString(), QStringLiteral("12"));
    }

    void refusals_data() {
        QTest::addColumn<bool>("worker");
        QTest::addColumn<bool>("composed");
        QTest::addColumn<QString>("hours");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("message");
        const QString hoursMsg = QStringLiteral("Поле «Отработано (ч.)»: укажите от 1 до 24 часов!");
        QTest::newRow("no worker") << false << true << "8" << false
                                   << "Сначала выберите работника (кнопка «...»).";
        QTest::newRow("0 hours") << true << true << "0" << false << hoursMsg;
        QTest::newRow("25 hours") << true << true << "25" << false << hoursMsg;
        QTest::newRow("no hours typed") << true << true << "" << false << hoursMsg;
        QTest::newRow("1 hour") << true << true << "1" << true << "";
        QTest::newRow("24 hours") << true << true << "24" << true << "";
        QTest::newRow("empty composition, whatever the hours") << true << false << "0" << false << "";
    }
    // A refused save says why and changes nothing; an empty composition writes nothing, silently.
    void refusals() {
        QFETCH(bool, worker);
        QFETCH(bool, composed);
        QFETCH(QString, hours);
        QFETCH(bool, saved);
        QFETCH(QString, message);
        WorkedOutputs();
        if (composed) AddOutput(*m_dm, m_fx.ivanov);
        MessageScript msgs;
        PayDraft d = Draft(hours);
        if (!worker) d.workerId = 0;
        qint64 entry = 0;
        QCOMPARE(RefusalOf([&] { entry = SavePay(m_dm->ADO_DB, m_dm->StagingOwner, d).entryId; }), message);
        QCOMPARE(entry > 0, saved);
        QVERIFY(!m_dm->ADO_DB.inTransaction());
        QCOMPARE(Count("smena where o_id=7780"), saved ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(Count("painting_temp"), composed && !saved ? QStringLiteral("1") : QStringLiteral("0"));
        QVERIFY(msgs.shown().empty());  // the core shows nothing: the window says it
        if (saved) QCOMPARE(Day(m_payee, 1, 7), hours);
    }

    void failureMidWay_data() {
        QTest::addColumn<QString>("trigger");
        QTest::newRow("time-sheet write") << "before insert or update on accounts_dep.h_tabel";
        QTest::newRow("clearing the composition") << "before delete on accounts_dep.painting_temp";
    }
    // A save that fails after the entry was inserted leaves nothing: no entry, no day, the composition
    // as it was; once the fault is gone the same save goes through.
    void failureMidWay() {
        QFETCH(QString, trigger);
        WorkedOutputs();
        AddOutput(*m_dm, m_fx.ivanov);
        AddOutput(*m_dm, Fixture::kErpPersonCode);
        m_db->exec(QStringLiteral("create function pg_temp_fail() returns trigger language plpgsql as $$ begin raise exception 'сбой'; end $$;"
                                  "create trigger fail_mid %1 for each row execute function pg_temp_fail();").arg(trigger));
        QVERIFY_THROWS_EXCEPTION(db::DbError, SavePay(m_dm->ADO_DB, m_dm->StagingOwner, Draft()));
        m_db->exec(QStringLiteral("drop trigger fail_mid on %1; drop function pg_temp_fail();").arg(trigger.section(' ', -1)));
        QVERIFY(!m_dm->ADO_DB.inTransaction());
        QCOMPARE(Count("smena where o_id=7780"), QStringLiteral("0"));
        QCOMPARE(Count("h_tabel"), QStringLiteral("0"));
        QCOMPARE(Count("painting_temp"), QStringLiteral("2"));
        const PayResult r = SavePay(m_dm->ADO_DB, m_dm->StagingOwner, Draft());
        QVERIFY(r.entryId > 0);
        QCOMPARE(r.figures.pay, db::Decimal(128));
        QCOMPARE(Count("painting_temp"), QStringLiteral("0"));
    }

    // Two foremen, each on his own connection, gathering for the same worker at the same time: neither
    // sees, counts, drops nor saves the other's items; a save waits for the other's save of that worker.
    void twoClients() {
        WorkedOutputs();
        auto other = OtherClient(*m_db);
        DataModule6 = m_dm.get();
        AddOutput(*m_dm, m_fx.ivanov);
        AddOutput(*other, Fixture::kErpPersonCode);
        AddOutput(*other, m_fx.ivanov);
        QCOMPARE(Listed(*m_dm, m_payee), QStringList{"Иванов И.И./8/80"});
        QCOMPARE(Listed(*other, m_payee), (QStringList{"Сидоров С.С./4/80", "Иванов И.И./8/80"}));
        QCOMPARE(Totals(*m_dm, m_payee).items, qint64(1));
        // the other chooses the worker again: only his own items go
        DropComposition(other->ADO_DB, other->StagingOwner);
        QCOMPARE(Listed(*m_dm, m_payee), QStringList{"Иванов И.И./8/80"});
        AddOutput(*other, Fixture::kErpPersonCode);
        // the other deletes one of his rows by id: a row of mine with that id is not his
        const QString mine = Q(QStringLiteral("select id from accounts_dep.painting_temp where s_owner='%1'").arg(m_dm->StagingOwner));
        DropPaintingItem(other->ADO_DB, other->StagingOwner, mine.toLongLong());
        QCOMPARE(Totals(*m_dm, m_payee).items, qint64(1));

        {
            db::Transaction saving(other->ADO_DB);
            const PayResult theirs = SavePay(other->ADO_DB, other->StagingOwner, Draft(QStringLiteral("4")));  // holds the worker's lock
            QCOMPARE(theirs.figures.pay, db::Decimal(96));                      // 20.00 × 1.2 × 4
            // the same painter's pay for the same day and shift from a second client: it waits for the
            // first, then is refused as a duplicate, as the entry editor refuses one
            QString refusal;
            QVERIFY(WaitedFor(*m_db, saving, [&] { refusal = RefusalOf([&] { SavePay(m_dm->ADO_DB, m_dm->StagingOwner, Draft(QStringLiteral("8"))); }); }));
            QCOMPARE(refusal, QStringLiteral("Позиция с такими параметрами уже заведена!"));
        }
        QCOMPARE(Q(QStringLiteral("select string_agg(cena||'/'||time, ',' order by time) from accounts_dep.smena where w_id=%1").arg(m_payee)),
                 QStringLiteral("96/4"));
        QCOMPARE(Day(m_payee, 1, 7), QStringLiteral("4"));
        QCOMPARE(Count("painting_temp"), QStringLiteral("1"));  // the refused composition stays for another shift
        // on another shift the second pay is written
        PayDraft later = Draft(QStringLiteral("8"));
        later.smena = 2;
        QCOMPARE(SavePay(m_dm->ADO_DB, m_dm->StagingOwner, later).figures.pay, db::Decimal(96));  // 10.00 × 1.2 × 8
        QCOMPARE(Count("painting_temp"), QStringLiteral("0"));
    }

    // A worker deleted from the reference book by another user while his pay was being gathered: a
    // save meeting the delete in progress waits for it, then refuses; no entry for a worker who is gone.
    void workerDeletedMeanwhile() {
        WorkedOutputs();
        refbooks::AddWorker(m_dm->ADO_DB, QStringLiteral("Орлов О.О."), QString());
        const int orlov = Q(QStringLiteral("select id from accounts_dep.person where fio='Орлов О.О.'")).toInt();
        auto other = OtherClient(*m_db);
        DataModule6 = m_dm.get();
        auto q = Choice(*m_dm);
        QVERIFY(AddOperationItem(m_dm->ADO_DB, m_dm->StagingOwner, orlov, *q));
        PayDraft d = Draft();
        d.workerId = orlov;
        QString refusal;
        {
            db::Transaction deleting(other->ADO_DB);
            QVERIFY(!refbooks::DeleteWorker(other->ADO_DB, orlov).any());
            QVERIFY(WaitedFor(*m_db, deleting, [&] { refusal = RefusalOf([&] { SavePay(m_dm->ADO_DB, m_dm->StagingOwner, d); }); }));
        }
        QCOMPARE(refusal, QStringLiteral("Работник удалён из справочника другим пользователем. Выберите работника заново."));
        QCOMPARE(Count(QStringLiteral("smena where w_id=%1").arg(orlov)), QStringLiteral("0"));
        QCOMPARE(Count(QStringLiteral("h_tabel where w_id=%1").arg(orlov)), QStringLiteral("0"));
    }

    // The windows as a foreman uses them: the buttons that need a worker, "Навеска" without one, an
    // empty save, both choices, the hours box, deleting items down to none, choosing the worker again,
    // leaving the workers list without a choice, a refused save, the save, and "Выход".
    void windowsPath() {
        RussianLocale ru;
        WorkedOutputs();
        Record(m_fx.ivanov, 7777, 8, QStringLiteral("12.3450"), m_day);
        MessageScript msgs;
        Windows w;
        PayWindows pw(*m_dm);
        w.scripts["TForm33"] = [&] {
            QVERIFY(!Form33->Button4->isEnabled() && !Form33->Button5->isEnabled() && !Form33->Button7->isEnabled());
            QVERIFY(Form33->Button6->isEnabled());
            QCOMPARE(Form33->Edit2->text(), QStringLiteral("8"));
            QCOMPARE(Form33->Label7->text(), QStringLiteral("0,00"));
            Form33->Button6Click();  // "Навеска" without a worker: the role changes, no choice opens
            QCOMPARE(msgs.shown().back().text, QStringLiteral("Сначала выберите работника (кнопка «...»)."));
            QCOMPARE(Form33->LabelRole->text(), QStringLiteral("Навеска, коэффициент 0,4"));
            Form33->Button1Click();  // nothing gathered: closes, writes nothing
            QCOMPARE(Form33->result(), int(QDialog::Accepted));
        };
        Form33->OpenFor(PayRole::Painting, m_day, 1);
        QCOMPARE(Count("smena where w_id=" + QString::number(m_payee)), QStringLiteral("0"));

        PickWorker(w, m_payee);
        w.scripts["TForm135"] = [] {
            QCOMPARE(Form135->fatigue->recordCount(), 1);
            Form135->Button5Click();
        };
        QString savedPay;
        w.scripts["TForm33"] = [&] {
            QCOMPARE(Form33->LabelRole->text(), QStringLiteral("Оператор покраски, коэффициент 1,2"));  // a new opening resets the role
            Form33->Button3Click();
            QCOMPARE(Form33->Edit1->text(), QStringLiteral("Кузьмин К.К."));
            QVERIFY(Form33->Button4->isEnabled() && Form33->Button5->isEnabled() && Form33->Button7->isEnabled());
            ChooseOutput(w, m_fx.ivanov);
            Form33->Button4Click();
            Form33->Button5Click();
            QCOMPARE(Form33->painting_temp->recordCount(), 2);
            QCOMPARE(Form33->DBEdit1->text(), QStringLiteral("178,72"));
            QCOMPARE(Form33->DBEdit2->text(), QStringLiteral("16"));
            QCOMPARE(Form33->Label5->text(), QStringLiteral("13,40"));
            QCOMPARE(Form33->Label7->text(), QStringLiteral("107,23"));
            // the hours box recomputes the pay at once
            Form33->Edit2->setText("4");
            QCOMPARE(Form33->Label7->text(), QStringLiteral("53,62"));
            Form33->Edit2->clear();
            QCOMPARE(Form33->Label7->text(), QStringLiteral("0,00"));
            QCOMPARE(Form33->Label5->text(), QStringLiteral("13,40"));
            Form33->Edit2->setText("25");
            Form33->Button1Click();  // refused: the window stays, nothing written
            QCOMPARE(msgs.shown().back().text, QStringLiteral("Поле «Отработано (ч.)»: укажите от 1 до 24 часов!"));
            QCOMPARE(Count("smena where w_id=" + QString::number(m_payee)), QStringLiteral("0"));
            QCOMPARE(Form33->painting_temp->recordCount(), 2);
            Form33->Edit2->setText("8");
            // deleting: "No" keeps the item, "Yes" removes it and the figures follow
            QVERIFY(Form33->painting_temp->locate("vid", QStringLiteral("Хоз. работы")));
            msgs.answer(app::IDNO);
            Form33->Button7Click();
            QCOMPARE(Form33->painting_temp->recordCount(), 2);
            QVERIFY(Form33->painting_temp->locate("vid", QStringLiteral("Хоз. работы")));
            msgs.answer(app::IDYES);
            Form33->Button7Click();
            QCOMPARE(msgs.shown().back().text, QStringLiteral("Удалить позицию из списка?"));
            QCOMPARE(msgs.shown().back().flags, 36);
            QCOMPARE(Form33->painting_temp->recordCount(), 1);
            QCOMPARE(Form33->DBEdit1->text(), QStringLiteral("80,00"));
            QCOMPARE(Form33->Label5->text(), QStringLiteral("12,00"));
            QCOMPARE(Form33->Label7->text(), QStringLiteral("96,00"));
            msgs.answer(app::IDYES);
            Form33->Button7Click();  // the last one: nothing left, nothing to price
            QCOMPARE(Form33->painting_temp->recordCount(), 0);
            QCOMPARE(Form33->DBEdit1->text(), QStringLiteral("0,00"));
            QCOMPARE(Form33->Label5->text(), QStringLiteral("0,00"));
            QCOMPARE(Form33->Label7->text(), QStringLiteral("0,00"));
            // choosing the worker again starts anew; leaving the list without a choice keeps everything
            Form33->Button4Click();
            QCOMPARE(Form33->painting_temp->recordCount(), 1);
            Form33->Button3Click();
            QCOMPARE(Form33->painting_temp->recordCount(), 0);
            Form33->Button4Click();
            w.scripts["TForm5"] = [] { Form5->Button4->click(); };
            Form33->Button3Click();
            QCOMPARE(Form33->painting_temp->recordCount(), 1);
            QCOMPARE(Form33->Edit1->text(), QStringLiteral("Кузьмин К.К."));
            savedPay = Form33->Label7->text();
            Form33->Button1Click();
            QCOMPARE(Form33->result(), int(QDialog::Accepted));
        };
        Form33->OpenFor(PayRole::Painting, m_day, 1);
        QCOMPARE(savedPay, QStringLiteral("96,00"));
        QCOMPARE(Q(QStringLiteral("select o_id||'/'||cena||'/'||time from accounts_dep.smena where w_id=%1").arg(m_payee)),
                 QStringLiteral("7780/96/8"));
        QCOMPARE(Count("painting_temp"), QStringLiteral("0"));

        // "Выход" with items gathered: nothing written, the composition dropped
        PickWorker(w, m_payee);
        w.scripts["TForm33"] = [&] {
            Form33->Button3Click();
            Form33->Button4Click();
            QCOMPARE(Count("painting_temp"), QStringLiteral("1"));
            Form33->Button2->click();
        };
        Form33->OpenFor(PayRole::Auxiliary, m_day, 1);
        QCOMPARE(Count("painting_temp"), QStringLiteral("0"));
        QCOMPARE(Count("smena where o_id=7781"), QStringLiteral("0"));
    }
};

QTEST_MAIN(TestPainting)
#include "test_painting.moc"
