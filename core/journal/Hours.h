#pragma once
// Hour records outside piecework (maintenance work and average-piecework time, accounts_dep.fatigue):
// the statements behind the hours list and the hours dialog, the saves that carry every change into
// the worker's time-sheet cell, and the monthly average-piecework rate.
#include "core/journal/ShiftDay.h"
#include "db/Decimal.h"
#include "db/ReservedCodes.h"

#include <QDate>
#include <QString>
#include <optional>

namespace db { class Connection; class Dataset; }

namespace journal {

// The kinds of hour records: maintenance work (three kinds) and average-piecework time.
inline constexpr qint64 kMaintenanceKind = db::kMaintenanceWork;
inline constexpr qint64 kAveragePieceworkKind = db::kAveragePiecework;
bool IsHourKind(qint64 kind);

// The most hours one record may hold.
inline constexpr int kMaxRecordHours = 24;

// The statements are journal::Sql()'s hoursList (the records of day d_date; also the average-piecework
// choice's list), hourKinds (one row per kind: id, vid, price, summ = price × parameter cnt) and
// averageRate.

// The rate of a record: the kind's rate (its exact text with a point, "150.000000") × 2 on a day off
// × 1.2 at night, exactly. Empty when the text is no such number.
std::optional<db::Decimal> HourRate(const QString& kindRate, bool holiday, bool night);

// What the hours dialog saves.
struct HourDraft {
    qint64 workerId = 0;
    qint64 groupId = 0;
    qint64 kind = 0;
    QString hours;     // the hours box's text
    QString kindRate;  // the kind's hourly rate, exact decimal text with a point
    bool holiday = false;
    bool night = false;  // a change keeps the record's own night flag
    QDate date;          // a new record's day; a change keeps the record's own day
};
// Why the draft cannot be saved, as the message for the user; empty when it can.
QString HourDraftError(const HourDraft& d);

// A record as stored, to tell whether another user changed it while the dialog was open.
struct HourRecord {
    qint64 id = 0, workerId = 0, groupId = 0, kind = 0, hours = 0;
    QString price;  // exact decimal text
    int holiday = 0, night = 0;
    QDate date;
    bool operator==(const HourRecord&) const = default;
};
// The record of the current row of a dataset with the columns of accounts_dep.fatigue.
HourRecord HourRecordOf(const db::Dataset& row);

// The time-sheet rows of hour records: keyed by kind, night flag and group, summed from the records.
const DayRowFamily& HourRows();

// Each save runs in one transaction under the lock of every worker whose cell it rewrites, and carries
// the change into the worker's cell of the day (the sum of his records of that kind, night flag and
// group; cleared when none are left). A refusal (bad input, a worker or record gone, a total that does
// not fit the cell) is thrown as db::Refused after everything was rolled back.
// Adds a record; answers its id.
qint64 AddHours(db::Connection& conn, const HourDraft& d);
// Changes record id to the draft's worker, group, kind, hours and day-off flag; its day and night flag
// stay. The cell it leaves is rewritten too. With original, a record changed meanwhile is refused.
void ChangeHours(db::Connection& conn, qint64 id, const HourDraft& d, const std::optional<HourRecord>& original = std::nullopt);
// Deletes a record and rewrites its cell; answers false when it was already gone.
bool DeleteHours(db::Connection& conn, qint64 id);

// Writes into every average-piecework record of the month its worker's average piecework earnings per
// hour of that month (× 1.2 at night, × 2 on a day off; 0 without hours), in one transaction.
// Answers how many records were updated.
qint64 ComputeAverageRates(db::Connection& conn, int month, int year);

}  // namespace journal
