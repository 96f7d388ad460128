#pragma once
// The production calendar: the kind of each day (working, day off, public holiday, shortened), and the
// day-off flag a piece price or an hour rate of a day is computed with.
#include "db/Decimal.h"

#include <QDate>
#include <QMap>

namespace db { class Connection; }

namespace journal {

// The stored codes of accounts_dep.calendar.kind.
enum class DayKind { Working = 0, DayOff = 1, Holiday = 2, Shortened = 3 };

// A day off or a public holiday: work on it is paid double.
bool IsDayOffKind(DayKind kind);
// The kind of a day without a calendar row: Saturday and Sunday are days off, the rest working days.
DayKind WeekendKind(const QDate& date);

// The calendar's kind of the day; a day the calendar does not hold follows WeekendKind.
DayKind DayKindOf(db::Connection& conn, const QDate& date);
bool IsDayOff(db::Connection& conn, const QDate& date);

// A piece price computed with one day-off flag, moved to another: doubled onto a day off, halved off
// it, unchanged when the flags agree. Exact.
db::Decimal RepriceForDay(const db::Decimal& price, bool pricedDayOff, bool dayOff);

// The calendar of one year, every day that has a row.
QMap<QDate, DayKind> YearKinds(db::Connection& conn, int year);
// Sets a day's kind (an administrator's change), adding the day when the calendar lacks it.
void SetDayKind(db::Connection& conn, const QDate& date, DayKind kind);

}  // namespace journal
