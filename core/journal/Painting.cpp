/*
 * Builds a role-based hourly pay from a per-client composition of items and saves it as one
 * journal entry. Items enter the composition through AddOperationItem and AddHoursItem, each
 * writing a per-hour rate and hours via InsertItem, tagged with the owner mark. DropPaintingItem
 * and DropComposition remove them. SavePay reads the composition's totals for one worker and
 * computes price and pay with ComputePay from the role's factor in tenths. It inserts the entry,
 * recomputes the worker's shift day and clears his items, all under his lock in one transaction.
 */
#include "core/journal/Painting.h"
#include "core/journal/Statements.h"
#include "db/Command.h"
#include "db/Dataset.h"
#include "db/DbError.h"
#include "db/ReservedCodes.h"
#include "db/Transaction.h"
#include "core/journal/ShiftDay.h"

#include <QRegularExpression>

namespace journal {

namespace {
using db::Decimal;

// Shared by the three entry points that refuse when no pay worker is chosen.
const QString kNoWorker = QStringLiteral("Сначала выберите работника (кнопка «...»).");

// payWorker is the worker the pay is gathered for; itemWorker is the worker whose output or hours
// the item comes from.
void InsertItem(db::Connection& conn, const QString& owner, qint64 payWorker, qint64 itemWorker, qint64 kind, const Decimal& rate,
                const Decimal& hours, qint64 color) {
    db::Command ins(conn, Sql().addPaintingItem);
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
    case PayRole::Painting: return db::kPaintingOperatorPay;
    case PayRole::Auxiliary: return db::kHelperPay;
    case PayRole::Hanging: return db::kHangingPay;
    }
    // Reached only for a value outside the enum's three cases, which then gets the painting code;
    // the same holds for the factor and title below.
    return db::kPaintingOperatorPay;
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
    // Built from the tenths by hand so the separator follows the locale: 4 gives "0" + "," + "4" =
    // "0,4" in a comma locale, and 12 gives "1.2" in a point locale.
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
    // Non-positive hours are a caller error here; AddOperationItem refuses such rows with a user
    // message before calling.
    if (hours.sign() <= 0) throw db::UsageError(QStringLiteral("Цена часа без часов"));
    // Example: 1000 over 3 hours is 333.333…, rounded once to 333.33.
    return Decimal::Quotient(amount, hours, 2, db::Rounding::HalfEven);
}

PayFigures ComputePay(const Decimal& amount, const Decimal& hours, qint64 hoursWorked, PayRole role) {
    // Zero or negative hours return default figures instead of dividing.
    if (hours.sign() <= 0) return {};
    // A × f / (T × 10) with f in tenths: products by whole numbers are exact, the quotient rounds once
    const Decimal tenths(RoleFactorTenths(role)), den = hours * Decimal(10);
    PayFigures f;
    f.price = Decimal::Quotient(amount * tenths, den, 2, db::Rounding::HalfEven);
    // Example: amount 100, hours 3, auxiliary factor 7 gives den 30; price is 700 / 30 = 23.333… →
    // 23.33; pay for 8 hours is 5600 / 30 = 186.666… → 186.67, whereas 23.33 × 8 would give
    // 186.64.
    f.pay = Decimal::Quotient(amount * tenths * Decimal(hoursWorked), den, 2, db::Rounding::HalfEven);  // not from the price
    return f;
}

CompositionTotals TotalsOf(const db::Dataset& totals) {
    CompositionTotals t;
    // A closed or empty totals dataset yields zero items, which SavePay treats as nothing to
    // write.
    if (!totals.isOpen() || totals.isEmpty()) return t;
    t.items = totals.field(QStringLiteral("cnt")).asInt64();
    t.amount = Decimal::Of(totals.field(QStringLiteral("f_count")));
    t.hours = Decimal::Of(totals.field(QStringLiteral("f_time")));
    return t;
}

bool AddOperationItem(db::Connection& conn, const QString& owner, qint64 payWorker, const db::Dataset& group) {
    if (payWorker <= 0) throw db::Refused(kNoWorker);
    // Answered false before any check of hours or insert.
    if (!group.isOpen() || group.isEmpty()) return false;
    const Decimal hours = Decimal::Of(group.field(QStringLiteral("t_time")));
    if (hours.sign() <= 0)
        throw db::Refused(QStringLiteral("У выбранной операции нет часов: цену часа посчитать нельзя. Выберите другую строку."));
    // The rate is the group's summed amount per hour, rounded to kopecks by RatePerHour; hours
    // were checked positive above, so that call does not throw.
    InsertItem(conn, owner, payWorker, group.field(QStringLiteral("w_id")).asInt64(), group.field(QStringLiteral("v_id")).asInt64(),
               RatePerHour(Decimal::Of(group.field(QStringLiteral("f_summ"))), hours), hours,
               group.field(QStringLiteral("color")).asInt64());
    return true;
}

bool AddHoursItem(db::Connection& conn, const QString& owner, qint64 payWorker, const db::Dataset& record) {
    if (payWorker <= 0) throw db::Refused(kNoWorker);
    if (!record.isOpen() || record.isEmpty()) return false;
    // cnt is the record's hours; the item is written with colour 0.
    const Decimal hours = Decimal::Of(record.field(QStringLiteral("cnt")));
    if (hours.sign() <= 0)
        throw db::Refused(QStringLiteral("У выбранной записи нет часов: она не входит в расчёт. Выберите другую строку."));
    // the record's price to kopecks
    InsertItem(conn, owner, payWorker, record.field(QStringLiteral("id_p")).asInt64(), record.field(QStringLiteral("id_o")).asInt64(),
               Decimal::Of(record.field(QStringLiteral("price"))).rounded(2, db::Rounding::HalfEven), hours, 0);
    return true;
}

void DropPaintingItem(db::Connection& conn, const QString& owner, qint64 itemId) {
    // The owner parameter limits the delete to this client's rows, so an id from another client's
    // composition is left alone.
    db::Command del(conn, Sql().dropPaintingItem);
    del.setParam(QStringLiteral("id"), itemId);
    del.setParam(QStringLiteral("owner"), owner);
    del.execute();
}

void DropComposition(db::Connection& conn, const QString& owner) {
    db::Command del(conn, Sql().dropComposition);
    del.setParam(QStringLiteral("owner"), owner);
    del.execute();
}

PayResult SavePay(db::Connection& conn, const QString& owner, const PayDraft& d) {
    PayResult r;
    if (d.workerId <= 0) throw db::Refused(kNoWorker);
    // Shift and date outside the journal are thrown as UsageError, unlike a missing worker, which
    // is a user refusal.
    if (d.smena < 1 || d.smena > 4 || !d.date.isValid())
        throw db::UsageError(QStringLiteral("Смена %1 или дата вне журнала").arg(d.smena));
    // a refusal leaves the scope: the transaction rolls back and lets the lock go before the message
    // waits for the user
    db::Transaction tx(conn);
    LockWorkers(conn, {d.workerId});
    db::Dataset totals(conn, Sql().compositionTotals);
    totals.setParam(QStringLiteral("p_id"), d.workerId);
    totals.setParam(QStringLiteral("owner"), owner);
    totals.open();
    const CompositionTotals t = TotalsOf(totals);
    // Returned before the hours text is checked: with no items, even an invalid hours box gives
    // entryId 0 and no error.
    if (t.items == 0) return r;  // nothing gathered: nothing to write
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,2}$"));
    const QString hoursText = d.hours.trimmed();
    // One or two digits only; anything else maps to -1 so the range test refuses it. Example: "08"
    // is 8 and passes, while "100" or "7.5" becomes -1.
    const int hours = digits.match(hoursText).hasMatch() ? hoursText.toInt() : -1;
    if (hours < kMinPayHours || hours > kMaxPayHours)
        throw db::Refused(QStringLiteral("Поле «Отработано (ч.)»: укажите от %1 до %2 часов!").arg(kMinPayHours).arg(kMaxPayHours));
    // Checked before ComputePay, which would otherwise quietly return zeros for a composition
    // without hours.
    if (t.hours.sign() <= 0) throw db::Refused(QStringLiteral("В составе нет часов: цену часа посчитать нельзя."));
    db::Dataset exists(conn, Sql().erpWorkerCount);
    exists.setParam(QStringLiteral("w"), d.workerId);
    // The same worker id is passed both as a number and as its decimal text for the code
    // parameter.
    exists.setParam(QStringLiteral("code"), QString::number(d.workerId));
    exists.open();
    if (exists.field(QStringLiteral("cnt")).asInt64() == 0)
        throw db::Refused(QStringLiteral("Работник удалён из справочника другим пользователем. Выберите работника заново."));
    // one pay entry of a role per worker, day and shift, as the entry editor keeps it: a second client
    // saving the same pay meanwhile waited for the lock above and is refused here
    db::Dataset same(conn, Sql().duplicates);
    same.setParam(QStringLiteral("w"), d.workerId);
    // Product, operation and colour all take the role's code, matching what the insert writes
    // below.
    for (const char* code : {"i", "o", "c"}) same.setParam(QLatin1String(code), RoleCode(d.role));
    same.setParam(QStringLiteral("d"), d.date);
    same.setParam(QStringLiteral("s"), d.smena);
    same.setParam(QStringLiteral("self"), 0);
    same.open();
    if (same.field(QStringLiteral("cnt")).asInt64() > 0)
        throw db::Refused(QStringLiteral("Позиция с такими параметрами уже заведена!"));
    // Computed only after every refusal has passed, from the totals read under the lock.
    r.figures = ComputePay(t.amount, t.hours, hours, d.role);

    // one piece at the pay, the role's code as product, operation and colour
    db::Dataset ins(conn, Sql().insertEntry);
    ins.setParam(QStringLiteral("w"), d.workerId);
    for (const char* code : {"i", "o", "c"}) ins.setParam(QLatin1String(code), RoleCode(d.role));
    ins.setParam(QStringLiteral("p"), r.figures.pay.toString(u".", 2));
    // Quantity "1" with the pay as price, so the single piece carries the whole pay.
    ins.setParam(QStringLiteral("k"), QStringLiteral("1"));
    ins.setParam(QStringLiteral("b"), 0);
    ins.setParam(QStringLiteral("d"), d.date);
    ins.setParam(QStringLiteral("s"), d.smena);
    ins.setParam(QStringLiteral("h"), hours);
    // Today is the entry's creation date, separate from d, the journal day the pay belongs to.
    ins.setParam(QStringLiteral("today"), QDate::currentDate());
    ins.open();
    r.entryId = ins.field(QStringLiteral("cur_id")).asInt64();
    // Runs after the insert so the recomputed day includes the new entry, and inside the same
    // transaction so a failure undoes both.
    RecomputeShiftDay(conn, d.workerId, d.smena, d.date);
    // Only this worker's items under this owner are cleared; items this client gathered for other
    // workers remain.
    db::Command clear(conn, Sql().dropWorkerComposition);
    clear.setParam(QStringLiteral("p_id"), d.workerId);
    clear.setParam(QStringLiteral("owner"), owner);
    clear.execute();
    tx.commit();
    return r;
}

}  // namespace journal
