#pragma once
// The hourly pay of a painting operator, an auxiliary worker or a hanger: the composition of other
// workers' output and hour records it is derived from, its exact price and pay, and the save.
#include "db/Decimal.h"

#include <QDate>
#include <QLocale>
#include <QString>

namespace db { class Connection; class Dataset; class FieldValue; }

namespace journal {

// The three roles of the pay window. The role, not its factor, decides the code that is written.
enum class PayRole { Painting, Auxiliary, Hanging };
// The reserved code written as product, operation and colour of the pay entry: 7780, 7781, 7784.
int RoleCode(PayRole role);
// The role's factor in tenths: 12, 7, 4.
int RoleFactorTenths(PayRole role);
// The window title set by the opener ("Оператор покраски (134)", "Подсобный рабочий (134)"); the
// hanging role keeps the title it was switched from, so it has none of its own.
QString RoleTitle(PayRole role);
// The role and its factor, for the window's role line: "Навеска, коэффициент 0,4".
QString RoleText(PayRole role, const QLocale& locale = QLocale());

// amount ÷ hours to kopecks, rounded once from the exact quotient, halves to the even neighbour.
// Hours must be above 0.
db::Decimal RatePerHour(const db::Decimal& amount, const db::Decimal& hours);

// The hourly price A ÷ T × factor and the pay H × A ÷ T × factor, each rounded once to kopecks
// (halves to even) from the exact quotient. No hours in the composition: both 0.
struct PayFigures {
    db::Decimal price;
    db::Decimal pay;
    bool operator==(const PayFigures&) const = default;
};
PayFigures ComputePay(const db::Decimal& amount, const db::Decimal& hours, qint64 hoursWorked, PayRole role);

// The composition's totals as the totals statement gives them.
struct CompositionTotals {
    qint64 items = 0;
    db::Decimal amount;  // Σ rate × hours
    db::Decimal hours;   // Σ hours
};
CompositionTotals TotalsOf(const db::Dataset& totals);

// The statements are journal::Sql()'s composition, compositionTotals and operationChoice. Composition
// rows belong to the worker whose pay is computed (p_id) and to this client (owner = the running
// program's staging mark): two foremen never see or drop each other's rows. The composition list:
// w_fio, id_p, id, vid, color, f_time, f_count (the item's amount); the totals: cnt, f_count (amount),
// f_time (hours); the operation choice (i_smena, d_date): the outputs of the date and shift, one row per
// worker, operation kind and colour, with the summed amount f_summ and hours t_time.

// Adds the current row of the operation choice (w_id, v_id, color, f_summ, t_time) to the worker's
// composition, at the group's amount per hour. Adds the current row of the hours list (id_p, id_o,
// price, cnt) at the record's price. A row without hours, or no worker chosen, is refused (db::Refused)
// and nothing is written; an empty or closed list adds nothing (answer false).
bool AddOperationItem(db::Connection& conn, const QString& owner, qint64 payWorker, const db::Dataset& group);
bool AddHoursItem(db::Connection& conn, const QString& owner, qint64 payWorker, const db::Dataset& record);
// Drops one item of this client's composition.
void DropPaintingItem(db::Connection& conn, const QString& owner, qint64 itemId);
// Drops this client's whole composition (whatever worker it was gathered for).
void DropComposition(db::Connection& conn, const QString& owner);

// The limits of the hours worked.
inline constexpr int kMinPayHours = 1;
inline constexpr int kMaxPayHours = 24;

struct PayDraft {
    qint64 workerId = 0;
    PayRole role = PayRole::Painting;
    QDate date;       // the journal's date
    int smena = 1;    // the journal's shift view, 1..4
    QString hours;    // the text of "Отработано (ч.)"
};
struct PayResult {
    qint64 entryId = 0;  // 0: the composition had no items and nothing was written
    PayFigures figures;
};
// Saves the pay as one transaction under the worker's lock: the pay entry in accounts_dep.smena (one
// piece at the pay, the role's code as product, operation and colour, the hours worked, status "no",
// today as the entry date), the worker's day in his shift time-sheet row, and this client's
// composition for him cleared. The pay is computed from the composition as it stands, exactly as the
// window shows it. Refusals (db::Refused, nothing written): no worker, hours outside 1..24, no hours
// in the composition, the worker deleted from the reference book meanwhile.
PayResult SavePay(db::Connection& conn, const QString& owner, const PayDraft& d);

}  // namespace journal
