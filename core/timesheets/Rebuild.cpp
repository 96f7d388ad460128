/*
 * Rebuilds a month's time-sheet rows by running one family's delete and insert statements inside a
 * single transaction, after taking the month's exclusive lock. RebuildShiftRows and
 * RebuildHourRows both go through Replace, each handing it its pair of statements and a
 * diagnostic. When a database error other than a lost connection escapes, the diagnostic runs its
 * own selects over the same first … next range. A cause it finds becomes a db::Refused with
 * readable words; otherwise the original error is rethrown.
 */
#include "core/timesheets/Rebuild.h"
#include "db/Command.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/DbError.h"
#include "db/Transaction.h"
#include "core/journal/ShiftDay.h"
#include "core/timesheets/Statements.h"

#include <functional>
#include <optional>

namespace timesheets {

namespace {
// Serves both db::Dataset and db::Command, which share setParam; binds the month's half-open
// range, first day included and the next month's first day excluded.
template <class Query>
void BindRange(Query& q, const SheetMonth& m) {
    q.setParam(QStringLiteral("first"), m.first());
    q.setParam(QStringLiteral("next"), m.next());
}

QString DayText(const db::FieldValue& date) { return date.asDate().toString(QStringLiteral("dd.MM.yyyy")); }

QString Worker(const db::Dataset& q) {
    const QString name = q.field(QStringLiteral("fio")).asString().trimmed();
    // A blank or whitespace-only name falls back to the worker's id, so id 42 reads "№42".
    return name.isEmpty() ? QStringLiteral("№%1").arg(q.field(QStringLiteral("w")).asInt64()) : name;
}

std::optional<QString> OversizedShiftDay(db::Connection& conn, const SheetMonth& m) {
    db::Dataset q(conn, Sql().oversizedShiftDay);
    BindRange(q, m);
    q.open();
    // The statement orders its rows and keeps one, so the message names the earliest offending
    // day.
    if (q.isEmpty()) return std::nullopt;
    return QStringLiteral("Сумма часов рабочего %1 за %2 в смене %3 (%4 ч.) не помещается в табель. "
                          "Проверьте часы позиций этого дня; табель месяца не изменён.")
        .arg(Worker(q), DayText(q.field(QStringLiteral("data"))))
        .arg(q.field(QStringLiteral("smena")).asInteger())
        .arg(q.field(QStringLiteral("tim")).asInt64());
}

std::optional<QString> UnplacedHours(db::Connection& conn, const SheetMonth& m) {
    db::Dataset bad(conn, Sql().unplacedHourRecord);
    BindRange(bad, m);
    bad.open();
    // Records missing their keys are named before the size check; the oversized-day query is asked
    // only when every record can be placed.
    if (!bad.isEmpty())
        return QStringLiteral("Запись часов №%1 за %2 без рабочего, вида работ или признака ночи: её нельзя перенести в табель. "
                              "Исправьте запись; табель месяца не изменён.")
            .arg(bad.field(QStringLiteral("id")).asInt64())
            .arg(DayText(bad.field(QStringLiteral("d_date"))));
    db::Dataset q(conn, Sql().oversizedHourDay);
    BindRange(q, m);
    q.open();
    if (q.isEmpty()) return std::nullopt;
    return QStringLiteral("Сумма часов рабочего %1 за %2 по хоз. работам/среднесдельной (%3 ч.) не помещается в табель. "
                          "Проверьте часы записей этого дня; табель месяца не изменён.")
        .arg(Worker(q), DayText(q.field(QStringLiteral("d_date"))))
        .arg(q.field(QStringLiteral("tim")).asInt64());
}

// Deletes the family's rows of the month and writes them anew, in one transaction under the month's
// exclusive lock. When the table refuses a row, the month has stayed as it was; the data is then asked
// why (a day too large for its cell, a record without its keys), and a cause found is refused with its
// words, else the database's error goes on.
void Replace(db::Connection& conn, const SheetMonth& m, const db::Statement& deleteSql, const db::Statement& insertSql,
             const std::function<std::optional<QString>(db::Connection&, const SheetMonth&)>& why) {
    try {
        db::Transaction tx(conn);
        journal::LockMonthExclusive(conn, m.month, m.year);
        // Delete runs before insert. Both take month and year, but only the insert also takes
        // first and next.
        for (const db::Statement* sql : {&deleteSql, &insertSql}) {
            db::Command c(conn, *sql);
            c.setParam(QStringLiteral("month"), m.month);
            c.setParam(QStringLiteral("year"), m.year);
            if (sql == &insertSql) BindRange(c, m);
            c.execute();
        }
        tx.commit();
    } catch (const db::ConnectionLost&) {
        throw;
    } catch (const db::DbError&) {
        std::optional<QString> reason;
        // An error raised by the diagnostic itself is swallowed, so that the rebuild's own error
        // is the one that goes on.
        try {
            reason = why(conn, m);
        } catch (const db::DbError&) {
        }
        if (reason) throw db::Refused(*reason);
        throw;
    }
}
}  // namespace

void RebuildShiftRows(db::Connection& conn, const SheetMonth& m) {
    Replace(conn, m, Sql().deleteShiftRows, Sql().insertShiftRows, OversizedShiftDay);
}

void RebuildHourRows(db::Connection& conn, const SheetMonth& m) {
    Replace(conn, m, Sql().deleteHourRows, Sql().insertHourRows, UnplacedHours);
}

}  // namespace timesheets
