#pragma once
// Statements behind the workers reference book: adding, changing and deleting a worker, and the
// check that keeps a worker who still has entries, hour records or time-sheet rows.
#include "db/Decimal.h"
#include "db/Statement.h"

#include <QString>
#include <optional>

namespace db { class Connection; }

namespace refbooks {

// Rows that still refer to a worker: shift entries and time-sheet rows (by his id or his ERP code)
// and hour records (by his id).
struct WorkerUsage {
    qint64 entries = 0;
    qint64 hours = 0;
    qint64 sheetRows = 0;
    bool any() const { return entries > 0 || hours > 0 || sheetRows > 0; }
};

WorkerUsage CountWorkerUsage(db::Connection& conn, qint64 workerId);
// The refusal shown when a worker in use is to be deleted.
QString WorkerInUseMessage(const WorkerUsage& usage);

void AddWorker(db::Connection& conn, const QString& fio, const QString& post);
void ChangeWorker(db::Connection& conn, qint64 workerId, const QString& fio, const QString& post);
// The card's grade rate (тарифная ставка, rubles per hour): blank is none; otherwise a number from 0 to
// 9999999999,99 with at most two decimals, a comma or a point. GradeRateError says what is wrong, or
// is empty; ParseGradeRate answers the rate (nullopt: none) for a text GradeRateError accepts.
QString GradeRateError(const QString& text);
std::optional<db::Decimal> ParseGradeRate(const QString& text);
// The stored rate as the card shows it ("150,5"), empty when none.
QString GradeRateText(const std::optional<db::Decimal>& rate);
// The rate of a worker, as stored.
std::optional<db::Decimal> WorkerGradeRate(db::Connection& conn, qint64 workerId);
// Adding and changing a worker with his grade rate (nullopt clears it), in one transaction.
void AddWorker(db::Connection& conn, const QString& fio, const QString& post, const std::optional<db::Decimal>& rate);
void ChangeWorker(db::Connection& conn, qint64 workerId, const QString& fio, const QString& post,
                  const std::optional<db::Decimal>& rate);

struct WorkerRateStatements : db::StatementList {
    WorkerRateStatements();
    const db::Statement& addWorkerRated;
    const db::Statement& setRate;
    const db::Statement& rate;
};
const WorkerRateStatements& WorkerRateSql();

// Deletes the worker unless rows still refer to him, in one transaction. Answers what was found:
// when any() nothing has been deleted.
WorkerUsage DeleteWorker(db::Connection& conn, qint64 workerId);

// The list's search: names that begin with the text, without regard to letter case.
QString WorkersSearchFilter(const QString& text);

}  // namespace refbooks
