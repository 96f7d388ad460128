#pragma once
// Closed months: while a month is closed the database refuses every entry, hour record and
// time-sheet row dated in it ("Месяц закрыт …"), whichever client writes. Administrators close a
// month after its check and may open it again.
#include "core/timesheets/SheetMonth.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace db { class Connection; }

namespace monthclose {

struct ClosedMonth {
    timesheets::SheetMonth month;
    QDateTime closedAt;
    QString closedBy;  // the database user and the program's login role that closed it
};

bool IsMonthClosed(db::Connection& conn, const timesheets::SheetMonth& month);
// Closes an open month; closing a closed month changes nothing.
void CloseMonth(db::Connection& conn, const timesheets::SheetMonth& month);
// Opens a closed month again; opening an open month changes nothing.
void ReopenMonth(db::Connection& conn, const timesheets::SheetMonth& month);
// Every closed month, the latest first.
QList<ClosedMonth> ClosedMonths(db::Connection& conn);

}  // namespace monthclose
