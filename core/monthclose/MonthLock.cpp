#include "core/monthclose/MonthLock.h"
#include "db/Command.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/Transaction.h"
#include "core/journal/ShiftDay.h"

namespace monthclose {

namespace {
template <class Statement>
void BindMonth(Statement& q, const timesheets::SheetMonth& m) {
    q.setParam(QStringLiteral("y"), m.year);
    q.setParam(QStringLiteral("m"), m.month);
}

// Closing and opening wait for the saves of the month that are under way (they hold the month's
// lock shared), so that no save begun before the close lands after it.
void Change(db::Connection& conn, const timesheets::SheetMonth& m, const QString& sql) {
    db::Transaction tx(conn);
    journal::LockMonthExclusive(conn, m.month, m.year);
    db::Command c(conn);
    c.setSql(sql);
    BindMonth(c, m);
    c.execute();
    tx.commit();
}
}  // namespace

bool IsMonthClosed(db::Connection& conn, const timesheets::SheetMonth& m) {
    db::Dataset q(conn);
    q.setSql(QStringLiteral("select count(*) as n from accounts_dep.month_lock where i_year=:y and i_mnth=:m"));
    BindMonth(q, m);
    q.open();
    return q.field(QStringLiteral("n")).asInt64() > 0;
}

void CloseMonth(db::Connection& conn, const timesheets::SheetMonth& m) {
    Change(conn, m, QStringLiteral("insert into accounts_dep.month_lock(i_year, i_mnth) values (:y, :m) on conflict do nothing"));
}

void ReopenMonth(db::Connection& conn, const timesheets::SheetMonth& m) {
    Change(conn, m, QStringLiteral("delete from accounts_dep.month_lock where i_year=:y and i_mnth=:m"));
}

QList<ClosedMonth> ClosedMonths(db::Connection& conn) {
    db::Dataset q(conn);
    q.setSql(QStringLiteral("select i_year, i_mnth, closed_at, closed_by from accounts_dep.month_lock order by i_year desc, i_mnth desc"));
    q.open();
    QList<ClosedMonth> out;
    for (q.first(); !q.eof(); q.next())
        out.append({{q.field(QStringLiteral("i_mnth")).asInteger(), q.field(QStringLiteral("i_year")).asInteger()},
                    q.field(QStringLiteral("closed_at")).asDateTime(), q.field(QStringLiteral("closed_by")).asString()});
    return out;
}

}  // namespace monthclose
