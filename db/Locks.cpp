#include "db/Locks.h"
#include "db/Command.h"
#include "db/Dataset.h"
#include "db/DbError.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace db {

namespace {
constexpr int kOwnerLockAttempts = 20;  // 5 ms apart
}  // namespace

LockStatements::LockStatements()
    : lockWorker(add("locks.worker", QStringLiteral("select pg_advisory_xact_lock(:space::integer, :worker::integer)"))),
      tryLockWorker(add("locks.try_worker",
                        QStringLiteral("select pg_try_advisory_xact_lock(:space::integer, :worker::integer)::integer as taken"))) {}

const LockStatements& LockSql() {
    static const LockStatements statements;
    return statements;
}

void LockWorkers(Connection& conn, std::vector<qint64> workerIds) {
    std::sort(workerIds.begin(), workerIds.end());
    workerIds.erase(std::unique(workerIds.begin(), workerIds.end()), workerIds.end());
    Command lock(conn, LockSql().lockWorker);
    lock.setParam(QStringLiteral("space"), kWorkerLockSpace);
    for (const qint64 w : workerIds) {
        lock.setParam(QStringLiteral("worker"), w);
        lock.execute();
    }
}

bool TryLockWorker(Connection& conn, qint64 workerId) {
    Dataset q(conn, LockSql().tryLockWorker);
    q.setParam(QStringLiteral("space"), kWorkerLockSpace);
    q.setParam(QStringLiteral("worker"), workerId);
    q.open();
    return q.field(QStringLiteral("taken")).asInt64() == 1;
}

QString BusyText() { return QStringLiteral("Запись занята другим пользователем, повторите."); }

bool LockOwnedRow(Connection& conn, Dataset& row, const QString& table, const QString& ownerColumn, qint64 id,
                  const QString& columns, const std::vector<qint64>& alsoLock) {
    row.close();
    row.setSql(QStringLiteral("select %1 from %2 where id=:id").arg(ownerColumn, table));
    row.setParam(QStringLiteral("id"), id);
    row.open();
    if (row.isEmpty()) return false;
    std::vector<qint64> held = alsoLock;
    held.push_back(row.field(ownerColumn).asInt64());
    LockWorkers(conn, held);
    row.setSql(QStringLiteral("select %1 from %2 where id=:id for update").arg(columns, table));
    row.open();
    if (row.isEmpty()) return false;
    const qint64 owner = row.field(ownerColumn).asInt64();
    if (std::find(held.begin(), held.end(), owner) != held.end()) return true;
    // The client that moved the row has just committed: it lets its locks go one by one, and this
    // session, woken by the first, may find the new owner's still taken for a moment. Tried again for a
    // tenth of a second before the refusal; a client that really holds it (and may wait for ours) keeps it.
    for (int attempt = 0; !TryLockWorker(conn, owner); ++attempt) {
        if (attempt == kOwnerLockAttempts) throw Refused(BusyText());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace db
