#pragma once
// Closed months: while a month is closed the database refuses every entry, hour record and
// time-sheet row dated in it ("Месяц закрыт …"), whichever client writes. Administrators close a
// month after its check and may open it again.
#include "core/monthclose/PreCloseCheck.h"
#include "core/timesheets/SheetMonth.h"
#include "db/DbError.h"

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

// The check run by the close found other findings than those the administrator saw: nothing closed.
class FindingsChanged : public db::Refused {
public:
    FindingsChanged(const QString& text, QList<Finding> found) : db::Refused(text), m_found(std::move(found)) {}
    const QList<Finding>& found() const { return m_found; }
private:
    QList<Finding> m_found;
};

// Closes an open month in one transaction: it waits for every writer of the entries, hour records and
// time-sheet rows that is under way (the program's saves and any other program's open transaction) and
// holds new ones off until it ends, then runs the month's check. When shown is given and the check
// finds anything else than shown (kinds and texts, in any order), nothing is closed: FindingsChanged
// lists what was found. Answers what the check found. Closing a closed month changes nothing.
QList<Finding> CloseMonth(db::Connection& conn, const timesheets::SheetMonth& month, const QList<Finding>* shown = nullptr);
// Opens a closed month again; opening an open month changes nothing.
void ReopenMonth(db::Connection& conn, const timesheets::SheetMonth& month);
// Every closed month, the latest first.
QList<ClosedMonth> ClosedMonths(db::Connection& conn);

}  // namespace monthclose
