#pragma once
// The advisory locks that serialise every write to one worker's time-sheet days, and the one way a
// row owned by a worker (an entry, an hour record) is read for a change under its owner's lock.
#include "db/Statement.h"

#include <QString>
#include <vector>

namespace db {

class Connection;
class Dataset;

// The namespace of the workers' transaction-scoped advisory locks (key: the worker's id).
inline constexpr int kWorkerLockSpace = 7011;

// The statements of the workers' locks (space, worker).
struct LockStatements : StatementList {
    LockStatements();
    const Statement& lockWorker;
    const Statement& tryLockWorker;  // answers taken: 1 when the lock was free
};
const LockStatements& LockSql();

// Takes the locks of the workers, lowest id first, so that two writers that need the same workers
// cannot deadlock. A lock already held by this transaction is taken again at no cost.
void LockWorkers(Connection& conn, std::vector<qint64> workerIds);

// Takes one worker's lock only if it is free (or already held by this transaction); never waits.
bool TryLockWorker(Connection& conn, qint64 workerId);

// The text of the refusal when a row's owner changed meanwhile and the new owner's lock is taken.
QString BusyText();

// Reads row id of table for a change: reads the owner (ownerColumn), takes the locks of the owner and
// of the workers in alsoLock in ascending order, then reads columns (which must include ownerColumn)
// into row FOR UPDATE. When another client moved the row to yet another worker between the two reads,
// that worker's lock would come after a higher one; it is taken only when free (tried for a tenth of
// a second, never waited for: no deadlock with a client that holds it and wants the row), else the
// action is refused with BusyText(). Must run inside a transaction. Answers false, with nothing locked
// beyond the owners read, when the row is gone.
bool LockOwnedRow(Connection& conn, Dataset& row, const QString& table, const QString& ownerColumn, qint64 id,
                  const QString& columns, const std::vector<qint64>& alsoLock = {});

}  // namespace db
