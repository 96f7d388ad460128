#include "core/monthclose/MonthLock.h"
#include "db/Command.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/Transaction.h"
#include "core/journal/ShiftDay.h"
#include "core/monthclose/Statements.h"

namespace monthclose {

namespace {
template <class Query>
void BindMonth(Query& q, const timesheets::SheetMonth& m) {
    q.setParam(QStringLiteral("y"), m.year);
    q.setParam(QStringLiteral("m"), m.month);
}

// Closing and opening wait for the saves of the month that are under way (they hold the month's
// lock shared), so that no save begun before the close lands after it.
// The copy of the reference rows (copy) is kept or dropped in the same transaction.
void Change(db::Connection& conn, const timesheets::SheetMonth& m, const db::Statement& sql, const db::Statement& copy) {
    db::Transaction tx(conn);
    journal::LockMonthExclusive(conn, m.month, m.year);
    for (const db::Statement* s : {&sql, &copy}) {
        db::Command c(conn, *s);
        BindMonth(c, m);
        c.execute();
    }
    tx.commit();
}
}  // namespace

bool IsMonthClosed(db::Connection& conn, const timesheets::SheetMonth& m) {
    db::Dataset q(conn, Sql().isClosed);
    BindMonth(q, m);
    q.open();
    return q.field(QStringLiteral("n")).asInt64() > 0;
}

void CloseMonth(db::Connection& conn, const timesheets::SheetMonth& m) {
    Change(conn, m, Sql().close, Sql().freeze);
}

void ReopenMonth(db::Connection& conn, const timesheets::SheetMonth& m) {
    Change(conn, m, Sql().reopen, Sql().thaw);
}

QList<ClosedMonth> ClosedMonths(db::Connection& conn) {
    db::Dataset q(conn, Sql().closedMonths);
    q.open();
    QList<ClosedMonth> out;
    for (q.first(); !q.eof(); q.next())
        out.append({{q.field(QStringLiteral("i_mnth")).asInteger(), q.field(QStringLiteral("i_year")).asInteger()},
                    q.field(QStringLiteral("closed_at")).asDateTime(), q.field(QStringLiteral("closed_by")).asString()});
    return out;
}

}  // namespace monthclose
