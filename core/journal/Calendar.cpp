/*
 * Reads and writes the production calendar through the shared Sql() statements. A stored integer
 * code is mapped to DayKind, and a date with no row falls back to the Saturday/Sunday rule.
 * DayKindOf feeds IsDayOff, and RepriceForDay moves a price between the two day-off flags.
 */
#include "core/journal/Calendar.h"
#include "core/journal/Statements.h"
#include "db/Command.h"
#include "db/Dataset.h"

namespace journal {

namespace {
DayKind KindOfCode(int code) {
    switch (code) {
    case 1: return DayKind::DayOff;
    case 2: return DayKind::Holiday;
    case 3: return DayKind::Shortened;
    // Any code other than 1, 2 or 3, including 0, reads as a working day.
    default: return DayKind::Working;
    }
}
}  // namespace

bool IsDayOffKind(DayKind kind) { return kind == DayKind::DayOff || kind == DayKind::Holiday; }

DayKind WeekendKind(const QDate& date) {
    return date.dayOfWeek() >= Qt::Saturday ? DayKind::DayOff : DayKind::Working;
}

DayKind DayKindOf(db::Connection& conn, const QDate& date) {
    db::Dataset q(conn, Sql().dayKind);
    q.setParam(QStringLiteral("d"), date);
    q.open();
    if (q.isEmpty()) return WeekendKind(date);
    return KindOfCode(q.field(QStringLiteral("kind")).asInteger());
}

bool IsDayOff(db::Connection& conn, const QDate& date) { return IsDayOffKind(DayKindOf(conn, date)); }

db::Decimal RepriceForDay(const db::Decimal& price, bool pricedDayOff, bool dayOff) {
    if (pricedDayOff == dayOff) return price;
    // Example: 300 priced on a working day and moved to a day off gives 600; 300 priced on a day
    // off and moved to a working day gives 150.
    return dayOff ? price * db::Decimal(2) : price / db::Decimal(2);
}

QMap<QDate, DayKind> YearKinds(db::Connection& conn, int year) {
    db::Dataset q(conn, Sql().yearKinds);
    q.setParam(QStringLiteral("y"), year);
    q.open();
    QMap<QDate, DayKind> kinds;
    for (q.first(); !q.eof(); q.next())
        kinds.insert(q.field(QStringLiteral("d_date")).asDate(), KindOfCode(q.field(QStringLiteral("kind")).asInteger()));
    return kinds;
}

void SetDayKind(db::Connection& conn, const QDate& date, DayKind kind) {
    db::Command c(conn, Sql().setDayKind);
    c.setParam(QStringLiteral("d"), date);
    c.setParam(QStringLiteral("k"), static_cast<int>(kind));
    c.execute();
}

}  // namespace journal
