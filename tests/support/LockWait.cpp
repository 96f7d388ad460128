/*
 * Detects that sessions are blocked on a database lock by polling pg_stat_activity from a separate
 * watcher connection every 5 ms for up to 20 seconds. LockWaiters returns once at least count
 * other sessions wait on a lock. WaitedFor runs an action on a thread while the caller's
 * transaction holds a lock and reports whether a new waiter appeared. It then commits that
 * transaction so the action can finish, joins the thread and rethrows any exception of the action.
 */
#include "LockWait.h"
#include "TestDb.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/Transaction.h"

#include <QDeadlineTimer>
#include <QThread>
#include <atomic>
#include <exception>
#include <thread>

namespace testsupport {

namespace {
// The watcher's own session is excluded.
const QString kWaitingSessions = QStringLiteral(
    "select count(*) as n from pg_stat_activity where datname = current_database() "
    "and wait_event_type = 'Lock' and pid <> pg_backend_pid()");
}  // namespace

bool LockWaiters(const TestDb& db, int count) {
    db::Connection watcher;
    watcher.open(db.connectionString());
    db::Dataset waiting(watcher);
    waiting.setSql(kWaitingSessions);
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        waiting.reopen();
        if (waiting.field(QStringLiteral("n")).asInt64() >= count) return true;
        QThread::msleep(5);
    }
    return false;
}

bool WaitedFor(const TestDb& db, db::Transaction& holding, const std::function<void()>& action) {
    db::Connection watcher;
    watcher.open(db.connectionString());
    db::Dataset waiting(watcher);
    waiting.setSql(kWaitingSessions);
    // sessions already waiting before the action (another client queued on purpose) do not count
    waiting.open();
    const qint64 before = waiting.field(QStringLiteral("n")).asInt64();

    std::atomic<bool> done{false};
    std::exception_ptr failure;
    // Captures by reference; failure is written on the thread and read only after join.
    std::thread t([&] {
        try {
            action();
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
    });
    bool waited = false;
    try {
        const QDeadlineTimer deadline(20000);
        // If the action finishes without blocking, the loop ends and waited stays false.
        while (!done && !deadline.hasExpired()) {
            waiting.reopen();
            if (waiting.field(QStringLiteral("n")).asInt64() > before) {
                waited = true;
                break;
            }
            QThread::msleep(5);
        }
        // Committing releases the lock the action may be blocked on; it must come before the join,
        // or the join would never return.
        holding.commit();
    } catch (...) {
        holding.rollback();  // let the action finish before the thread is joined
        t.join();
        throw;
    }
    t.join();
    if (failure) std::rethrow_exception(failure);
    return waited;
}

}  // namespace testsupport
