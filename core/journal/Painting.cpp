#include "core/journal/Painting.h"
#include "db/Command.h"
#include "db/Dataset.h"
#include "db/DbError.h"
#include "db/Transaction.h"
#include "core/journal/ShiftDay.h"

#include <QRegularExpression>

namespace journal {

namespace {
using db::Decimal;

const QString kNoWorker = QStringLiteral("Сначала выберите работника (кнопка «...»).");

void InsertItem(db::Connection& conn, const QString& owner, qint64 payWorker, qint64 itemWorker, qint64 kind, const Decimal& rate,
                const Decimal& hours, qint64 color) {
    db::Command ins(conn, QStringLiteral("insert into accounts_dep.painting_temp(id_p, id_w, v_id, f_count, f_time, color, s_owner) "
                                              "values(:p_id, :w_id, :v_id, :rate::numeric, :hours::numeric, :color, :owner)"));
    ins.setParam(QStringLiteral("p_id"), payWorker);
    ins.setParam(QStringLiteral("w_id"), itemWorker);
    ins.setParam(QStringLiteral("v_id"), kind);
    // exact texts with a point, whatever the user's separator
    ins.setParam(QStringLiteral("rate"), rate.toString(u".", 2));
    ins.setParam(QStringLiteral("hours"), hours.toString());
    ins.setParam(QStringLiteral("color"), color);
    ins.setParam(QStringLiteral("owner"), owner);
    ins.execute();
}
}  // namespace

int RoleCode(PayRole role) {
    switch (role) {
    case PayRole::Painting: return 7780;
    case PayRole::Auxiliary: return 7781;
    case PayRole::Hanging: return 7784;
    }
    return 7780;
}

int RoleFactorTenths(PayRole role) {
    switch (role) {
    case PayRole::Painting: return 12;
    case PayRole::Auxiliary: return 7;
    case PayRole::Hanging: return 4;
    }
    return 12;
}

QString RoleTitle(PayRole role) {
    switch (role) {
    case PayRole::Painting: return QStringLiteral("Оператор покраски (134)");
    case PayRole::Auxiliary: return QStringLiteral("Подсобный рабочий (134)");
    case PayRole::Hanging: return QString();
    }
    return QString();
}

QString RoleText(PayRole role, const QLocale& locale) {
    const int f = RoleFactorTenths(role);
    const QString factor = QString::number(f / 10) + locale.decimalPoint() + QString::number(f % 10);
    QString name;
    switch (role) {
    case PayRole::Painting: name = QStringLiteral("Оператор покраски"); break;
    case PayRole::Auxiliary: name = QStringLiteral("Подсобный рабочий"); break;
    case PayRole::Hanging: name = QStringLiteral("Навеска"); break;
    }
    return name + QStringLiteral(", коэффициент ") + factor;
}

Decimal RatePerHour(const Decimal& amount, const Decimal& hours) {
    if (hours.sign() <= 0) throw db::UsageError(QStringLiteral("Цена часа без часов"));
    return Decimal::Quotient(amount, hours, 2, db::Rounding::HalfEven);
}

PayFigures ComputePay(const Decimal& amount, const Decimal& hours, qint64 hoursWorked, PayRole role) {
    if (hours.sign() <= 0) return {};
    // A × f / (T × 10) with f in tenths: products by whole numbers are exact, the quotient rounds once
    const Decimal tenths(RoleFactorTenths(role)), den = hours * Decimal(10);
    PayFigures f;
    f.price = Decimal::Quotient(amount * tenths, den, 2, db::Rounding::HalfEven);
    f.pay = Decimal::Quotient(amount * tenths * Decimal(hoursWorked), den, 2, db::Rounding::HalfEven);  // not from the price
    return f;
}

CompositionTotals TotalsOf(const db::Dataset& totals) {
    CompositionTotals t;
    if (!totals.isOpen() || totals.isEmpty()) return t;
    t.items = totals.field(QStringLiteral("cnt")).asInt64();
    t.amount = Decimal::Of(totals.field(QStringLiteral("f_count")));
    t.hours = Decimal::Of(totals.field(QStringLiteral("f_time")));
    return t;
}

QString CompositionSql() {
    // The included worker is found by his id or by his ERP code, as the operation choice finds him,
    // and the kind by a left join: an item counted in the totals is always listed.
    return QStringLiteral(
        "SELECT p.s_caption w_fio, pt.id_p, pt.id, vo.vid, pt.color, pt.f_time, (pt.f_count*pt.f_time)::t_money f_count\n"
        "FROM accounts_dep.painting_temp pt LEFT JOIN accounts_dep.vid_oper vo ON vo.id=pt.v_id\n"
        "LEFT JOIN LATERAL (SELECT p.s_caption FROM cmn_contractor.person p WHERE p.id=pt.id_w OR p.s_code::t_id=pt.id_w\n"
        "ORDER BY p.id=pt.id_w DESC LIMIT 1) p ON true\n"
        "where pt.id_p =:p_id and pt.s_owner=:owner\n"
        "order by pt.id");
}

QString CompositionTotalsSql() {
    return QStringLiteral(
        "SELECT count(*) cnt, coalesce(sum(pt.f_count*pt.f_time), 0) f_count, coalesce(sum(pt.f_time), 0) f_time "
        "FROM accounts_dep.painting_temp pt where pt.id_p =:p_id and pt.s_owner=:owner");
}

QString OperationChoiceSql() {
    // Groups without hours are listed too (the condition stays commented out); choosing one is refused.
    return QStringList{
        QStringLiteral("select person.s_caption p_fio, s.w_id, sum(s.cena*(s.kol_vo-s.brak))::numeric(100,2) as f_summ, "
                       "sum(s.\"time\") as t_time,"),
        QStringLiteral(" vid_oper.vid, oper.naimen,  color, s.\"data\", s.smena, vid_oper.id v_id"),
        QStringLiteral("from cmn_contractor.person person, accounts_dep.izdel,accounts_dep.oper,accounts_dep.smena s,accounts_dep.vid_oper"),
        QStringLiteral("where s.i_id=izdel.id and s.o_id=oper.id and (w_id=person.id or s_code::t_id=w_id) and "),
        QStringLiteral("oper.vid=vid_oper.id and s.smena=:i_smena and s.data=:d_date --and s.\"time\" >0 "),
        QStringLiteral("group by s.data, s.smena, s.w_id, vid_oper.vid, oper.naimen,  color, vid_oper.id,person.s_caption"),
        QStringLiteral("order by p_fio, oper.naimen, color"),
    }.join(QLatin1Char('\n'));
}

bool AddOperationItem(db::Connection& conn, const QString& owner, qint64 payWorker, const db::Dataset& group) {
    if (payWorker <= 0) throw db::Refused(kNoWorker);
    if (!group.isOpen() || group.isEmpty()) return false;
    const Decimal hours = Decimal::Of(group.field(QStringLiteral("t_time")));
    if (hours.sign() <= 0)
        throw db::Refused(QStringLiteral("У выбранной операции нет часов: цену часа посчитать нельзя. Выберите другую строку."));
    InsertItem(conn, owner, payWorker, group.field(QStringLiteral("w_id")).asInt64(), group.field(QStringLiteral("v_id")).asInt64(),
               RatePerHour(Decimal::Of(group.field(QStringLiteral("f_summ"))), hours), hours,
               group.field(QStringLiteral("color")).asInt64());
    return true;
}

bool AddHoursItem(db::Connection& conn, const QString& owner, qint64 payWorker, const db::Dataset& record) {
    if (payWorker <= 0) throw db::Refused(kNoWorker);
    if (!record.isOpen() || record.isEmpty()) return false;
    const Decimal hours = Decimal::Of(record.field(QStringLiteral("cnt")));
    if (hours.sign() <= 0)
        throw db::Refused(QStringLiteral("У выбранной записи нет часов: она не входит в расчёт. Выберите другую строку."));
    // the record's price to kopecks
    InsertItem(conn, owner, payWorker, record.field(QStringLiteral("id_p")).asInt64(), record.field(QStringLiteral("id_o")).asInt64(),
               Decimal::Of(record.field(QStringLiteral("price"))).rounded(2, db::Rounding::HalfEven), hours, 0);
    return true;
}

void DropPaintingItem(db::Connection& conn, const QString& owner, qint64 itemId) {
    db::Command del(conn, QStringLiteral("DELETE FROM accounts_dep.painting_temp WHERE id=:id and s_owner=:owner"));
    del.setParam(QStringLiteral("id"), itemId);
    del.setParam(QStringLiteral("owner"), owner);
    del.execute();
}

void DropComposition(db::Connection& conn, const QString& owner) {
    db::Command del(conn, QStringLiteral("DELETE FROM accounts_dep.painting_temp WHERE s_owner=:owner"));
    del.setParam(QStringLiteral("owner"), owner);
    del.execute();
}

PayResult SavePay(db::Connection& conn, const QString& owner, const PayDraft& d) {
    PayResult r;
    if (d.workerId <= 0) throw db::Refused(kNoWorker);
    if (d.smena < 1 || d.smena > 4 || !d.date.isValid())
        throw db::UsageError(QStringLiteral("Смена %1 или дата вне журнала").arg(d.smena));
    // a refusal leaves the scope: the transaction rolls back and lets the lock go before the message
    // waits for the user
    db::Transaction tx(conn);
    LockWorkers(conn, {d.workerId});
    db::Dataset totals(conn);
    totals.setSql(CompositionTotalsSql());
    totals.setParam(QStringLiteral("p_id"), d.workerId);
    totals.setParam(QStringLiteral("owner"), owner);
    totals.open();
    const CompositionTotals t = TotalsOf(totals);
    if (t.items == 0) return r;  // nothing gathered: nothing to write
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,2}$"));
    const QString hoursText = d.hours.trimmed();
    const int hours = digits.match(hoursText).hasMatch() ? hoursText.toInt() : -1;
    if (hours < kMinPayHours || hours > kMaxPayHours)
        throw db::Refused(QStringLiteral("Поле «Отработано (ч.)»: укажите от %1 до %2 часов!").arg(kMinPayHours).arg(kMaxPayHours));
    if (t.hours.sign() <= 0) throw db::Refused(QStringLiteral("В составе нет часов: цену часа посчитать нельзя."));
    db::Dataset exists(conn);
    exists.setSql(QStringLiteral("select count(*) as cnt from cmn_contractor.person where id=:w or s_code=:code"));
    exists.setParam(QStringLiteral("w"), d.workerId);
    exists.setParam(QStringLiteral("code"), QString::number(d.workerId));
    exists.open();
    if (exists.field(QStringLiteral("cnt")).asInt64() == 0)
        throw db::Refused(QStringLiteral("Работник удалён из справочника другим пользователем. Выберите работника заново."));
    r.figures = ComputePay(t.amount, t.hours, hours, d.role);

    db::Dataset ins(conn);
    ins.setSql(QStringLiteral("insert into accounts_dep.SMENA(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, time, "
                              "vvod, ok, prize, id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use) values("
                              ":w, :code, :code, :pay::float8, 1, 0, :d::date, :s, :code, :h::integer, :today::date, "
                              "'no', 0, 0, 0, 0, 0, 0) returning id as cur_id"));
    ins.setParam(QStringLiteral("w"), d.workerId);
    ins.setParam(QStringLiteral("code"), RoleCode(d.role));
    ins.setParam(QStringLiteral("pay"), r.figures.pay.toString(u".", 2));
    ins.setParam(QStringLiteral("d"), d.date);
    ins.setParam(QStringLiteral("s"), d.smena);
    ins.setParam(QStringLiteral("h"), hours);
    ins.setParam(QStringLiteral("today"), QDate::currentDate());
    ins.open();
    r.entryId = ins.field(QStringLiteral("cur_id")).asInt64();
    RecomputeShiftDay(conn, d.workerId, d.smena, d.date);
    db::Command clear(conn, QStringLiteral("DELETE FROM accounts_dep.painting_temp WHERE id_p=:p_id and s_owner=:owner"));
    clear.setParam(QStringLiteral("p_id"), d.workerId);
    clear.setParam(QStringLiteral("owner"), owner);
    clear.execute();
    tx.commit();
    return r;
}

}  // namespace journal
