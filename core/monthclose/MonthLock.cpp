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
void Change(db::Connection& conn, const timesheets::SheetMonth& m, const db::Statement& sql) {
    db::Transaction tx(conn);
    journal::LockMonthExclusive(conn, m.month, m.year);
    db::Command c(conn, sql);
    BindMonth(c, m);
    c.execute();
    tx.commit();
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
            const auto same = [](const QList<Finding>& a, const QList<Finding>& b) {
                if (a.size() != b.size()) return false;
                for (qsizetype i = 0; i < a.size(); ++i)
                    if (a[i].kind != b[i].kind || a[i].text != b[i].text) return false;
                return true;
            };
            if (!same(found, *shown)) {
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
    Change(conn, m, Sql().reopen);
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
