/*
 * Rebuilds a month's rows of accounts_dep.h_tabel one day at a time, shift rows from
 * accounts_dep.smena and hour-record rows from accounts_dep.fatigue. Each function first deletes
 * the month's rows of its kind. Then, for each day of the month, it reruns one grouped query with
 * that day as its parameter. For each group it counts the matching h_tabel rows and either updates
 * that day's column d1..d31 or inserts a new row. Values reach the statements as text spliced into
 * them.
 */
#include "DayByDay.h"
#include "db/Command.h"
#include "db/Dataset.h"

namespace testsupport {

using timesheets::SheetMonth;

// One row per worker and shift (smena > 0); a day's column holds the sum of that worker's time in
// that shift on that date, so entries of 5 and 3 hours on day 4 in shift 1 put 8 into d4.
void DayByDayShiftRows(db::Connection& c, const SheetMonth& m) {
    const QString M = QString::number(m.month), Y = QString::number(m.year);
    // Only rows with a positive shift are cleared, so the month's hour-record rows (smena 0) stay.
    db::Command(c, "delete from accounts_dep.h_tabel where smena>0 and month=" + M + " and year=" + Y).execute();
    db::Dataset dt(c);
    dt.setSql(" select smena, w_id, sum(time) as tim from accounts_dep.smena where data=:data group by smena,w_id;");
    // m.days() bounds the loop, so in February 2023 nothing is written to days 29 to 31.
    for (int i = 1; i <= m.days(); ++i) {
        const QString I = QString::number(i);
        // Closed before the next date is bound so that open runs the query again for that day.
        dt.close();
        dt.setParam("data", QDate(m.year, m.month, i));
        dt.open();
        for (dt.first(); !dt.eof(); dt.next()) {
            const QString w = dt.field("w_id").asString(), s = dt.field("smena").asString(), tim = dt.field("tim").asString();
            const QString where = " where w_id=" + w + " and smena=" + s + " and month=" + M + " and year=" + Y;
            db::Dataset cnt(c);
            cnt.setSql("select count(w_id) as cnt from accounts_dep.h_tabel h_tabel" + where);
            cnt.open();
            // An existing row of this worker, shift and month gets only this day's column;
            // otherwise a row is inserted with just this day filled, and later days of the same
            // group then update it.
            if (cnt.field("cnt").asInt64() != 0)
                db::Command(c, "update accounts_dep.h_tabel set d" + I + "='" + tim + "'" + where).execute();
            else
                db::Command(c, "insert into accounts_dep.h_tabel(smena, w_id, month, year, d" + I + ") values(" + s + ", " + w + ", " +
                                   M + ", " + Y + ", " + tim + ")")
                    .execute();
        }
    }
}

// Hour-record rows are keyed by worker (id_p), kind (id_o stored as i_type), night flag and group
// (id_nom) within the month; each day's column gets that key's summed cnt.
void DayByDayHourRows(db::Connection& c, const SheetMonth& m) {
    const QString M = QString::number(m.month), Y = QString::number(m.year);
    // Only smena = 0 rows are cleared, leaving the shift rows.
    db::Command(c, "delete from accounts_dep.h_tabel where smena=0 and month=" + M + " and year=" + Y).execute();
    db::Dataset dt(c);
    dt.setSql(" select f.id_p, f.id_o, f.i_night, sum(f.cnt) as tim, f.id_nom from accounts_dep.fatigue f where f.d_date =:data "
              "group by f.id_p, f.id_o, f.i_night, f.id_nom order by id_p;");
    for (int i = 1; i <= m.days(); ++i) {
        const QString I = QString::number(i);
        dt.close();
        dt.setParam("data", QDate(m.year, m.month, i));
        dt.open();
        for (dt.first(); !dt.eof(); dt.next()) {
            const QString p = dt.field("id_p").asString(), o = dt.field("id_o").asString(), n = dt.field("i_night").asString(),
                          g = dt.field("id_nom").asString(), tim = dt.field("tim").asString();
            db::Dataset cnt(c);
            cnt.setSql("select count(w_id) as cnt from accounts_dep.h_tabel h_tabel where w_id=" + p + " and i_type=" + o +
                       " and i_night=" + n + " and month=" + M + " and year=" + Y + " and id_nom=" + g);
            cnt.open();
            if (cnt.field("cnt").asInt64() != 0)
                db::Command(c, "update accounts_dep.h_tabel set d" + I + "=" + tim + " where w_id=" + p + " and i_type=" + o +
                                   " and i_night=" + n + " and month=" + M + " and year=" + Y + " and id_nom=" + g)
                    .execute();
            else
                db::Command(c, "insert into accounts_dep.h_tabel(i_type, w_id, i_night, month, year, d" + I + ", id_nom) values(" + o +
                                   ", " + p + ", " + n + ", " + M + ", " + Y + ", " + tim + "," + g + ")")
                    .execute();
        }
    }
}

}  // namespace testsupport
