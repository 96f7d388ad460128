#pragma once
// Statements behind the journal that keep entries and the shift time-sheet rows in step.
#include <QDate>
#include <QString>
#include <vector>

namespace db { class Connection; }

namespace journal {

// The status an entry gets from the acceptance toggle: accepted ("ok", "да") becomes "no",
// anything else becomes "ok".
QString ToggledStatus(const QString& ok);
bool IsAccepted(const QString& ok);

// The namespace of the advisory locks that serialise every write to one worker's time-sheet days.
inline constexpr int kWorkerLockSpace = 7011;
// Takes the transaction-scoped locks of the workers, lowest id first, so that two writers that need
// the same workers cannot deadlock. A lock already held by this transaction is taken again at no cost.
void LockWorkers(db::Connection& conn, std::vector<qint64> workerIds);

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

// Writes each worker's hours of the shift and date into the month's shift row of accounts_dep.h_tabel:
// the sum of his entries' hours; a day without hours left is cleared (null), the row's other days stay.
// A missing row is created when there are hours to write. Set-based: a check and one statement however
// many days. Runs under the workers' locks; a total that does not fit the cell is refused (db::Refused)
// and nothing is written.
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
