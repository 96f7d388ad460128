#pragma once
// Statements behind the journal that keep entries and the shift time-sheet rows in step.
#include <QDate>
#include <QString>

namespace db { class Connection; }

namespace journal {

// The status an entry gets from the acceptance toggle: accepted ("ok", "да") becomes "no",
// anything else becomes "ok".
QString ToggledStatus(const QString& ok);
bool IsAccepted(const QString& ok);

// Writes the worker's hours of one shift and date into the month's shift row of accounts_dep.h_tabel:
// the sum of his entries' hours; a day without hours left is cleared (null), the row's other days stay.
// A missing row is created when there are hours to write.
void RecomputeShiftDay(db::Connection& conn, qint64 wId, int smena, const QDate& date);

// Deletes one entry and rewrites its worker's day in the shift row, in one transaction.
void DeleteEntry(db::Connection& conn, qint64 entryId);

}  // namespace journal
