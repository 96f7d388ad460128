#pragma once
// Statements behind the journal that keep entries and the shift time-sheet rows in step.
#include "db/Locks.h"

#include <QDate>
#include <QString>
#include <functional>
#include <vector>

namespace db { class Connection; class Dataset; }

namespace journal {

// The status an entry gets from the acceptance toggle: accepted ("ok", "да") becomes "no",
// anything else becomes "ok".
QString ToggledStatus(const QString& ok);
bool IsAccepted(const QString& ok);

// The workers' locks live in the database layer (db/Locks.h).
using db::kWorkerLockSpace;
using db::LockWorkers;

// The namespace of the advisory locks of a time-sheet month (key year * 100 + month). Every write of
// time-sheet days holds the locks of its months shared; a month's rebuild holds its lock exclusively,
// so a rebuild and the day writes of the editing windows never interleave.
inline constexpr int kMonthLockSpace = 7012;
void LockMonthsShared(db::Connection& conn, const std::vector<QDate>& daysInMonths);
void LockMonthExclusive(db::Connection& conn, int month, int year);

// The most hours a time-sheet day cell holds (the day columns are small integers).
inline constexpr qint64 kMaxDayCell = 32767;

// One worker's day in one shift.
struct ShiftDayKey {
    qint64 worker = 0;
    int smena = 1;
    QDate date;
    auto operator<=>(const ShiftDayKey& o) const {
        if (worker != o.worker) return worker <=> o.worker;
        if (smena != o.smena) return smena <=> o.smena;
        return date.toJulianDay() <=> o.date.toJulianDay();
    }
    bool operator==(const ShiftDayKey&) const = default;
};

// A family of month rows of accounts_dep.h_tabel: the columns that key its rows besides w_id, month and
// year, and where the hours of a day come from. Piecework rows are keyed by the shift and summed from the
// shift entries; rows of hour records by kind, night flag and group, summed from accounts_dep.fatigue.
struct DayRowFamily {
    struct Key {
        QString column;  // the h_tabel column
        QString alias;   // its name in the statement, also the name of its array parameter
    };
    std::vector<Key> keys;
    // What every row of the family has besides its keys, as a condition on h (empty for nothing).
    QString rowCondition;
    // The hours of one day: a sub-select over days.w, days.<alias> of each key and days.d.
    QString total;
    // The refusal for a day whose total does not fit the cell; gets the row (w, the aliases, d, tim).
    std::function<QString(const db::Dataset& over)> tooLarge;
};
// One day of one row of a family: the worker, the values of the family's keys in order, the date.
struct DayKey {
    qint64 worker = 0;
    std::vector<qint64> keys;
    QDate date;
};

// The piecework rows: keyed by the shift, the hours of the worker's entries of that shift and day.
const DayRowFamily& ShiftRows();
// The statement that writes the totals of the days (arrays :w, one per key, :d) into the family's rows
// and removes the touched rows left without hours on every day.
QString RewriteDaysSql(const DayRowFamily& family);
// The first touched day whose total does not fit a cell (w, the aliases, d, tim), if any.
QString DayOverSql(const DayRowFamily& family);

// Writes each day's total into its month row of the family: a day without entries left is cleared
// (null), a day whose entries have 0 hours holds 0, the row's other days stay; a missing row is created
// when a day has entries, and a row left with no day at all is removed, as a month's rebuild leaves it.
// Set-based: a check and one statement however many days. Runs under the workers' locks; a total that
// does not fit the cell is refused (db::Refused) and nothing is written.
void RewriteDays(db::Connection& conn, const DayRowFamily& family, const std::vector<DayKey>& days);

// Writes each worker's hours of the shift and date into the month's shift row of accounts_dep.h_tabel:
// the sum of his entries' hours (RewriteDays over the piecework rows).
void RecomputeShiftDays(db::Connection& conn, const std::vector<ShiftDayKey>& days);
inline void RecomputeShiftDay(db::Connection& conn, qint64 wId, int smena, const QDate& date) {
    RecomputeShiftDays(conn, {ShiftDayKey{wId, smena, date}});
}

// Deletes one entry and rewrites its worker's day in the shift row, in one transaction under the
// worker's lock. Answers false when the entry was already gone.
bool DeleteEntry(db::Connection& conn, qint64 entryId);

// Deletes every entry of a product and rewrites each day they leave, under the locks of their
// workers, inside the caller's transaction. Answers how many entries went.
qint64 DeleteProductEntries(db::Connection& conn, qint64 productId);

}  // namespace journal
