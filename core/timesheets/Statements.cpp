#include "core/timesheets/Statements.h"
#include "db/Entries.h"
#include "db/ReservedCodes.h"

#include <QStringList>

namespace timesheets {

namespace {
QString Lines(const QStringList& lines) { return lines.join(QLatin1Char('\n')); }

// "dN" for each day of a month, formatted and joined: Days("sum(d%1) as sd%1", ", ").
QString Days(const char* format, const QString& separator) {
    QStringList parts;
    for (int n = 1; n <= 31; ++n) parts << QString::fromLatin1(format).arg(n);
    return parts.join(separator);
}

// The 31 day sums as the sheets write them: sum(<tab>h.dN<tab>) as<tab>dN<tab>, separated by ",<tab>".
QString DaySums() { return Days("sum(\th.d%1\t) as\td%1\t", QStringLiteral(",\t")); }

const QString kMoney = db::EntryMoney(QStringLiteral("s"));

// The monthly sheets of hour records: the three sub-selects per worker for a kind test on f, then the
// rows of the kinds the row test names.
QString HourSheet(const QString& kinds, const QString& rows) {
    const QString tail = QStringLiteral(" and f.id_p=p.id and %1 and f.i_night=h.i_night)").arg(kinds);
    return Lines({
        QStringLiteral("select p.s_caption fio, p.id, h.i_type, case when h.i_night=0 then 'дн.' else 'ноч.' end as s_night, h.i_night,"),
        QStringLiteral("(select sum(f.cnt) from accounts_dep.fatigue f where f.d_date<:d_date1 and f.d_date>=:d_date2") + tail +
            QStringLiteral(" i_time,"),
        QStringLiteral("(select sum(f.cnt*f.price)::numeric(10,2) from accounts_dep.fatigue f where f.d_date<:d_date3 and "
                       "f.d_date>=:d_date4") + tail + QStringLiteral(" f_price,"),
        QStringLiteral("(select case when coalesce(sum(f.cnt),0)::numeric(10,2)=0 then 0 else "
                       "coalesce(sum((f.cnt*f.price))/sum(f.cnt),0)::numeric(10,2) end "),
        QStringLiteral("from accounts_dep.fatigue f where f.d_date<:d_date5 and f.d_date>=:d_date6") + tail +
            QStringLiteral(" average_price,"),
        DaySums(),
        QStringLiteral("from  cmn_contractor.person p, accounts_dep.h_tabel h"),
        QStringLiteral("where h.year=:i_year and h.month=:i_month and h.w_id=p.id and ") + rows,
        QStringLiteral("group by p.id, p.s_caption, h.i_type, h.i_night"),
        QStringLiteral("order by fio, p.id, h.i_type, h.i_night"),
    });
}

// The worker's month figures come from one pass over the month's entries, summed per worker and joined
// to his rows (not three sub-selects per worker); each figure keeps its own period (d_date1/2 the
// hours, 3/4 the money, 5/6 the average), and the money of an entry is computed once.
QString Piecework() {
    const QString hours = QStringLiteral("s.data<:d_date1 and s.data>=:d_date2");
    const QString money = QStringLiteral("s.data<:d_date3 and s.data>=:d_date4");
    const QString average = QStringLiteral("s.data<:d_date5 and s.data>=:d_date6");
    return Lines({
        QStringLiteral("select x.fio, x.id, x.i_type, a.i_time, a.f_price::numeric(10,2) f_price,"),
        QStringLiteral("case when coalesce(a.a_time,0)::numeric(10,2)=0 then 0 else "
                       "coalesce(a.a_price/a.a_time,0)::numeric(10,2) end average_price,"),
        Days("x.d%1", QStringLiteral(", ")),
        QStringLiteral("from (select p.s_caption fio, p.id, h.i_type, ") + DaySums(),
        QStringLiteral("from  cmn_contractor.person p, accounts_dep.h_tabel h"),
        QStringLiteral("where h.year=:i_year and h.month=:i_month and h.w_id=p.id and i_type=0"),
        QStringLiteral("group by p.id, p.s_caption, h.i_type) x"),
        QStringLiteral("left join (select s.w_id, sum(s.time) filter (where %1) i_time, sum(s.money) filter (where %2) f_price,")
            .arg(hours, money),
        QStringLiteral("  sum(s.money) filter (where %1) a_price, sum(s.time) filter (where %1) a_time").arg(average),
        QStringLiteral("  from (select s.w_id, s.data, s.time, %1 as money from accounts_dep.smena s").arg(kMoney),
        QStringLiteral("   where %1 or %2 or %3 offset 0) s").arg(hours, money, average),
        QStringLiteral("  group by s.w_id) a on a.w_id=x.id"),
        QStringLiteral("order by x.fio, x.id, x.i_type"),
    });
}

QString General() {
    return Lines({
        QStringLiteral("select p.s_caption fio, p.id,"),
        QStringLiteral("coalesce((select sum(s.time) from accounts_dep.smena s where s.data<:d_date1 and s.data>=:d_date2 and "
                       "s.w_id=p.id),0)+"),
        QStringLiteral("coalesce((select sum(f.cnt) from accounts_dep.fatigue f where f.d_date<:d_date7 and "
                       "f.d_date>=:d_date8 and f.id_p=p.id),0) i_time,"),
        QStringLiteral("coalesce((select sum(%1)::numeric(10,2) from accounts_dep.smena s where "
                       "s.data<:d_date3 and s.data>=:d_date4 and s.w_id=p.id),0)+ ").arg(kMoney),
        QStringLiteral("coalesce((select sum(f.cnt*f.price)::numeric(10,2)from accounts_dep.fatigue f where "
                       "f.d_date<:d_date5 and f.d_date>=:d_date6 and f.id_p=p.id),0) f_price,"),
        DaySums(),
        QStringLiteral("from  cmn_contractor.person p, accounts_dep.h_tabel h"),
        QStringLiteral("where h.year=:i_year and h.month=:i_month and h.w_id=p.id"),
        QStringLiteral("group by p.id, p.s_caption"),
        QStringLiteral("order by fio, p.id"),
    });
}

// An hour-record footer sum over the kinds the test names.
QString HourTotal(std::initializer_list<int> kinds) {
    return QStringLiteral("select sum(f.cnt*f.price)::numeric(100,2) as price from accounts_dep.fatigue f where "
                          "f.d_date<:d_date1 and f.d_date>=:d_date2 and f.cnt>0 and f.price>0 and ") +
           db::CodeTest(QStringLiteral("f.id_o"), kinds);
}

QString AllTotal() {
    // an empty part counts 0; the total is empty only when both parts are
    return Lines({
        QStringLiteral("select case when t.s is null and t.f is null then null else (coalesce(t.s,0)+coalesce(t.f,0))::numeric(20,2) "
                       "end as price from (select"),
        QStringLiteral("(select sum(%1) from accounts_dep.smena s where s.data<:d_date1 and "
                       "s.data>=:d_date2 and s.cena>0 and s.kol_vo>0) as s,").arg(kMoney),
        QStringLiteral("(select sum(f.cnt*f.price) from accounts_dep.fatigue f where f.d_date<:d_date3 and f.d_date>=:d_date4 "
                       "and f.cnt>0 and f.price>0) as f) t"),
    });
}

// One shift's rows of the sheet by shifts: the worker's month money of all his entries (cena_all, what the
// drill-down explains) and the money per hour of this shift alone: the money of his entries in this
// shift over this shift's hours (0 without hours). A person whose ERP code is not a number has no rows.
// The entries are summed per worker first, only for the workers with a row of this shift (exact sums:
// the same money; each entry's money computed once, the offset 0 keeps the sub-select from being
// inlined into both sums), and joined to their rows; a worker without entries in the month has no row.
QString ShiftSheet(int smena) {
    const QString total = Days("coalesce(d%1,0)", QStringLiteral("+"));
    return Lines({
        QStringLiteral("select person.s_caption fio, ") + total + QStringLiteral(" as summ,"),
        QStringLiteral("case when ") + total + QStringLiteral("=0 then 0 else"),
        QStringLiteral("(coalesce(sum(s.shift_money),0)/(") + total + QStringLiteral(")) end ::numeric(10,2) as average_price,"),
        QStringLiteral("sum(s.money)::numeric(10,2) as cena_all, h_tabel.*"),
        QStringLiteral("from accounts_dep.h_tabel, cmn_contractor.person,"),
        QStringLiteral("(select e.w_id, sum(e.money) as money, sum(e.money) filter (where e.smena=%1) as shift_money "
                       "from (select e.w_id, e.smena, %2 as money from accounts_dep.smena e")
            .arg(smena)
            .arg(db::EntryMoney(QStringLiteral("e"))),
        QStringLiteral(" where e.data >=:date1 and e.data <:date2 and e.w_id in (select t.w_id from accounts_dep.h_tabel t "
                       "where t.smena=%1 and t.month=:mnth and t.year=:yea) offset 0) e")
            .arg(smena),
        QStringLiteral(" group by e.w_id) s where"),
        QStringLiteral("h_tabel.w_id=%1 and h_tabel.smena=%2 and month=:mnth and s.w_id = h_tabel.w_id and")
            .arg(db::PersonCodeId(QStringLiteral("person.s_code")))
            .arg(smena),
        QStringLiteral("h_tabel.year=:yea"),
        QStringLiteral("group by person.s_caption,h_tabel.w_id,h_tabel.month,h_tabel.year,h_tabel.smena,h_tabel.id "),
        QStringLiteral("order by fio, h_tabel.w_id, h_tabel.id"),
    });
}

QString ShiftMonth() {
    // grouped by the person as well as the name: two workers of the same name keep a line each; a
    // person whose ERP code is not a number has no line
    return Lines({
        QStringLiteral("select person.s_caption fio, ") + Days("sum(d%1) as sd%1", QStringLiteral(", ")),
        QStringLiteral("from accounts_dep.h_tabel, cmn_contractor.person person"),
        QStringLiteral("where h_tabel.w_id=%1 and month=:mnth and").arg(db::PersonCodeId(QStringLiteral("person.s_code"))),
        QStringLiteral("year=:yea"),
        QStringLiteral("group by person.id, fio order by fio, person.id"),
    });
}

// One source's money per worker and group: its day sums, each rounded to kopecks, summed. The day sums
// are grouped on the source's own keys (the entries' integer worker id, not v_nom_s's numeric copy of it,
// which made the server sort and hash numbers); the totals come from the days already in order.
QString SalaryTotals(const QString& days) {
    return QStringLiteral("(select d.id_p, d.id_nom, sum(d.sum) as sum from (%1) d group by d.id_p, d.id_nom)").arg(days);
}

QString Salary() {
    // The worker's hour money and piecework money of a group are summed apart and added: two earnings
    // of one day and group are both counted even when the amounts are equal, as a union of the two
    // would. Rows are per worker, not per name. The names are joined once to the totals, and the rows are
    // sorted by the workers' and groups' places in their name order (numbers, not names, compared for
    // every row): the same order as by group name, group, name and worker.
    const QString hours = QStringLiteral(
        "select p.id as id_p, f.id_nom, f.d_date, sum(f.cnt::numeric*f.price)::numeric(15,2) as sum "
        "from accounts_dep.fatigue f join accounts_dep.person p on p.id::numeric = f.id_p "
        "where f.d_date<:data2 and f.d_date>=:data1 group by p.id, f.id_nom, f.d_date");
    const QString entries = QStringLiteral(
        "select s.w_id as id_p, g.id_class_item as id_nom, s.data, sum(%1)::numeric(15,2) as sum "
        "from accounts_dep.smena s join cmn_gds_and_srv.gds_and_srv g on g.id = s.i_id "
        "where s.data<:data4 and s.data>=:data3 group by s.w_id, g.id_class_item, s.data").arg(kMoney);
    return Lines({
        QStringLiteral("select p.fio, i.s_caption s_nom, i.id id_nom, t.sum_all::numeric(15,2) sum_all, "
                       "(t.sum_all/1.2)::numeric(15,2) sum_all_12, p.id id_p from"),
        QStringLiteral("(select coalesce(f.id_p, s.id_p) id_p, coalesce(f.id_nom, s.id_nom) id_nom,"),
        QStringLiteral(" case when f.sum is null then s.sum when s.sum is null then f.sum else f.sum + s.sum end sum_all from"),
        QStringLiteral(" ") + SalaryTotals(hours) + QStringLiteral(" f"),
        QStringLiteral(" full join ") + SalaryTotals(entries) + QStringLiteral(" s on s.id_p = f.id_p and s.id_nom = f.id_nom) t"),
        QStringLiteral("join (select p.id, p.fio, row_number() over (order by p.fio, p.id) as n from accounts_dep.person p) p "
                       "on p.id = t.id_p"),
        QStringLiteral("join (select i.id, i.s_caption, row_number() over (order by i.s_caption, i.id) as n "
                       "from cmn_classifier.item i) i on i.id = t.id_nom"),
        QStringLiteral("order by i.n, p.n"),
    });
}

// The sheet by groups: the month's hours and money count the kinds of `counted`; the rows list those of
// `listed` with their day values.
QString GroupSheet(std::initializer_list<int> counted, std::initializer_list<int> listed) {
    const QString f = db::CodeTest(QStringLiteral("f.id_o"), counted);
    const QString f3 = db::CodeTest(QStringLiteral("f3.id_o"), counted);
    const QString rows = db::CodeTest(QStringLiteral("i_type"), listed);
    return Lines({
        QString(),
        QStringLiteral("select distinct Trim(i.s_caption) as s_nom, Trim(p.s_caption) as fio, h.id_nom, "),
        QStringLiteral("case when h.i_night=0 then 'дн.' else 'ноч.' end as s_night, h.i_night,"),
        QStringLiteral("(select sum(f.cnt) from accounts_dep.fatigue f where f.d_date<:d_date1 and f.d_date>=:d_date2 and "
                       "f.id_p=p.id and %1 and f.i_night=h.i_night and f.id_nom=h.id_nom) i_time,").arg(f),
        QStringLiteral("(select sum(f.cnt*f.price)::numeric(10,2) from accounts_dep.fatigue f where f.d_date<:d_date3 and "
                       "f.d_date>=:d_date4 and f.id_p=p.id and %1 and f.i_night=h.i_night and f.id_nom=h.id_nom) f_price,").arg(f),
        QStringLiteral("(select case when coalesce(sum(f.cnt),0)::numeric(10,2)=0 then 0 else "
                       "coalesce(sum((f.cnt*f.price))/sum(f.cnt),0)::numeric(10,2) end "),
        QStringLiteral("from accounts_dep.fatigue f where f.d_date<:d_date5 and f.d_date>=:d_date6 and f.id_p=p.id and %1 and "
                       "f.i_night=h.i_night) average_price,").arg(f),
        // the group's month money, summed once per group (a join, not a sub-select run for every row)
        QStringLiteral("g.f_price_nom,"),
        DaySums() + QStringLiteral(", p.id, h.i_type\t"),
        QStringLiteral("from  cmn_contractor.person p, accounts_dep.h_tabel h, cmn_classifier.item i"),
        QStringLiteral("left join (select f3.id_nom, sum(coalesce(f3.cnt*f3.price,0))::numeric(10,2) as f_price_nom "
                       "from accounts_dep.fatigue f3 where f3.d_date<:d_date7 and f3.d_date>=:d_date8 and %1 "
                       "group by f3.id_nom) g on g.id_nom=i.id").arg(f3),
        QStringLiteral("where h.year=:i_year and h.month=:i_month and h.w_id=p.id and %1 and h.id_nom=i.id").arg(rows),
        QStringLiteral("group by p.id, p.s_caption, h.i_type, h.i_night, h.id_nom, i.s_caption, g.f_price_nom"),
        QStringLiteral("order by s_nom, h.id_nom, fio, p.id, h.i_type, h.i_night"),
    });
}

// ---- The month rebuilds

// The days of a group spread over the 31 columns d1 … d31, from the sums per group and day (s.d, s.tim).
QString DayValues() { return Days("max(s.tim) filter (where s.d=%1) as d%1", QStringLiteral(",\n")); }

QString ShiftRows() {
    return QStringLiteral("select s.smena, s.w_id,\n%1\n"
                          "from (select e.smena, e.w_id, extract(day from e.data)::integer as d, sum(e.time) as tim\n"
                          "from accounts_dep.smena e where e.data>=:first and e.data<:next and e.smena>0 group by 1, 2, 3) s\n"
                          "group by s.smena, s.w_id")
        .arg(DayValues());
}

QString HourRows() {
    return QStringLiteral("select s.id_o as i_type, s.id_p as w_id, s.i_night, s.id_nom,\n%1\n"
                          "from (select f.id_p, f.id_o, f.i_night, f.id_nom, extract(day from f.d_date)::integer as d, sum(f.cnt) as tim\n"
                          "from accounts_dep.fatigue f where f.d_date>=:first and f.d_date<:next group by 1, 2, 3, 4, 5) s\n"
                          "group by s.id_p, s.id_o, s.i_night, s.id_nom")
        .arg(DayValues());
}

QString InsertShiftRows() {
    return QStringLiteral("insert into accounts_dep.h_tabel(smena, w_id, month, year, %1)\n"
                          "select g.smena, g.w_id, :month, :year, %2\nfrom (%3) g")
        .arg(Days("d%1", QStringLiteral(", ")), Days("g.d%1", QStringLiteral(", ")), ShiftRows());
}

QString InsertHourRows() {
    // inserted without smena: the column's default makes the rows hour-record rows
    return QStringLiteral("insert into accounts_dep.h_tabel(i_type, w_id, i_night, month, year, id_nom, %1)\n"
                          "select g.i_type, g.w_id, g.i_night, :month, :year, g.id_nom, %2\nfrom (%3) g")
        .arg(Days("d%1", QStringLiteral(", ")), Days("g.d%1", QStringLiteral(", ")), HourRows());
}

// The accrual kind of an hour record (f) and of an entry (s), by its kind or operation.
QString HourKind() {
    return QStringLiteral("case when %1 then 'average' else 'maintenance' end")
        .arg(db::CodeTest(QStringLiteral("f.id_o"), {db::kAveragePiecework}));
}
QString EntryKind() {
    return QStringLiteral("case when %1 then 'helpers' when %2 then 'painting' when %3 then 'hanging' else 'piecework' end")
        .arg(db::CodeTest(QStringLiteral("s.o_id"), {db::kTeamHelper, db::kHelperPay}),
             db::CodeTest(QStringLiteral("s.o_id"), {db::kPaintingOperatorPay}),
             db::CodeTest(QStringLiteral("s.o_id"), {db::kHangingPay}));
}

// The money of the salary sheet's two sources split by accrual kind, per worker, group and day: the
// same rows (the workers of accounts_dep.person, the groups of the classifier, the products' groups)
// and the same exact amounts before the sheet rounds a day's sum. Also the day's hours.
QString AccrualDays() {
    return Lines({
        QStringLiteral("select d.src, d.id_p, d.id_nom, d.kind, d.d_date, sum(d.amount) as amount, sum(d.hours) as hours from ("),
        QStringLiteral("  select 'f' as src, f.id_p::numeric as id_p, f.id_nom::numeric as id_nom, %1 as kind, f.d_date,").arg(HourKind()),
        QStringLiteral("         f.cnt * f.price as amount, f.cnt::numeric as hours"),
        QStringLiteral("    from accounts_dep.fatigue f where f.d_date >= :first and f.d_date < :next"),
        QStringLiteral("  union all"),
        QStringLiteral("  select 's', s.w_id::numeric, g.id_class_item::numeric, %1, s.data,").arg(EntryKind()),
        QStringLiteral("         (s.kol_vo - s.brak) * s.cena::numeric, s.\"time\"::numeric"),
        QStringLiteral("    from accounts_dep.smena s join cmn_gds_and_srv.gds_and_srv g on g.id = s.i_id"),
        QStringLiteral("   where s.data >= :first2 and s.data < :next2"),
        QStringLiteral(") d"),
        QStringLiteral("where exists (select 1 from accounts_dep.person p where p.id::numeric = d.id_p)"),
        QStringLiteral("  and exists (select 1 from cmn_classifier.item i where i.id::numeric = d.id_nom)"),
        QStringLiteral("group by d.src, d.id_p, d.id_nom, d.kind, d.d_date"),
        QStringLiteral("order by d.id_p, d.id_nom, d.d_date, d.src, d.kind"),
    });
}

// The first group and day of the month whose hours do not fit a cell (a small integer).
const QString kCellLimit = QStringLiteral(" not between -32768 and 32767");
}  // namespace

Statements::Statements()
    : years(add("timesheets.years",
                QStringLiteral("select distinct ht.year from accounts_dep.h_tabel ht union select :y::smallint order by 1"))),
      piecework(add("timesheets.piecework", Piecework())),
      maintenance(add("timesheets.maintenance",
                      HourSheet(db::CodeTest(QStringLiteral("f.id_o"), db::kMaintenanceKinds),
                                db::CodeTest(QStringLiteral("i_type"), db::kMaintenanceKinds)))),
      average(add("timesheets.average", HourSheet(db::CodeTest(QStringLiteral("f.id_o"), {db::kAveragePiecework}),
                                                  db::CodeTest(QStringLiteral("i_type"), {db::kAveragePiecework})))),
      general(add("timesheets.general", General())),
      pieceworkTotal(add("timesheets.piecework_total",
                         QStringLiteral("select sum(%1)::numeric(100,2) as price from accounts_dep.smena s "
                                        "where s.data<:d_date1 and s.data>=:d_date2 and s.cena>0 and s.kol_vo>0")
                             .arg(kMoney))),
      maintenanceTotal(add("timesheets.maintenance_total", HourTotal(db::kMaintenanceKinds))),
      averageTotal(add("timesheets.average_total", HourTotal({db::kAveragePiecework}))),
      allTotal(add("timesheets.all_total", AllTotal())),
      shift1(add("timesheets.shift_1", ShiftSheet(1))),
      shift2(add("timesheets.shift_2", ShiftSheet(2))),
      shift3(add("timesheets.shift_3", ShiftSheet(3))),
      shiftMonth(add("timesheets.shift_month", ShiftMonth())),
      salary(add("timesheets.salary", Salary())),
      // the month's hours and money count 7777 and 7782; the rows also list 7783 with their day values
      groupsMaintenance(add("timesheets.groups_maintenance",
                            GroupSheet({db::kMaintenanceWork, db::kMaintenanceWork2}, db::kMaintenanceKinds))),
      groupsAverage(add("timesheets.groups_average", GroupSheet({db::kAveragePiecework}, {db::kAveragePiecework}))),
      accrualKinds(add("timesheets.accrual_kinds",
                       QStringLiteral("select kind, code, name, position from accounts_dep.accrual_kinds order by position, kind"))),
      accrualColumns(add("timesheets.accrual_columns",
                         QStringLiteral("select field, title, position from accounts_dep.accrual_columns "
                                        "where position > 0 order by position, field"))),
      accrualPersons(add("timesheets.accrual_persons",
                         QStringLiteral("select p.id, trim(p.fio) as fio, coalesce(nullif(trim(e.s_code), ''), p.id::text) as tab_no "
                                        "from accounts_dep.person p left join cmn_contractor.person e on e.id = p.id"))),
      accrualDays(add("timesheets.accrual_days", AccrualDays())),
      accrualColumnSettings(add("timesheets.accrual_column_settings",
                                QStringLiteral("select field, title, position from accounts_dep.accrual_columns "
                                               "order by position <= 0, position, field"))),
      updateAccrualKind(add("timesheets.update_accrual_kind",
                            QStringLiteral("update accounts_dep.accrual_kinds set code=:code, name=:name, position=:position "
                                           "where kind=:kind"))),
      updateAccrualColumn(add("timesheets.update_accrual_column",
                              QStringLiteral("update accounts_dep.accrual_columns set title=:title, position=:position "
                                             "where field=:field"))),
      t13Rows(add("timesheets.t13_rows",
                  QStringLiteral("select p.id, trim(p.fio) as fio, coalesce(nullif(trim(e.s_code), ''), p.id::text) as tab_no, "
                                 "trim(p.s_staffpos_hl) as post, h.smena, h.i_night, ") +
                      Days("h.d%1", QStringLiteral(", ")) +
                      QStringLiteral(" from accounts_dep.h_tabel h join accounts_dep.person p on p.id = h.w_id "
                                     "left join cmn_contractor.person e on e.id = p.id "
                                     "where h.month = :mnth and h.year = :yea order by fio, p.id, h.id"))),
      t13Organisation(add("timesheets.t13_organisation",
                          QStringLiteral("select s_caption from cmn_department.department where id_parent is null "
                                         "order by id limit 1"))),
      deleteShiftRows(add("timesheets.delete_shift_rows",
                          QStringLiteral("delete from accounts_dep.h_tabel where smena>0 and month=:month and year=:year"))),
      shiftRows(add("timesheets.shift_rows", ShiftRows())),
      insertShiftRows(add("timesheets.insert_shift_rows", InsertShiftRows())),
      deleteHourRows(add("timesheets.delete_hour_rows",
                         QStringLiteral("delete from accounts_dep.h_tabel where smena=0 and month=:month and year=:year"))),
      hourRows(add("timesheets.hour_rows", HourRows())),
      insertHourRows(add("timesheets.insert_hour_rows", InsertHourRows())),
      oversizedShiftDay(add("timesheets.oversized_shift_day",
                            QStringLiteral("select e.w_id as w, e.smena, e.data, sum(e.time) as tim, "
                                           "(select min(p.s_caption) from cmn_contractor.person p where p.id=e.w_id) as fio "
                                           "from accounts_dep.smena e where e.data>=:first and e.data<:next and e.smena>0 "
                                           "group by e.w_id, e.smena, e.data having sum(e.time)") +
                                kCellLimit + QStringLiteral(" order by e.data, e.w_id, e.smena limit 1"))),
      unplacedHourRecord(add("timesheets.unplaced_hour_record",
                             QStringLiteral("select f.id, f.d_date from accounts_dep.fatigue f where f.d_date>=:first and "
                                            "f.d_date<:next and (f.id_p is null or f.id_o is null or f.i_night is null) "
                                            "order by f.d_date, f.id limit 1"))),
      oversizedHourDay(add("timesheets.oversized_hour_day",
                           QStringLiteral("select f.id_p as w, f.d_date, sum(f.cnt) as tim, "
                                          "(select min(p.s_caption) from cmn_contractor.person p where p.id=f.id_p) as fio "
                                          "from accounts_dep.fatigue f where f.d_date>=:first and f.d_date<:next "
                                          "group by f.id_p, f.id_o, f.i_night, f.id_nom, f.d_date having sum(f.cnt)") +
                               kCellLimit + QStringLiteral(" order by f.d_date, f.id_p limit 1"))) {}

const Statements& Sql() {
    static const Statements statements;
    return statements;
}

}  // namespace timesheets
