/*
 * Implements the month helpers: the weekend test, the month names and title, the reading lookups
 * for a month or a period, kopeck rounding, and the list of years fetched from the database.
 */
#include "core/timesheets/SheetMonth.h"
#include "db/Dataset.h"
#include "core/timesheets/Statements.h"

namespace timesheets {

bool SheetMonth::isWeekend(int day) const {
    // Days outside 1 … days() count as not weekend; for example, day 31 of April returns false.
    if (day < 1 || day > days()) return false;
    const int dow = QDate(year, month, day).dayOfWeek();
    return dow == Qt::Saturday || dow == Qt::Sunday;
}

QStringList MonthNames() {
    return {QStringLiteral("Январь"), QStringLiteral("Февраль"), QStringLiteral("Март"),    QStringLiteral("Апрель"),
            QStringLiteral("Май"),    QStringLiteral("Июнь"),    QStringLiteral("Июль"),    QStringLiteral("Август"),
            QStringLiteral("Сентябрь"), QStringLiteral("Октябрь"), QStringLiteral("Ноябрь"), QStringLiteral("Декабрь")};
}

db::MonthReading ReadingOf(db::Connection& conn, const SheetMonth& m) { return db::MonthReading::Of(conn, m.year, m.month); }

db::MonthReading ReadingOfPeriod(db::Connection& conn, const QDate& from, const QDate& next) {
    const SheetMonth m = SheetMonth::Of(from);
    // Takes the month of from. From 15 March with next 1 April reads as March, while next 2 April,
    // a reversed range or an invalid date returns a default reading.
    if (!from.isValid() || !next.isValid() || next <= from || next > m.next()) return {};
    return ReadingOf(conn, m);
}

db::Decimal Kopecks(const db::FieldValue& v) { return db::Decimal::Of(v).rounded(2, db::Rounding::HalfEven); }

// A month outside 1 … 12 gets an empty name from value(), leaving only a space and the year.
QString SheetMonth::title() const { return MonthNames().value(month - 1) + QLatin1Char(' ') + QString::number(year); }

QList<int> SheetYears(db::Connection& conn, int alsoYear) {
    db::Dataset q(conn, Sql().years);
    // The statement unions this year with the stored ones, so it is listed even before the month
    // has any rows.
    q.setParam(QStringLiteral("y"), alsoYear);
    q.open();
    QList<int> years;
    for (q.first(); !q.eof(); q.next()) years << q.field(QStringLiteral("year")).asInteger();
    return years;
}

}  // namespace timesheets
