// Brigade orders: the split by hours, grade rate and КТУ with its remainder rule, the save of the order
// with every member's entry and day (all or nothing, under the workers' and the month's locks), the
// month sheet and the drill-down of a member's amount.
#include "../support/Fixture.h"
#include "../support/LockWait.h"
#include "../support/Program.h"
#include "../support/Refusal.h"
#include "../support/TestDb.h"
#include "core/journal/Brigade.h"
#include "core/journal/Calendar.h"
#include "core/journal/ShiftDay.h"
#include "core/journal/ShiftEntry.h"
#include "core/monthclose/Explain.h"
#include "core/monthclose/MonthLock.h"
#include "core/refbooks/Prices.h"
#include "core/refbooks/Workers.h"
#include "core/setup/Roles.h"
#include "core/timesheets/MonthSheet.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/Dataset.h"
#include "db/DbError.h"
#include "db/Transaction.h"

#include <QtTest>
#include <memory>

using db::Decimal;
using journal::BrigadeDraft;
using journal::BrigadeMember;
using journal::SplitMethod;
using testsupport::Fixture;
using testsupport::RefusalOf;
using testsupport::TestDb;

namespace {
Decimal D(const char* text) { return Decimal::Parse(QString::fromLatin1(text)).value(); }

// "hours/rate/ktu" per member, "*" after the brigadier: "8/150/1.2*"
std::vector<BrigadeMember> Members(const QString& list) {
    std::vector<BrigadeMember> out;
    qint64 id = 1;
    for (QString m : list.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        BrigadeMember b;
        b.workerId = id;
        b.name = QStringLiteral("Р%1").arg(id++);
        b.brigadier = m.endsWith(QLatin1Char('*'));
        if (b.brigadier) m.chop(1);
        const QStringList p = m.split(QLatin1Char('/'));
        b.hours = p[0].toInt();
        if (p.size() > 1 && p[1] != QLatin1String("-")) b.gradeRate = Decimal::Parse(p[1]).value();
        if (p.size() > 2) b.ktu = Decimal::Parse(p[2]).value();
        out.push_back(b);
    }
    return out;
}
}  // namespace

Q_DECLARE_METATYPE(SplitMethod)

class TestBrigade : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;
    Fixture m_fx;
    int m_sidorov = 0;  // a worker with a grade rate, as the card saves it
    db::Connection m_conn;
    const QDate m_saturday{2026, 4, 11};

    QString Q(const QString& sql) const { return m_db->scalar(sql); }
    // Ivanov (brigadier) 8 h, Petrov 8 h, Sidorov 4 h on Saturday 11.04.2026, shift 1: 101 pieces, 1
    // defective, priced as the editor prices the fixture's operation on that day.
    BrigadeDraft Draft(SplitMethod method = SplitMethod::GradeRateKtu) {
        BrigadeDraft d;
        d.date = m_saturday;
        d.smena = 1;
        d.productId = m_fx.product;
        d.operId = m_fx.oper;
        d.kolVo = QStringLiteral("101");
        d.brak = QStringLiteral("1");
        d.piecePrice = refbooks::PickPrice(D("1.255"), journal::IsDayOff(m_conn, d.date), d.smena);
        d.method = method;
        BrigadeMember a, b, c;
        a.workerId = m_fx.ivanov, a.hours = 8, a.ktu = D("1.2"), a.brigadier = true;
        b.workerId = m_fx.petrov, b.hours = 8, b.ktu = D("0.9");
        c.workerId = m_sidorov, c.hours = 4;
        d.members = {a, b, c};
        return d;
    }
    // Orders, members, entries and time-sheet rows: "orders/members/entries/rows".
    QString Counts() const {
        return Q(QStringLiteral("select (select count(*) from accounts_dep.brigade_order) || '/' || (select count(*) from "
                                "accounts_dep.brigade_member) || '/' || (select count(*) from accounts_dep.smena) || '/' || "
                                "(select count(*) from accounts_dep.h_tabel)"));
    }
    // A worker's share entry: "kol_vo/brak/cena/time/o_id", and his time-sheet day 11 in shift 1.
    QString Entry(int w) const {
        return Q(QStringLiteral("select string_agg(kol_vo || '/' || brak || '/' || cena || '/' || time || '/' || o_id, ',') "
                                "from accounts_dep.smena where w_id=%1").arg(w));
    }
    QString Day(int w) const {
        return Q(QStringLiteral("select coalesce((select d11::text from accounts_dep.h_tabel where w_id=%1 and smena=1 and "
                                "month=4 and year=2026), '-')").arg(w));
    }
    // Runs the trigger function body (plpgsql) before each member row is inserted.
    void MemberTrigger(const QString& body) {
        m_db->exec(QStringLiteral("create or replace function accounts_dep.brigade_fault() returns trigger language plpgsql as $$ "
                                  "begin %1 return new; end $$; create trigger brigade_fault before insert on "
                                  "accounts_dep.brigade_member for each row execute function accounts_dep.brigade_fault();")
                       .arg(body));
    }
    void DropTrigger() { m_db->exec(QStringLiteral("drop function if exists accounts_dep.brigade_fault() cascade")); }

private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        m_db = std::make_unique<TestDb>();
        m_fx = Fixture::Create(*m_db);
        m_conn.open(m_db->connectionString());
        refbooks::AddWorker(m_conn, QStringLiteral("Сидоров С.С."), QStringLiteral("Слесарь"), D("120"));
        m_sidorov = Q(QStringLiteral("select id from accounts_dep.person where fio='Сидоров С.С.'")).toInt();
        refbooks::ChangeWorker(m_conn, m_fx.ivanov, QStringLiteral("Иванов И.И."), QStringLiteral("Сварщик"), D("150"));
        refbooks::ChangeWorker(m_conn, m_fx.petrov, QStringLiteral("Петров П.П."), QStringLiteral("Слесарь"), D("100"));
    }
    void init() {
        DropTrigger();
        m_db->exec(QStringLiteral("delete from accounts_dep.month_lock; delete from accounts_dep.brigade_order; "
                                  "delete from accounts_dep.smena; delete from accounts_dep.h_tabel;"));
    }

    // The three methods and the remainder rule: each share to kopecks, what they miss of the amount to
    // the largest share (the brigadier among equals, else the first), shares adding up exactly.
    void split_data() {
        QTest::addColumn<SplitMethod>("method");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("members");
        QTest::addColumn<QString>("shares");
        QTest::addColumn<int>("remainderTo");
        QTest::newRow("hours: a kopeck up to the brigadier among equals")
            << SplitMethod::Hours << "100.00" << "8 8* 8" << "33.33 33.34 33.33" << 1;
        QTest::newRow("hours: a kopeck down, from the brigadier")
            << SplitMethod::Hours << "200.00" << "1 1 1*" << "66.67 66.67 66.66" << 2;
        QTest::newRow("hours: the largest share takes it, not the brigadier")
            << SplitMethod::Hours << "10.00" << "4* 8 8 8" << "1.43 2.85 2.86 2.86" << 1;
        QTest::newRow("hours × rate: the rate ignores КТУ")
            << SplitMethod::GradeRate << "1000.00" << "8/150/0* 8/100/3 4/100" << "500.00 333.33 166.67" << 0;
        QTest::newRow("hours × rate × КТУ: a member with КТУ 0 gets nothing")
            << SplitMethod::GradeRateKtu << "100.00" << "8/100/1 8/100/1 8/100/1 8/100/0*" << "33.34 33.33 33.33 0.00" << 0;
        QTest::newRow("hours × rate × КТУ: weights 1440, 720, 480")
            << SplitMethod::GradeRateKtu << "251.00" << "8/150/1.2* 8/100/0.9 4/120/1" << "136.91 68.45 45.64" << 0;
        QTest::newRow("a brigade of one") << SplitMethod::GradeRateKtu << "123.45" << "7/99.99/0.01*" << "123.45" << 0;
        QTest::newRow("nothing to split") << SplitMethod::Hours << "0.00" << "8* 4" << "0.00 0.00" << 0;
        // nearest kopecks would be 9 × 0.01, the brigadier's share then below zero: rounded down instead
        QTest::newRow("a tiny amount among many")
            << SplitMethod::Hours << "0.05" << "1 1 1 1* 1 1 1 1 1" << "0.00 0.00 0.00 0.05 0.00 0.00 0.00 0.00 0.00" << 3;
    }
    void split() {
        QFETCH(SplitMethod, method);
        QFETCH(QString, amount);
        QFETCH(QString, members);
        QFETCH(QString, shares);
        QFETCH(int, remainderTo);
        const Decimal total = Decimal::Parse(amount).value();
        const journal::Split s = journal::SplitAmount(total, method, Members(members));
        QStringList got;
        Decimal sum;
        for (const journal::MemberShare& m : s.shares) {
            got << m.share.toString(2, db::Rounding::HalfEven);
            sum += m.share;
        }
        QCOMPARE(got.join(QLatin1Char(' ')), shares);
        QCOMPARE(s.remainderTo, remainderTo);
        QCOMPARE(sum, total);
    }

    // What cannot be split is refused with the reason, never divided by zero.
    void refusals_data() {
        QTest::addColumn<SplitMethod>("method");
        QTest::addColumn<QString>("members");
        QTest::addColumn<QString>("reason");
        QTest::newRow("all hours 0") << SplitMethod::Hours << "0* 0" << "Сумма весов бригады равна нулю";
        QTest::newRow("all КТУ 0") << SplitMethod::GradeRateKtu << "8/100/0* 8/100/0" << "Сумма весов бригады равна нулю";
        QTest::newRow("no rate under a rate method") << SplitMethod::GradeRate << "8/100* 8/-" << "У работника «Р2» не задана тарифная ставка";
        QTest::newRow("КТУ above 3") << SplitMethod::GradeRateKtu << "8/100/3.01*" << "КТУ работника «Р1» должен быть от 0,00 до 3,00";
        QTest::newRow("КТУ with three decimals") << SplitMethod::GradeRateKtu << "8/100/1.005*" << "КТУ работника «Р1»";
        QTest::newRow("hours above 24") << SplitMethod::Hours << "25*" << "Часы работника «Р1» должны быть от 0 до 24";
        QTest::newRow("no brigadier") << SplitMethod::Hours << "8 8" << "ровно один бригадир";
        QTest::newRow("two brigadiers") << SplitMethod::Hours << "8* 8*" << "ровно один бригадир";
        QTest::newRow("nobody") << SplitMethod::Hours << "" << "нет ни одного работника";
    }
    void refusals() {
        QFETCH(SplitMethod, method);
        QFETCH(QString, members);
        QFETCH(QString, reason);
        const QString got = RefusalOf([&] { journal::SplitAmount(D("100"), method, Members(members)); });
        QVERIFY2(got.startsWith(reason) || got.contains(reason), qPrintable(got));
        // a rate method does not spare a member without a rate by hours: by hours he needs none
        if (QByteArray(QTest::currentDataTag()) == "no rate under a rate method")
            QVERIFY(RefusalOf([&] { journal::SplitAmount(D("100"), SplitMethod::Hours, Members(members)); }).isEmpty());
    }

    // The order saved: each member's share as his own entry (one piece at his share, his hours), his
    // day in the time sheet, the month sheet summing to the brigade's amount; changed and deleted whole.
    void saveChangeDelete() {
        QCOMPARE(journal::IsDayOff(m_conn, m_saturday), true);
        const qint64 id = journal::SaveBrigade(m_conn, Draft());
        // 100 good pieces × 1.255 × 2 (day off) = 251.00; weights 8×150×1.2, 8×100×0.9, 4×120×1
        QCOMPARE(Q(QStringLiteral("select amount || '/' || cena || '/' || method from accounts_dep.brigade_order where id=%1").arg(id)),
                 QStringLiteral("251.00/2.5100/3"));
        QCOMPARE(Entry(m_fx.ivanov), QStringLiteral("1/0/136.91/8/7779"));
        QCOMPARE(Entry(m_fx.petrov), QStringLiteral("1/0/68.45/8/7779"));
        QCOMPARE(Entry(m_sidorov), QStringLiteral("1/0/45.64/4/7779"));
        QCOMPARE(Day(m_fx.ivanov) + Day(m_fx.petrov) + Day(m_sidorov), QStringLiteral("884"));
        // the piecework sheet of April: each member's money, and the brigade's amount in all
        db::Dataset sheet(m_conn);
        timesheets::BindSheet(sheet, 9, {4, 2026});
        sheet.open();
        QStringList rows;
        Decimal total;
        for (sheet.first(); !sheet.eof(); sheet.next()) {
            rows << sheet.field(QStringLiteral("fio")).asString().trimmed() + QLatin1Char(' ') +
                        sheet.field(QStringLiteral("f_price")).raw().toString() + QLatin1Char(' ') +
                        sheet.field(QStringLiteral("i_time")).raw().toString();
            total += Decimal::Of(sheet.field(QStringLiteral("f_price")));
        }
        QCOMPARE(rows, (QStringList{"Иванов И.И. 136.91 8", "Петров П.П. 68.45 8", "Сидоров С.С. 45.64 4"}));
        QCOMPARE(total, D("251"));

        // changed: Petrov leaves, Sidorov works 8 h, by hours; his old entry and day go with it
        BrigadeDraft d = Draft(SplitMethod::Hours);
        d.members.erase(d.members.begin() + 1);
        d.members[1].hours = 8;
        QCOMPARE(journal::SaveBrigade(m_conn, d, id), id);
        QCOMPARE(Entry(m_fx.ivanov), QStringLiteral("1/0/125.5/8/7779"));
        QCOMPARE(Entry(m_fx.petrov), QString());
        QCOMPARE(Entry(m_sidorov), QStringLiteral("1/0/125.5/8/7779"));
        QCOMPARE(Day(m_fx.ivanov) + Day(m_fx.petrov) + Day(m_sidorov), QStringLiteral("8-8"));
        QCOMPARE(Counts(), QStringLiteral("1/2/2/2"));
        // the change history holds the order, its members and their entries
        QVERIFY(Q(QStringLiteral("select count(*) from accounts_dep.change_log where table_name = 'accounts_dep.brigade_member'")).toInt() >= 5);

        QVERIFY(journal::DeleteBrigade(m_conn, id));
        QCOMPARE(Counts(), QStringLiteral("0/0/0/0"));
        QVERIFY(!journal::DeleteBrigade(m_conn, id));
    }

    // The drill-down of a member's amount shows the whole split: the brigade's price from its norm and
    // factors, the amount, the method, every member's inputs and share, the rounding and the remainder.
    void drillDown() {
        const qint64 id = journal::SaveBrigade(m_conn, Draft());
        const int entry = Q(QStringLiteral("select id from accounts_dep.smena where w_id=%1").arg(m_fx.petrov)).toInt();
        const monthclose::EntryExplanation x = monthclose::ExplainEntry(m_conn, entry);
        QVERIFY(x.found);
        QVERIFY(x.line.priceFromNorm);  // a share is not flagged as a price off its norm
        const QString text = x.steps.join(QLatin1Char('\n'));
        for (const QString& part :
             {QStringLiteral("Бригадный наряд №%1 от 11.04.2026, Смена №1: «РК-500», «Сварка».").arg(id),
              QStringLiteral("Бригада. Цена: 1,255 × 2 (выходной) = 2,51"), QStringLiteral("Бригада. Сумма: (101 − 1) × 2,51 = 251"),
              QStringLiteral("Сумма бригады (до копеек): 251,00 р."),
              QStringLiteral("Распределение по часам × тарифной ставке × КТУ: вес = часы × ставка × КТУ; сумма весов 2640"),
              QStringLiteral("Иванов И.И. (бригадир): 8 ч. × ставка 150 × КТУ 1,20 = вес 1440; точно 136,909090909091, округлено 136,91; доля 136,91 р."),
              QStringLiteral("Петров П.П.: 8 ч. × ставка 100 × КТУ 0,90 = вес 720; точно 68,454545454545, округлено 68,45; доля 68,45 р.  ← эта запись"),
              QStringLiteral("Сидоров С.С.: 4 ч. × ставка 120 × КТУ 1,00 = вес 480; точно 45,636363636364, округлено 45,64; доля 45,64 р."),
              journal::RemainderRule(), QStringLiteral("Остаток округления: 0,00 р. — отнесён на долю: Иванов И.И. (бригадир)"),
              QStringLiteral("Итого долей: 251,00 р. = сумма бригады 251,00 р.")})
            QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral("\n---\n") + text));
        // the month's explanation of a member carries the split once, and names the order on his line
        monthclose::Request r;
        r.worker = m_sidorov;
        r.month = {4, 2026};
        const monthclose::Explanation e = monthclose::Explain(m_conn, r);
        QCOMPARE(e.lines.size(), size_t(1));
        QCOMPARE(e.lines.front().operation, QStringLiteral("Бригадный наряд №%1").arg(id));
        QCOMPARE(e.notes.filter(QStringLiteral("Бригадный наряд №")).size(), 1);
        QVERIFY(e.notes.join(QLatin1Char('\n')).contains(QStringLiteral("45,64 р.  ← эта запись")));
        QCOMPARE(e.money, D("45.64"));
        // the command line's explanation of his month prints the same split
        const testsupport::ProgramRun run = testsupport::RunProgram(
            QStringList{QStringLiteral("--explain"), QStringLiteral("--worker"), QString::number(m_sidorov), QStringLiteral("--month"),
                        QStringLiteral("4"), QStringLiteral("--year"), QStringLiteral("2026")} + m_db->args());
        QVERIFY2(run.code == 0, qPrintable(run.err));
        for (const QString& line : e.notes) QVERIFY2(run.out.contains(line), qPrintable(line + QStringLiteral("\n---\n") + run.out));
        QVERIFY(run.out.contains(QStringLiteral("Бригадный наряд №%1").arg(id)));
    }

    // A member without a rate in the book under a rate method, and a closed month: refused, nothing kept.
    void refusedSaves() {
        refbooks::ChangeWorker(m_conn, m_sidorov, QStringLiteral("Сидоров С.С."), QStringLiteral("Слесарь"), std::nullopt);
        QVERIFY(RefusalOf([&] { journal::SaveBrigade(m_conn, Draft(SplitMethod::GradeRate)); })
                    .startsWith(QStringLiteral("У работника «Сидоров С.С.» не задана тарифная ставка")));
        QVERIFY(journal::SaveBrigade(m_conn, Draft(SplitMethod::Hours)) > 0);  // by hours he needs none
        refbooks::ChangeWorker(m_conn, m_sidorov, QStringLiteral("Сидоров С.С."), QStringLiteral("Слесарь"), D("120"));
        m_db->exec(QStringLiteral("delete from accounts_dep.brigade_order; delete from accounts_dep.smena; delete from accounts_dep.h_tabel"));

        db::Connection admin;
        admin.open(m_db->connectionString());
        monthclose::CloseMonth(admin, {4, 2026});
        QString refused;
        try {
            journal::SaveBrigade(m_conn, Draft());
        } catch (const db::DbError& e) {
            refused = e.serverText();
        }
        QVERIFY2(refused.startsWith(QStringLiteral("Месяц закрыт: апрель 2026")), qPrintable(refused));
        QCOMPARE(Counts(), QStringLiteral("0/0/0/0"));
        QVERIFY(!m_conn.inTransaction());
    }

    // A second client saves an entry of a member and holds his lock: the brigade save waits for it, then
    // writes the member's day from both entries.
    void secondClientHoldsAMember() {
        db::Connection other;
        other.open(m_db->connectionString());
        db::Transaction hold(other);
        journal::EntryDraft e = m_fx.draft(m_fx.petrov, m_saturday);
        e.hours = QStringLiteral("3");
        journal::SaveEntry(other, e);
        qint64 id = 0;
        QVERIFY(testsupport::WaitedFor(*m_db, hold, [&] { id = journal::SaveBrigade(m_conn, Draft()); }));
        QVERIFY(id > 0);
        QCOMPARE(Day(m_fx.petrov), QStringLiteral("11"));
        QCOMPARE(Counts(), QStringLiteral("1/3/4/3"));
    }

    // A member's lock held beyond the wait: the save is refused and nothing of it is kept.
    void memberLockedTooLong() {
        db::Connection other;
        other.open(m_db->connectionString());
        db::Transaction hold(other);
        journal::LockWorkers(other, {m_sidorov});
        bool busy = false;
        try {
            journal::SaveBrigade(m_conn, Draft());
        } catch (const db::DbError& e) {
            busy = e.sqlState() == QLatin1String("55P03");
        }
        hold.rollback();
        QVERIFY(busy);
        QCOMPARE(Counts(), QStringLiteral("0/0/0/0"));
    }

    // A fault at the third member's row, and a session ended there: nothing of the order is kept, a
    // change leaves the order as it was, and the same save then goes through on the same connection.
    void faultAtTheThirdMember_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("raised") << "raise exception 'сбой для проверки';";
        QTest::newRow("session ended") << "perform pg_terminate_backend(pg_backend_pid()); perform pg_sleep(10);";
    }
    void faultAtTheThirdMember() {
        QFETCH(QString, fault);
        const QString onThird = QStringLiteral("if (select count(*) from accounts_dep.brigade_member where order_id = new.order_id) = 2 "
                                               "then %1 end if;").arg(fault);
        MemberTrigger(onThird);
        QVERIFY_THROWS_EXCEPTION(db::DbError, journal::SaveBrigade(m_conn, Draft()));
        QVERIFY(!m_conn.inTransaction());
        QCOMPARE(Counts(), QStringLiteral("0/0/0/0"));
        DropTrigger();

        const qint64 id = journal::SaveBrigade(m_conn, Draft());
        const QString before = Entry(m_fx.ivanov) + Entry(m_fx.petrov) + Entry(m_sidorov) + Day(m_fx.ivanov) + Day(m_sidorov);
        MemberTrigger(onThird);
        BrigadeDraft d = Draft(SplitMethod::Hours);
        d.members[2].hours = 8;
        QVERIFY_THROWS_EXCEPTION(db::DbError, journal::SaveBrigade(m_conn, d, id));
        DropTrigger();
        QCOMPARE(Entry(m_fx.ivanov) + Entry(m_fx.petrov) + Entry(m_sidorov) + Day(m_fx.ivanov) + Day(m_sidorov), before);
        QCOMPARE(Counts(), QStringLiteral("1/3/3/3"));
        QCOMPARE(journal::SaveBrigade(m_conn, d, id), id);
        QCOMPARE(Day(m_sidorov), QStringLiteral("8"));
    }

    // A database from before brigade orders gets them by --upgrade-db, the workers keep their rows, and a
    // second run adds nothing.
    void upgrade() {
        const TestDb old;
        old.exec(QStringLiteral("insert into accounts_dep.person(fio) values ('Орлов О.О.');"
                                "drop table accounts_dep.brigade_member, accounts_dep.brigade_order;"
                                "drop function accounts_dep.brigade_month_lock();"
                                "alter table accounts_dep.person drop column f_grade_rate;"));
        const auto run = [&] { return testsupport::RunProgram({QStringLiteral("--upgrade-db"), old.name(), old.server()}); };
        const testsupport::ProgramRun first = run();
        QVERIFY2(first.code == 0, qPrintable(first.err));
        QVERIFY2(first.out.contains(QStringLiteral("Добавлено: бригадные наряды и тарифная ставка работника (brigade.sql)")), qPrintable(first.out));
        QCOMPARE(old.scalar(QStringLiteral("select count(*) || '/' || count(f_grade_rate) from accounts_dep.person where fio='Орлов О.О.'")),
                 QStringLiteral("1/0"));
        QCOMPARE(old.scalar(QStringLiteral("select count(*) from pg_trigger where tgrelid = 'accounts_dep.brigade_order'::regclass "
                                           "and not tgisinternal")),
                 QStringLiteral("4"));
        const testsupport::ProgramRun second = run();
        QCOMPARE(second.code, 0);
        QCOMPARE(second.out, QStringLiteral("Ничего не добавлено: база уже готова к работе программы.\n"));
    }

    // The server's rights follow the entries': a foreman adds an order but neither changes nor deletes
    // one, a planner adds none, an administrator does all three; a refused write leaves nothing.
    void rights() {
        QMap<app::Role, QString> logins;
        const auto login = [](app::Role r) {
            return QStringLiteral("brigade_%1_%2").arg(QCoreApplication::applicationPid()).arg(int(r));
        };
        std::map<app::Role, std::unique_ptr<db::Connection>> conn;
        for (app::Role r : {app::Role::Foremen, app::Role::Planners, app::Role::Administrators}) {
            m_db->exec(QStringLiteral("drop role if exists %1; create role %1 login password 'Пароль-1' in role %2")
                           .arg(login(r), app::GroupOf(r)));
            app::ConnectionOptions o;
            o.database = m_db->name();
            o.server = m_db->server();
            o.user = login(r);
            o.password = QStringLiteral("Пароль-1");
            conn[r] = std::make_unique<db::Connection>();
            conn[r]->open(app::BuildConnectionString(o));
        }
        const auto denied = [](const std::function<void()>& action) {
            try {
                action();
            } catch (const db::DbError& e) {
                return e.sqlState() == QLatin1String("42501");
            }
            return false;
        };
        const qint64 id = journal::SaveBrigade(*conn[app::Role::Foremen], Draft());
        QCOMPARE(Counts(), QStringLiteral("1/3/3/3"));
        QVERIFY(denied([&] { journal::SaveBrigade(*conn[app::Role::Foremen], Draft(SplitMethod::Hours), id); }));
        QVERIFY(denied([&] { journal::DeleteBrigade(*conn[app::Role::Foremen], id); }));
        QVERIFY(denied([&] { journal::SaveBrigade(*conn[app::Role::Planners], Draft()); }));
        QCOMPARE(Counts(), QStringLiteral("1/3/3/3"));
        QCOMPARE(journal::SaveBrigade(*conn[app::Role::Administrators], Draft(SplitMethod::Hours), id), id);
        QVERIFY(journal::DeleteBrigade(*conn[app::Role::Administrators], id));
        QCOMPARE(Counts(), QStringLiteral("0/0/0/0"));
        conn.clear();
        for (app::Role r : {app::Role::Foremen, app::Role::Planners, app::Role::Administrators})
            m_db->exec(QStringLiteral("drop role if exists %1").arg(login(r)));
    }

    // The worker card's grade rate: blank is none; a number with a comma or a point, at most two decimals.
    void gradeRateText() {
        QCOMPARE(refbooks::GradeRateError(QStringLiteral("  ")), QString());
        QCOMPARE(refbooks::ParseGradeRate(QStringLiteral("")), std::nullopt);
        QCOMPARE(refbooks::ParseGradeRate(QStringLiteral("150,5")), std::optional<Decimal>(D("150.5")));
        for (const char* bad : {"-1", "1,234", "abc", "10000000000"})
            QVERIFY2(!refbooks::GradeRateError(QString::fromLatin1(bad)).isEmpty(), bad);
        QCOMPARE(refbooks::WorkerGradeRate(m_conn, m_sidorov), std::optional<Decimal>(D("120")));
    }
};

QTEST_GUILESS_MAIN(TestBrigade)
#include "test_brigade.moc"
