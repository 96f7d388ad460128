#include "core/timesheets/Rebuild.h"
#include "db/Command.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/DbError.h"
#include "db/Transaction.h"
#include "core/journal/ShiftDay.h"

#include <QStringList>
#include <functional>
#include <optional>

namespace timesheets {

namespace {
// d1, …, d31
QString DayColumns() {
    QStringList cols;
    for (int n = 1; n <= 31; ++n) cols << QStringLiteral("d%1").arg(n);
    return cols.join(QStringLiteral(", "));
}

// The days of a group spread over the 31 columns d1 … d31, from the sums per group and day (s.d, s.tim).
QString DayValues() {
    QStringList cols;
    for (int n = 1; n <= 31; ++n) cols << QStringLiteral("max(s.tim) filter (where s.d=%1) as d%1").arg(n);
    return cols.join(QStringLiteral(",\n"));
}

// g.d1, …, g.d31
QString GeneratedDays() {
    QStringList cols;
    for (int n = 1; n <= 31; ++n) cols << QStringLiteral("g.d%1").arg(n);
    return cols.join(QStringLiteral(", "));
}

template <class Statement>
void BindRange(Statement& q, const SheetMonth& m) {
    q.setParam(QStringLiteral("first"), m.first());
    q.setParam(QStringLiteral("next"), m.next());
}

QString DayText(const db::FieldValue& date) { return date.asDate().toString(QStringLiteral("dd.MM.yyyy")); }

QString Worker(const db::Dataset& q) {
    const QString name = q.field(QStringLiteral("fio")).asString().trimmed();
    return name.isEmpty() ? QStringLiteral("№%1").arg(q.field(QStringLiteral("w")).asInt64()) : name;
}

// The first group and day of the month whose hours do not fit a cell (a small integer).
const QString kCellLimit = QStringLiteral(" not between -32768 and 32767");

std::optional<QString> OversizedShiftDay(db::Connection& conn, const SheetMonth& m) {
    db::Dataset q(conn);
    q.setSql(QStringLiteral("select e.w_id as w, e.smena, e.data, sum(e.time) as tim, "
                            "(select min(p.s_caption) from cmn_contractor.person p where p.id=e.w_id) as fio "
                            "from accounts_dep.smena e where e.data>=:first and e.data<:next and e.smena>0 "
                            "group by e.w_id, e.smena, e.data having sum(e.time)") +
             kCellLimit + QStringLiteral(" order by e.data, e.w_id, e.smena limit 1"));
    BindRange(q, m);
    q.open();
    if (q.isEmpty()) return std::nullopt;
    return QStringLiteral("Сумма часов рабочего %1 за %2 в смене %3 (%4 ч.) не помещается в табель. "
                          "Проверьте часы позиций этого дня; табель месяца не изменён.")
        .arg(Worker(q), DayText(q.field(QStringLiteral("data"))))
        .arg(q.field(QStringLiteral("smena")).asInteger())
        .arg(q.field(QStringLiteral("tim")).asInt64());
}

std::optional<QString> UnplacedHours(db::Connection& conn, const SheetMonth& m) {
    db::Dataset bad(conn);
    bad.setSql(QStringLiteral("select f.id, f.d_date from accounts_dep.fatigue f where f.d_date>=:first and f.d_date<:next and "
                              "(f.id_p is null or f.id_o is null or f.i_night is null) order by f.d_date, f.id limit 1"));
    BindRange(bad, m);
    bad.open();
    if (!bad.isEmpty())
        return QStringLiteral("Запись часов №%1 за %2 без рабочего, вида работ или признака ночи: её нельзя перенести в табель. "
                              "Исправьте запись; табель месяца не изменён.")
            .arg(bad.field(QStringLiteral("id")).asInt64())
            .arg(DayText(bad.field(QStringLiteral("d_date"))));
    db::Dataset q(conn);
    q.setSql(QStringLiteral("select f.id_p as w, f.d_date, sum(f.cnt) as tim, "
                            "(select min(p.s_caption) from cmn_contractor.person p where p.id=f.id_p) as fio "
                            "from accounts_dep.fatigue f where f.d_date>=:first and f.d_date<:next "
                            "group by f.id_p, f.id_o, f.i_night, f.id_nom, f.d_date having sum(f.cnt)") +
             kCellLimit + QStringLiteral(" order by f.d_date, f.id_p limit 1"));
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
void Replace(db::Connection& conn, const SheetMonth& m, const QString& deleteSql, const QString& insertSql,
             const std::function<std::optional<QString>(db::Connection&, const SheetMonth&)>& why) {
    try {
        db::Transaction tx(conn);
        journal::LockMonthExclusive(conn, m.month, m.year);
        for (const QString& sql : {deleteSql, insertSql}) {
            db::Command c(conn, sql);
            c.setParam(QStringLiteral("month"), m.month);
            c.setParam(QStringLiteral("year"), m.year);
            if (sql == insertSql) BindRange(c, m);
            c.execute();
        }
        tx.commit();
    } catch (const db::ConnectionLost&) {
        throw;
    } catch (const db::DbError&) {
        std::optional<QString> reason;
        try {
            reason = why(conn, m);
        } catch (const db::DbError&) {
        }
        if (reason) throw db::Refused(*reason);
        throw;
    }
}
}  // namespace

QString DeleteShiftRowsSql() { return QStringLiteral("delete from accounts_dep.h_tabel where smena>0 and month=:month and year=:year"); }

QString ShiftRowsSql() {
    return QStringLiteral("select s.smena, s.w_id,\n%1\n"
                          "from (select e.smena, e.w_id, extract(day from e.data)::integer as d, sum(e.time) as tim\n"
                          "from accounts_dep.smena e where e.data>=:first and e.data<:next and e.smena>0 group by 1, 2, 3) s\n"
                          "group by s.smena, s.w_id")
        .arg(DayValues());
}

QString InsertShiftRowsSql() {
    return QStringLiteral("insert into accounts_dep.h_tabel(smena, w_id, month, year, %1)\n"
                          "select g.smena, g.w_id, :month, :year, %2\nfrom (%3) g")
        .arg(DayColumns(), GeneratedDays(), ShiftRowsSql());
}

QString DeleteHourRowsSql() { return QStringLiteral("delete from accounts_dep.h_tabel where smena=0 and month=:month and year=:year"); }

QString HourRowsSql() {
    return QStringLiteral("select s.id_o as i_type, s.id_p as w_id, s.i_night, s.id_nom,\n%1\n"
                          "from (select f.id_p, f.id_o, f.i_night, f.id_nom, extract(day from f.d_date)::integer as d, sum(f.cnt) as tim\n"
                          "from accounts_dep.fatigue f where f.d_date>=:first and f.d_date<:next group by 1, 2, 3, 4, 5) s\n"
                          "group by s.id_p, s.id_o, s.i_night, s.id_nom")
        .arg(DayValues());
}

QString InsertHourRowsSql() {
    // inserted without smena: the column's default makes the rows hour-record rows
    return QStringLiteral("insert into accounts_dep.h_tabel(i_type, w_id, i_night, month, year, id_nom, %1)\n"
                          "select g.i_type, g.w_id, g.i_night, :month, :year, g.id_nom, %2\nfrom (%3) g")
        .arg(DayColumns(), GeneratedDays(), HourRowsSql());
}

void RebuildShiftRows(db::Connection& conn, const SheetMonth& m) {
    Replace(conn, m, DeleteShiftRowsSql(), InsertShiftRowsSql(), OversizedShiftDay);
}

void RebuildHourRows(db::Connection& conn, const SheetMonth& m) {
    Replace(conn, m, DeleteHourRowsSql(), InsertHourRowsSql(), UnplacedHours);
}

}  // namespace timesheets
