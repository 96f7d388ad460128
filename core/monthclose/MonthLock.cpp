#include "core/monthclose/MonthLock.h"
#include "db/Command.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/Transaction.h"
#include "core/monthclose/Statements.h"

#include <QPair>
#include <algorithm>

namespace monthclose {

namespace {
template <class Query>
void BindMonth(Query& q, const timesheets::SheetMonth& m) {
    q.setParam(QStringLiteral("y"), m.year);
    q.setParam(QStringLiteral("m"), m.month);
}

// The findings as a sorted list of kinds and texts: two checks of the same data agree whatever order
// rows of equal date and worker come in.
QList<QPair<int, QString>> Comparable(const QList<Finding>& found) {
    QList<QPair<int, QString>> out;
    for (const Finding& f : found) out.append({int(f.kind), f.text});
    std::sort(out.begin(), out.end());
    return out;
}
}  // namespace

bool IsMonthClosed(db::Connection& conn, const timesheets::SheetMonth& m) {
    db::Dataset q(conn, Sql().isClosed);
    BindMonth(q, m);
    q.open();
    return q.field(QStringLiteral("n")).asInt64() > 0;
}

QList<Finding> CloseMonth(db::Connection& conn, const timesheets::SheetMonth& m, const QList<Finding>* shown) {
    QList<Finding> found;
    try {
        db::Transaction tx(conn);
        // a writer that holds a table for long keeps the close waiting a while, not the usual seconds
        conn.executeDirect(QStringLiteral("set local lock_timeout = 30000"));
        // the server's close takes the entries, hour records and time-sheet rows in share mode: every
        // writer under way, the program's or another's, has ended when it returns, and whatever writes
        // afterwards meets the lock row in the triggers. (The month's advisory lock is not taken: a save
        // holding it shared while it waits for a table would wait for the close in turn.)
        db::Command c(conn, Sql().close);
        BindMonth(c, m);
        c.execute();
        found = CheckMonth(conn, m);
        if (shown) {
            if (Comparable(found) != Comparable(*shown)) {
                tx.rollback();
                throw FindingsChanged(QStringLiteral("Пока месяц закрывался, данные месяца изменились: проверка нашла замечаний %1 "
                                                     "вместо %2. Месяц не закрыт; список обновлён, просмотрите его и закройте снова.")
                                          .arg(found.size())
                                          .arg(shown->size()),
                                      found);
            }
        }
        tx.commit();
    } catch (const db::DbError& e) {
        if (e.sqlState() == QLatin1String("55P03"))
            throw db::Refused(QStringLiteral("Идёт запись в журнал или табель (другие пользователи или программы): месяц не "
                                             "закрыт. Повторите через минуту."),
                              e.serverText());
        throw;
    }
    return found;
}

void ReopenMonth(db::Connection& conn, const timesheets::SheetMonth& m) {
    // the server's open drops the month's copy of the reference rows with the lock row
    db::Transaction tx(conn);
    db::Command c(conn, Sql().reopen);
    BindMonth(c, m);
    c.execute();
    tx.commit();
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
