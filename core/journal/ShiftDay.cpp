/*
 * Keeps the shift rows of accounts_dep.h_tabel in step with the journal's entries. Callers collect
 * the worker, shift and date days they touched. RecomputeShiftDays turns them into generic DayKeys
 * for the piecework family. RewriteDays binds those days as array texts, locks the workers and
 * then the months (shared), refuses a day whose total overflows a cell, and runs one rewrite
 * statement, all in one transaction. DayOverSql and RewriteDaysSql share the days/tot prefix built
 * by DayTotalsSql. The delete functions read the days an entry leaves so that RecomputeShiftDays
 * can rewrite them.
 */
#include "core/journal/ShiftDay.h"
#include "core/journal/Statements.h"
#include "db/Command.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/DbError.h"
#include "db/Transaction.h"

#include <algorithm>
#include <set>

namespace journal {

// The comparison is exact and case-sensitive, so "OK" or "Да" counts as not accepted.
bool IsAccepted(const QString& ok) { return ok == QLatin1String("ok") || ok == QStringLiteral("да"); }

QString ToggledStatus(const QString& ok) { return IsAccepted(ok) ? QStringLiteral("no") : QStringLiteral("ok"); }

namespace {
// The days to rewrite with their totals, from arrays bound as texts (:w, one per key, :d).
QString DayTotalsSql(const DayRowFamily& f) {
    // unnest zips the arrays by position, so the i-th worker, key values and date form one day,
    // and distinct folds repeated days into one. For the shift family this gives "select distinct
    // w, s, d from unnest(:w::integer[], :s::integer[], :d::date[]) as t(w, s, d)".
    QStringList aliases, arrays, fromDays;
    for (const DayRowFamily::Key& k : f.keys) {
        aliases << k.alias;
        arrays << QStringLiteral(":%1::integer[]").arg(k.alias);
        fromDays << QStringLiteral("days.") + k.alias;
    }
    const QString a = aliases.join(QStringLiteral(", "));
    return QStringLiteral("with days as (select distinct w, %1, d from unnest(:w::integer[], %2, :d::date[]) as t(w, %1, d)), "
                          "tot as (select days.w, %3, days.d, (%4) as tim from days)")
        .arg(a, arrays.join(QStringLiteral(", ")), fromDays.join(QStringLiteral(", ")), f.total);
}

// Builds a PostgreSQL array literal such as {5,7}; the items are numbers or ISO dates, so they
// need no quoting; an empty list gives {}.
QString ArrayText(const QStringList& items) { return QLatin1Char('{') + items.join(QLatin1Char(',')) + QLatin1Char('}'); }
}  // namespace

const DayRowFamily& ShiftRows() {
    // Built once on first use: one key (column smena, alias s) and no row condition; the refusal
    // text reads d, s and tim from the row DayOverSql returns.
    static const DayRowFamily family{
        {{QStringLiteral("smena"), QStringLiteral("s")}},
        QString(),
        // no entries: no total (an empty cell); entries of 0 hours: 0, as a month's rebuild writes it
        QStringLiteral("select sum(e.time) from accounts_dep.smena e "
                       "where e.w_id = days.w and e.smena = days.s and e.data = days.d"),
        [](const db::Dataset& over) {
            return QStringLiteral("Сумма часов рабочего за %1 в смене %2 (%3 ч.) не помещается в табель. "
                                  "Проверьте часы позиций этого дня.")
                .arg(over.field(QStringLiteral("d")).asDate().toString(QStringLiteral("dd.MM.yyyy")))
                .arg(over.field(QStringLiteral("s")).asInteger())
                .arg(over.field(QStringLiteral("tim")).asInt64());
        }};
    return family;
}

// One statement, so that the locks of the workers and the month are held one round trip shorter:
// per month row, the touched days get their total (null when the day has nothing left) and the other
// days stay; a row left with no day at all is deleted; rows that do not exist yet are inserted when a
// day has something. The writes that go with the insert are WITH parts of it, all run to completion.
QString RewriteDaysSql(const DayRowFamily& family) {
    QStringList flags, news, sets, values, any, days, newDays;
    // For each day number n: tn is true when a touched day of the month row falls on n, and vn is
    // that day's total (null when nothing is left). For example, a cleared 5th gives t5 true and
    // v5 null.
    for (int n = 1; n <= 31; ++n) {
        flags << QStringLiteral("bool_or(extract(day from d) = %1) as t%1, "
                                "max(case when extract(day from d) = %1 then tim end)::smallint as v%1").arg(n);
        // A touched day takes its new value, even a null one; an untouched day keeps the stored
        // h.dn.
        news << QStringLiteral("case when r.t%1 then r.v%1 else h.d%1 end as n%1").arg(n);
        sets << QStringLiteral("d%1 = cur.n%1").arg(n);
        values << QStringLiteral("r.v%1").arg(n);
        any << QStringLiteral("r.v%1 is not null").arg(n);
        days << QStringLiteral("d%1").arg(n);
        newDays << QStringLiteral("cur.n%1").arg(n);
    }
    QStringList aliases, groupBy{QStringLiteral("1")}, matchH, matchCur, fromR, columns;
    for (const DayRowFamily::Key& k : family.keys) {
        aliases << k.alias;
        matchH << QStringLiteral(" and h.%1 = r.%2").arg(k.column, k.alias);
        matchCur << QStringLiteral(" and cur.%1 = r.%1").arg(k.alias);
        columns << k.column;
        fromR << QStringLiteral("r.") + k.alias;
    }
    // Groups by the positions of w, each key alias, y and m; with one key that is 1, 2, 3, 4.
    for (int n = 2; n <= int(family.keys.size()) + 3; ++n) groupBy << QString::number(n);
    const QString rowCondition = family.rowCondition.isEmpty() ? QString() : QStringLiteral(" and ") + family.rowCondition;
    const QString sep = QStringLiteral(", ");
    const QString a = aliases.join(sep);
    // Null only when all 31 new days are null: such a row is deleted, any other matched row is
    // updated.
    const QString left = QStringLiteral("coalesce(") + newDays.join(sep) + QLatin1Char(')');
    return DayTotalsSql(family) +
           QStringLiteral(", r as (select w, %1, extract(year from d)::integer as y, extract(month from d)::integer as m, ").arg(a) +
           flags.join(sep) + QStringLiteral(" from tot group by ") + groupBy.join(sep) + QStringLiteral("), ") +
           QStringLiteral("cur as (select h.id, r.w, %1, r.m, r.y, ").arg(fromR.join(sep)) + news.join(sep) +
           QStringLiteral(" from accounts_dep.h_tabel h join r on h.w_id = r.w") + matchH.join(QString()) + rowCondition +
           QStringLiteral(" and h.month = r.m and h.year = r.y), ") +
           QStringLiteral("upd as (update accounts_dep.h_tabel h set ") + sets.join(sep) +
           QStringLiteral(" from cur where h.id = cur.id and %1 is not null), ").arg(left) +
           QStringLiteral("del as (delete from accounts_dep.h_tabel h using cur where h.id = cur.id and %1 is null) ").arg(left) +
           QStringLiteral("insert into accounts_dep.h_tabel(%1, w_id, month, year, ").arg(columns.join(sep)) + days.join(sep) +
           QStringLiteral(") select %1, r.w, r.m, r.y, ").arg(fromR.join(sep)) + values.join(sep) +
           QStringLiteral(" from r where (") + any.join(QStringLiteral(" or ")) +
           QStringLiteral(") and not exists (select 1 from cur where cur.w = r.w") + matchCur.join(QString()) +
           QStringLiteral(" and cur.m = r.m and cur.y = r.y)");
}

// Runs before the rewrite, because the smallint cast in r would fail on a total above kMaxDayCell.
// It yields at most one row: the earliest date, then the lowest worker.
QString DayOverSql(const DayRowFamily& family) {
    QStringList aliases;
    for (const DayRowFamily::Key& k : family.keys) aliases << k.alias;
    return DayTotalsSql(family) + QStringLiteral(" select w, %1, d, tim from tot where tim > ").arg(aliases.join(QStringLiteral(", "))) +
           QString::number(kMaxDayCell) + QStringLiteral(" or tim < 0 order by d, w limit 1");
}

void LockMonthsShared(db::Connection& conn, const std::vector<QDate>& daysInMonths) {
    std::vector<int> months;
    // Key year * 100 + month: month 11 of year y gives y*100+11, so the keys sort by year first.
    for (const QDate& d : daysInMonths) months.push_back(d.year() * 100 + d.month());
    // Sorting and deduplicating takes each month's lock once and in ascending order.
    std::sort(months.begin(), months.end());
    months.erase(std::unique(months.begin(), months.end()), months.end());
    db::Command lock(conn, Sql().lockMonthShared);
    lock.setParam(QStringLiteral("space"), kMonthLockSpace);
    for (const int m : months) {
        lock.setParam(QStringLiteral("month"), m);
        lock.execute();
    }
}

// Uses the same space and key as the shared locks, so it waits for every open day write of that
// month.
void LockMonthExclusive(db::Connection& conn, int month, int year) {
    db::Command lock(conn, Sql().lockMonth);
    lock.setParam(QStringLiteral("space"), kMonthLockSpace);
    lock.setParam(QStringLiteral("month"), year * 100 + month);
    lock.execute();
}

void RewriteDays(db::Connection& conn, const DayRowFamily& family, const std::vector<DayKey>& days) {
    // An empty list returns before any transaction or lock.
    if (days.empty()) return;
    db::Transaction tx(conn);
    std::vector<qint64> workers;
    QStringList w, d;
    std::vector<QStringList> keys(family.keys.size());
    for (const DayKey& k : days) {
        // Every day must carry exactly one value per family key; a mismatch throws before any lock
        // is taken.
        if (k.keys.size() != family.keys.size())
            throw db::UsageError(QStringLiteral("День табеля: ключей %1, ожидалось %2").arg(k.keys.size()).arg(family.keys.size()));
        workers.push_back(k.worker);
        w << QString::number(k.worker);
        for (size_t i = 0; i < keys.size(); ++i) keys[i] << QString::number(k.keys[i]);
        d << k.date.toString(Qt::ISODate);
    }
    // The workers are locked before the months; each key array grows in step with w and d, so the
    // arrays keep equal lengths.
    LockWorkers(conn, workers);
    std::vector<QDate> dates;
    for (const DayKey& k : days) dates.push_back(k.date);
    LockMonthsShared(conn, dates);
    db::Params arrays;
    arrays.set(QStringLiteral("w"), ArrayText(w));
    for (size_t i = 0; i < keys.size(); ++i) arrays.set(family.keys[i].alias, ArrayText(keys[i]));
    arrays.set(QStringLiteral("d"), ArrayText(d));
    const DayStatements& sql = Sql().daysOf(family);
    db::Dataset over(conn, sql.over);
    over.params() = arrays;
    over.open();
    // The refusal leaves tx uncommitted, so the rewrite below never runs.
    if (!over.isEmpty()) throw db::Refused(family.tooLarge(over));
    db::Command rewrite(conn, sql.rewrite);
    rewrite.params() = arrays;
    rewrite.execute();
    tx.commit();
}

void RecomputeShiftDays(db::Connection& conn, const std::vector<ShiftDayKey>& days) {
    std::vector<DayKey> keys;
    keys.reserve(days.size());
    // The shift number becomes the family's only key value.
    for (const ShiftDayKey& k : days) keys.push_back({k.worker, {k.smena}, k.date});
    RewriteDays(conn, ShiftRows(), keys);
}

bool DeleteEntry(db::Connection& conn, qint64 entryId) {
    db::Transaction tx(conn);
    db::Dataset row(conn);
    // the entry's own worker, shift and date: the journal's date box may show another day by now
    if (!db::LockOwnedRow(conn, row, QStringLiteral("accounts_dep.smena"), QStringLiteral("w_id"), entryId,
                          QStringLiteral("w_id, smena, data")))
        return false;  // already deleted by someone else
    const ShiftDayKey key{row.field(QStringLiteral("w_id")).asInt64(), row.field(QStringLiteral("smena")).asInteger(),
                          row.field(QStringLiteral("data")).asDate()};
    db::Command del(conn, Sql().deleteEntry);
    del.setParam(QStringLiteral("id"), entryId);
    del.execute();
    RecomputeShiftDays(conn, {key});
    tx.commit();
    return true;
}

// The entry workers are read and locked first; the delete then returns the rows it removed.
qint64 DeleteProductEntries(db::Connection& conn, qint64 productId) {
    db::Transaction tx(conn);
    db::Dataset workers(conn, Sql().productWorkers);
    workers.setParam(QStringLiteral("id"), productId);
    workers.open();
    std::vector<qint64> ids;
    for (workers.first(); !workers.eof(); workers.next()) ids.push_back(workers.field(QStringLiteral("w_id")).asInt64());
    LockWorkers(conn, ids);
    db::Dataset gone(conn, Sql().deleteProductEntries);
    gone.setParam(QStringLiteral("id"), productId);
    gone.open();
    // The set folds several deleted entries of one worker, shift and date into one day to rewrite.
    std::set<ShiftDayKey> days;
    std::vector<qint64> late;  // workers whose entry of the product came in after the first read
    for (gone.first(); !gone.eof(); gone.next()) {
        const ShiftDayKey k{gone.field(QStringLiteral("w_id")).asInt64(), gone.field(QStringLiteral("smena")).asInteger(),
                            gone.field(QStringLiteral("data")).asDate()};
        days.insert(k);
        // A worker who did not appear in the first read has not been locked yet, so that lock is
        // taken after the delete.
        if (std::find(ids.begin(), ids.end(), k.worker) == ids.end()) late.push_back(k.worker);
    }
    LockWorkers(conn, late);
    RecomputeShiftDays(conn, std::vector<ShiftDayKey>(days.begin(), days.end()));
    tx.commit();
    // The count of deleted entries, not of distinct days.
    return gone.recordCount();
}

}  // namespace journal
