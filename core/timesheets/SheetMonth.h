#pragma once
// The month a time sheet shows: its range (first day included, the next month's first day excluded),
// its days, its weekends, its title; the years the sheets offer; the money a sheet sums on the client.
#include "db/Decimal.h"
#include "db/MonthFreeze.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace db { class Connection; class FieldValue; }

namespace timesheets {

struct SheetMonth {
    int month = 1;  // 1..12
    int year = 2000;

    QDate first() const { return QDate(year, month, 1); }
    // The first day of the next month (1 January of the next year after December).
    QDate next() const { return first().addMonths(1); }
    int days() const { return first().daysInMonth(); }
    bool isValid() const { return month >= 1 && month <= 12 && year >= 1900 && year <= 9999; }
    // A Saturday or a Sunday; false for a day beyond the month.
    bool isWeekend(int day) const;
    // "Март 2024"
    QString title() const;
    static SheetMonth Of(const QDate& d) { return {d.month(), d.year()}; }
};

// Where the month's sheets read their reference rows: the copy kept by its close while it is closed.
db::MonthReading ReadingOf(db::Connection& conn, const SheetMonth& m);
// The same for a period from its first day to the day after its last: a period within one month reads
// as that month. A period over several months reads live: its rows sum entries of every month under one
// name and round the sums once, which rows of one month's copy beside another's could not give exactly.
db::MonthReading ReadingOfPeriod(db::Connection& conn, const QDate& from, const QDate& next);

// "Январь" … "Декабрь"
QStringList MonthNames();

// The years the sheets offer: every year that has time-sheet rows, and the year given (the current
// one), so that a new month can be rebuilt before it has rows. Ascending.
QList<int> SheetYears(db::Connection& conn, int alsoYear);

// A money field of a sheet's row as the sheets add it up: exactly, to kopecks, halves to even (a
// double through its shortest text, null as 0). Totals of many rows never show binary noise.
db::Decimal Kopecks(const db::FieldValue& v);

}  // namespace timesheets
