#pragma once
// Statements behind the workers reference book: adding, changing and deleting a worker, and the
// check that keeps a worker who still has entries, hour records or time-sheet rows.
#include <QString>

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
// Deletes the worker unless rows still refer to him, in one transaction. Answers what was found:
// when any() nothing has been deleted.
WorkerUsage DeleteWorker(db::Connection& conn, qint64 workerId);

// The list's search: names that begin with the text, without regard to letter case.
QString WorkersSearchFilter(const QString& text);

}  // namespace refbooks
