/*
 * Keeps each worker's day cell in accounts_dep.h_tabel equal to the sum of his entries' hours in
 * accounts_dep.smena. Each writer opens a Transaction scope, takes the workers' advisory locks
 * through LockWorkers, changes the entries, then calls RecomputeShiftDay for every day it touched.
 * That call's scope nests inside the writer's, so the changed entries and the rewritten cells
 * commit together or not at all.
 */
#include "journal/ShiftDay.h"
#include "db/Command.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/DbError.h"
#include "db/Transaction.h"

#include <algorithm>
#include <set>
#include <tuple>

namespace journal {

// Both "ok" and "да" count as accepted; any other text does not.
bool IsAccepted(const QString& ok) { return ok == QLatin1String("ok") || ok == QStringLiteral("да"); }

QString ToggledStatus(const QString& ok) { return IsAccepted(ok) ? QStringLiteral("no") : QStringLiteral("ok"); }

void LockWorkers(db::Connection& conn, std::vector<qint64> workerIds) {
    // Sorting and removing repeats gives every caller the same ascending order. The list is taken
    // by value, so the caller's copy stays as it was. An empty list runs no statement.
    std::sort(workerIds.begin(), workerIds.end());
    workerIds.erase(std::unique(workerIds.begin(), workerIds.end()), workerIds.end());
    db::Command lock(conn, QStringLiteral("select pg_advisory_xact_lock(:space::integer, :worker::integer)"));
    lock.setParam(QStringLiteral("space"), kWorkerLockSpace);
    for (const qint64 w : workerIds) {
        lock.setParam(QStringLiteral("worker"), w);
        // Each lock waits while another transaction holds the same pair, and is released only when
        // this transaction ends.
        lock.execute();
    }
}

void RecomputeShiftDay(db::Connection& conn, qint64 wId, int smena, const QDate& date) {
    db::Transaction tx(conn);
    LockWorkers(conn, {wId});
    db::Dataset total(conn);
    total.setSql(QStringLiteral("select coalesce(sum(time), 0) as tim from accounts_dep.smena "
                                "where w_id=:w and smena=:s and data=:d::date"));
    total.setParam(QStringLiteral("w"), wId);
    total.setParam(QStringLiteral("s"), smena);
    total.setParam(QStringLiteral("d"), date);
    total.open();
    // coalesce makes a day without entries sum to 0 rather than null.
    const qint64 tim = total.field(QStringLiteral("tim")).asInt64();
    // The throw leaves tx uncommitted, so the whole unit rolls back, the caller's changes with it.
    if (tim > kMaxDayCell || tim < 0)
        throw db::Refused(QStringLiteral("Сумма часов рабочего за %1 в смене %2 (%3 ч.) не помещается в табель. "
                                         "Проверьте часы позиций этого дня.")
                              .arg(date.toString(QStringLiteral("dd.MM.yyyy")))
                              .arg(smena)
                              .arg(tim));
    // the day column's name is made of a day number, never of anything typed
    const QString day = QStringLiteral("d") + QString::number(date.day());
    // A date on the 5th writes column d5. The value is cast to smallint, which is why kMaxDayCell
    // caps the total.
    db::Command upd(conn, QStringLiteral("update accounts_dep.h_tabel set ") + day +
                              QStringLiteral("=:v::smallint where w_id=:w and smena=:s and month=:m and year=:y"));
    // A zero total clears the cell to null; the row's other days stay as they are.
    upd.setParam(QStringLiteral("v"), tim == 0 ? QVariant() : QVariant(tim));
    upd.setParam(QStringLiteral("w"), wId);
    upd.setParam(QStringLiteral("s"), smena);
    upd.setParam(QStringLiteral("m"), date.month());
    upd.setParam(QStringLiteral("y"), date.year());
    // execute answers 0 when no row for that month and shift exists. A row is inserted only when
    // there are hours, because a missing row needs no clearing.
    if (upd.execute() == 0 && tim != 0) {
        db::Command ins(conn, QStringLiteral("insert into accounts_dep.h_tabel(smena, w_id, month, year, ") + day +
                                  QStringLiteral(") values(:s, :w, :m, :y, :v::smallint)"));
        // The insert names the same parameters, so the update's bound values carry over.
        ins.params() = upd.params();
        ins.execute();
    }
    tx.commit();
}

namespace {
struct DayKey {
    qint64 w;
    int smena;
    QDate date;
    // Orders by worker, then shift, then date, so the std::set below keeps each day only once.
    bool operator<(const DayKey& o) const { return std::tie(w, smena, date) < std::tie(o.w, o.smena, o.date); }
};
}  // namespace

bool DeleteEntry(db::Connection& conn, qint64 entryId) {
    db::Transaction tx(conn);
    db::Dataset row(conn);
    // the entry's own worker, shift and date: the journal's date box may show another day by now
    row.setSql(QStringLiteral("select w_id, smena, data from accounts_dep.smena where id=:id"));
    row.setParam(QStringLiteral("id"), entryId);
    row.open();
    // Returning here leaves tx uncommitted, so its destructor rolls back.
    if (row.isEmpty()) return false;  // already deleted by someone else
    // This lock is chosen from an unlocked read, which is why the row is read again below.
    LockWorkers(conn, {row.field(QStringLiteral("w_id")).asInt64()});
    // read again under the lock: another client may have moved the entry meanwhile
    row.setSql(QStringLiteral("select w_id, smena, data from accounts_dep.smena where id=:id for update"));
    row.open();
    if (row.isEmpty()) return false;
    // The key comes from the locked read, so the day rewritten is the one the entry held when it
    // was deleted.
    const DayKey key{row.field(QStringLiteral("w_id")).asInt64(), row.field(QStringLiteral("smena")).asInteger(),
                     row.field(QStringLiteral("data")).asDate()};
    db::Command del(conn, QStringLiteral("delete from accounts_dep.smena where id=:id"));
    del.setParam(QStringLiteral("id"), entryId);
    del.execute();
    RecomputeShiftDay(conn, key.w, key.smena, key.date);
    tx.commit();
    return true;
}

qint64 DeleteProductEntries(db::Connection& conn, qint64 productId) {
    db::Transaction tx(conn);
    db::Dataset workers(conn);
    workers.setSql(QStringLiteral("select distinct w_id from accounts_dep.smena where i_id=:id"));
    workers.setParam(QStringLiteral("id"), productId);
    workers.open();
    std::vector<qint64> ids;
    for (workers.first(); !workers.eof(); workers.next()) ids.push_back(workers.field(QStringLiteral("w_id")).asInt64());
    // These are the workers seen before the delete. They are all locked in ascending order before
    // any row goes.
    LockWorkers(conn, ids);
    db::Dataset gone(conn);
    gone.setSql(QStringLiteral("delete from accounts_dep.smena where i_id=:id returning w_id, smena, data"));
    gone.setParam(QStringLiteral("id"), productId);
    gone.open();
    std::set<DayKey> days;
    std::vector<qint64> late;  // workers whose entry of the product came in after the first read
    for (gone.first(); !gone.eof(); gone.next()) {
        const DayKey k{gone.field(QStringLiteral("w_id")).asInt64(), gone.field(QStringLiteral("smena")).asInteger(),
                       gone.field(QStringLiteral("data")).asDate()};
        days.insert(k);
        // A worker whose entry of the product arrived after the first read holds no lock yet. He
        // is locked below, after the others, before his day is rewritten.
        if (std::find(ids.begin(), ids.end(), k.w) == ids.end()) late.push_back(k.w);
    }
    LockWorkers(conn, late);
    for (const DayKey& k : days) RecomputeShiftDay(conn, k.w, k.smena, k.date);
    tx.commit();
    // recordCount counts the deleted rows, one per entry, not the distinct days.
    return gone.recordCount();
}

}  // namespace journal
