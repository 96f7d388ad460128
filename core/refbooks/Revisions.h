#pragma once
// Norm tiers by date and price revisions: the tier set of an operation in force on a day, every
// operation's sets for pricing entries of many days, an operation's tier history; a revision (new tiers
// of some operations from a later day) checked, set in one transaction, and its what-if: a month's
// entries of those operations priced again at the new tiers with their own factors, the change per
// worker, per nomenclature group and in total, also as a workbook.
#include "core/timesheets/SheetMonth.h"
#include "db/Decimal.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

namespace db { class Connection; }
namespace excel { class ExcelRef; }

namespace refbooks {

// The tier set of an operation in force on a day: its first day (null: from the beginning), its
// smallest price (the base price an entry gets) and how many tiers it has; found is false when the
// operation has no tier on that day.
struct TierSetOn {
    bool found = false;
    QDate from;
    db::Decimal basePrice;
    int count = 0;
};
TierSetOn TierOn(db::Connection& conn, qint64 operId, const QDate& day);

// The piece price of an entry moved from the day it was priced for to another day: priced anew from
// the tiers in force on the new day (with the day-off and shift factors) when another tier set holds
// then, else only moved to the new day's day-off flag (journal::RepriceForDay). base is the new set's
// smallest price when it was priced anew.
struct DatedPrice {
    db::Decimal price;
    std::optional<db::Decimal> base;
};
DatedPrice RepriceForDate(db::Connection& conn, qint64 operId, const db::Decimal& price, const QDate& pricedOn, bool pricedDayOff,
                          const QDate& day, bool dayOff, int smenaNo);

// Every operation's tier sets with their smallest prices, read once: the base price of an entry of
// any day without a statement per entry.
class TierPrices {
public:
    void read(db::Connection& conn);
    // The smallest price of the set in force on the day; empty when the operation has none then.
    std::optional<db::Decimal> baseOn(qint64 operId, const QDate& day) const;

private:
    // per operation, its sets by first day ascending (from the beginning first, as an invalid date)
    std::unordered_map<qint64, std::vector<std::pair<QDate, db::Decimal>>> m_sets;
};

// One tier of an operation's history.
struct TierHistoryRow {
    qint64 id = 0;
    QDate from;  // null: from the beginning
    qint64 norma = 0;
    db::Decimal price;
    qint64 prize = 0;
    bool inForce = false;  // the tier belongs to the set in force on the day asked
};
// Every tier of the operation, the earliest sets first.
std::vector<TierHistoryRow> TierHistory(db::Connection& conn, qint64 operId, const QDate& day);
// "с начала" or "с 01.02.2027".
QString TierFromText(const QDate& from);

// A revision: for each operation its new tiers, in force from the day given.
struct RevisionTier {
    qint64 norma = 0;
    db::Decimal price;
    qint64 prize = 0;
};
struct Revision {
    QDate from;
    std::map<qint64, std::vector<RevisionTier>> tiers;  // by operation
};

// A tier as typed: the norm and the bonus whole numbers from 0 (the bonus empty: 0), the price a
// number from 0 with "," or "." before its fraction. Bad input is refused (db::Refused) with the reason.
RevisionTier ParseTier(const QString& norma, const QString& price, const QString& prize);

// Why the revision cannot be set (db::Refused, with the reason for the user): no day, a closed month
// at or after the day's month (the month lock's words), a day not after today, no operation, an operation unknown or
// reserved for the program (hour kinds, pay entries), an operation without tiers, a negative number.
void CheckRevision(db::Connection& conn, const Revision& r, const QDate& today = QDate::currentDate());
// Sets the revision in one transaction under the operations' row locks: each operation's tiers of
// that day are replaced by the new ones (a revision of the same day set again replaces it); the norm
// rows' writes go into the change history. Answers the number of tiers written. Refusals as
// CheckRevision, nothing written.
int SetRevision(db::Connection& conn, const Revision& r, const QDate& today = QDate::currentDate());

// Cancels a revision of one operation not yet in force: its tiers from the day given are deleted in one
// transaction (the history keeps them). Refused (db::Refused) for a day not after today, a day in a
// closed month, or a day the operation has no tiers from. Answers the number of tiers deleted.
int CancelRevision(db::Connection& conn, qint64 operId, const QDate& from, const QDate& today = QDate::currentDate());

// A revision typed as a table (a file): the header names the columns Операция (the operation's id, or
// "марка; вид; Готовая продукция|Заготовки" as the price list writes it), Норматив, Цена, Премия
// (empty: 0); one row per tier. Refused rows are listed "Строка N: reason" in refusals, the others kept.
Revision RevisionFromTable(db::Connection& conn, const QStringList& header, const QList<QPair<int, QStringList>>& rows,
                           const QDate& from, QStringList& refusals);

// The month a what-if looks at by default: the calendar month before the revision's day.
timesheets::SheetMonth WhatIfMonth(const QDate& from);

struct WhatIfLine {
    qint64 entryId = 0;
    QDate date;
    int smena = 1;
    qint64 workerId = 0;
    QString worker;
    qint64 groupId = 0;
    QString group;
    qint64 operId = 0;
    QString pieces;  // exact text
    qint64 defects = 0;
    bool dayOff = false;
    db::Decimal oldPrice, newPrice;  // the stored price; the new tiers' with the entry's factors, as stored
    db::Decimal before, after;       // (pieces - defects) × price, exactly
};
struct WhatIfSum {
    qint64 id = 0;
    QString name;
    int entries = 0;
    db::Decimal before, after;
    db::Decimal change() const { return after - before; }
};
struct WhatIf {
    timesheets::SheetMonth month;
    QDate from;
    std::vector<WhatIfLine> lines;
    std::vector<WhatIfSum> byWorker, byGroup;  // by name
    WhatIfSum total;
};
// The month's entries of the revision's operations priced again: the new tiers' smallest price, × 2 on
// a day off of the calendar, × 1.2 in shift 3 or × 1.5 in overtime, stored to 4 places as the entry
// save stores it; the amounts before (the stored price) and after.
WhatIf ComputeWhatIf(db::Connection& conn, const Revision& r, const timesheets::SheetMonth& m);

// The what-if as text lines (per worker, per group, total) and as a workbook (ExcelVisible(1) saves it).
QStringList WhatIfText(const WhatIf& w);
void WriteWhatIfWorkbook(const WhatIf& w, excel::ExcelRef& xl);
// The workbook into the file path (.xlsx), written beside it and moved onto it once whole; a failure is
// refused (db::Refused).
void WriteWhatIfFile(const WhatIf& w, const QString& path);
// Money to kopecks as the what-if shows it ("1 234,56"), halves away from zero.
QString WhatIfMoney(const db::Decimal& d);

}  // namespace refbooks
