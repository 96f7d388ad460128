#include "core/monthclose/Statements.h"
#include "core/timesheets/Statements.h"
#include "db/Entries.h"
#include "db/ReservedCodes.h"

#include <QStringList>

namespace monthclose {

namespace {
// array[<prefix>d1, …, <prefix>d31]::bigint[]
QString DayArray(const QString& prefix) {
    QStringList cols;
    for (int n = 1; n <= 31; ++n) cols << prefix + QStringLiteral("d%1").arg(n);
    return QStringLiteral("array[") + cols.join(QStringLiteral(", ")) + QStringLiteral("]::bigint[]");
}

QString Check() {
    // Every check is a branch of one union over the month's entries (read once), its hour records and
    // its time-sheet rows beside the rows a rebuild would write; names are looked up for the findings only.
    // Columns: kind, id (entry or hour record), d, w, smena, i_id, o_id, figures a b c, note,
    // and for the sheet i_type, night, id_nom, day.
    return QStringLiteral(
               "with e as materialized (\n"
               "  select e.id, e.data, e.smena, e.w_id, e.i_id, e.o_id, e.cena, e.kol_vo, e.brak, e.\"time\" as tim, e.ok\n"
               "  from accounts_dep.smena e where e.data>=:first and e.data<:next),\n"
               // the largest norm of an operation is the most output its tiers foresee for a shift of 8 hours;
               // each entry's day has the tiers in force on it: per operation and day the latest start on or
               // before the day (none: the tiers without a start). The month's tiers are read once and
               // joined, not looked up again for every operation and day: a closed month reads them from
               // its copy, where every lookup would unpack the whole copy.
               "nt as materialized (select t.o_id, t.d_from, t.norma, t.price from accounts_dep.norm t\n"
               "  where t.o_id in (select distinct e.o_id from e)),\n"
               "td as (select od.o_id, od.data, max(t.d_from) filter (where t.d_from<=od.data) as d_from\n"
               "  from (select distinct e.o_id, e.data from e) od join nt t on t.o_id=od.o_id group by od.o_id, od.data),\n"
               "n as (select td.o_id, td.data, max(t.norma) filter (where t.norma>0) as norma, min(t.price) as price\n"
               "  from td join nt t on t.o_id=td.o_id and t.d_from is not distinct from td.d_from\n"
               "  group by td.o_id, td.data),\n"
               "dd as (select e.w_id, e.data, min(e.id) as id, sum(e.tim) as tim,\n"
               "  count(distinct e.smena) filter (where e.smena between 1 and 3) as shifts,\n"
               "  string_agg(distinct case when e.smena=4 then 'переработка' else e.smena::text end, ', ') as smenas\n"
               "  from e group by e.w_id, e.data\n"
               "  having sum(e.tim)>12 or count(distinct e.smena) filter (where e.smena between 1 and 3)>1),\n"
               "gen as (\n"
               "  select g.w_id::bigint as w, g.smena::integer as smena, 0::bigint as i_type, 0 as night, null::bigint as id_nom, %1 as days\n"
               "  from (%2) g\n"
               "  union all\n"
               "  select g.w_id::bigint, 0, g.i_type::bigint, g.i_night::integer, g.id_nom::bigint, %1\n"
               "  from (%3) g),\n"
               "cur as (select h.w_id::bigint as w, h.smena::integer as smena, h.i_type::bigint as i_type, h.i_night as night,\n"
               "  h.id_nom::bigint as id_nom, %4 as days\n"
               "  from accounts_dep.h_tabel h where h.month=:month and h.year=:year and h.smena>=0),\n"
               "cells as (\n"
               "  select 0 as src, c.w, c.smena, c.i_type, c.night, c.id_nom, x.day::integer as day, x.h\n"
               "  from cur c cross join lateral unnest(c.days) with ordinality as x(h, day) where x.h is not null\n"
               "  union all\n"
               "  select 1, g.w, g.smena, g.i_type, g.night, g.id_nom, x.day::integer, x.h\n"
               "  from gen g cross join lateral unnest(g.days) with ordinality as x(h, day) where x.h is not null),\n"
               "diff as (select c.w, c.smena, c.i_type, c.night, c.id_nom, c.day,\n"
               "  max(c.h) filter (where c.src=0) as val, max(c.h) filter (where c.src=1) as want\n"
               "  from cells c group by c.w, c.smena, c.i_type, c.night, c.id_nom, c.day\n"
               "  having coalesce(max(c.h) filter (where c.src=0), 0) <> coalesce(max(c.h) filter (where c.src=1), 0)),\n"
               "found as (\n"
               "  select 1 as kind, e.id::bigint as id, e.data as d, e.w_id::bigint as w, e.smena::integer as smena,\n"
               "    e.i_id::bigint as i_id, e.o_id::bigint as o_id, e.kol_vo::numeric as a, e.brak::numeric as b, null::numeric as c,\n"
               "    e.ok::text as note, null::bigint as i_type, null::integer as night, null::bigint as id_nom, null::integer as day\n"
               "  from e where e.ok not in ('ok', 'да', 'ta')\n"
               "  union all\n"
               "  select 2, e.id, e.data, e.w_id, e.smena, e.i_id, e.o_id, e.kol_vo, e.brak, null, null, null, null, null, null\n"
               "  from e where e.brak > e.kol_vo\n"
               "  union all\n"
               "  select 3, dd.id, dd.data, dd.w_id, fe.smena, null, null, dd.tim, null, null, dd.smenas, null, null, null, null\n"
               "  from dd join e fe on fe.id=dd.id where dd.tim>12\n"
               "  union all\n"
               "  select 4, dd.id, dd.data, dd.w_id, fe.smena, null, null, dd.tim, null, null, dd.smenas, null, null, null, null\n"
               "  from dd join e fe on fe.id=dd.id where dd.shifts>1\n"
               "  union all\n"
               // pieces per hour above twice the norm's: kol_vo/tim > 2*norma/8, multiplied out (no division); the
               // reserved operations' norm rows hold hourly rates, not output
               "  select 5, e.id, e.data, e.w_id, e.smena, e.i_id, e.o_id, e.kol_vo, e.tim, n.norma, null, null, null, null, null\n"
               "  from e join n on n.o_id=e.o_id and n.data=e.data\n"
               "  where e.tim>0 and n.norma>0 and e.o_id not in (%5) and e.kol_vo*4 > n.norma::numeric*e.tim\n"
               "  union all\n"
               "  select 6, e.id, e.data, e.w_id, e.smena, e.i_id, e.o_id, e.cena::numeric, n.price::numeric, null, null, null, null, null, null\n"
               "  from e left join n on n.o_id=e.o_id and n.data=e.data where e.cena=0 or n.price=0\n"
               "  union all\n"
               "  select 7, f.id, f.d_date, f.id_p::bigint, null, null, null, f.cnt, f.price, null, null, f.id_o::bigint, f.i_night,\n"
               "    f.id_nom::bigint, null\n"
               "  from accounts_dep.fatigue f where f.d_date>=:first and f.d_date<:next and f.price=0\n"
               "  union all\n"
               "  select 8, null, :first::date + (diff.day - 1), diff.w, diff.smena, null, null, diff.val, diff.want, null, null, diff.i_type, diff.night,\n"
               "    diff.id_nom, diff.day\n"
               "  from diff\n"
               "  union all\n"
               // day-off pay against the calendar (a day it lacks: Saturday and Sunday). An entry counts as
               // priced double when its price is the operation's smallest norm price × 2 with the shift's
               // factor, plain when it is that price with the factor alone; other prices are not judged
               // (the stored doubles are read as numbers through their shortest text, as the program reads them)
               "  select 9, e.id, e.data, e.w_id, e.smena, e.i_id, e.o_id, case when e.cena::text::numeric = p.twice then 1 else 0 end,\n"
               "    e.cena::text::numeric, null, null, null, null, null, null\n"
               "  from e join n on n.o_id=e.o_id and n.data=e.data left join accounts_dep.calendar k on k.d_date=e.data\n"
               "  cross join lateral (select round(n.price::text::numeric * f.x, 4) as once,\n"
               "    round(n.price::text::numeric * 2 * f.x, 4) as twice\n"
               "    from (select case e.smena when 3 then 1.2 when 4 then 1.5 else 1 end as x) f) p\n"
               "  where n.price>0 and e.o_id not in (%5) and\n"
               "    case when coalesce(k.kind in (1, 2), extract(isodow from e.data)>=6) then e.cena::text::numeric = p.once\n"
               "    else e.cena::text::numeric = p.twice end\n"
               "  union all\n"
               "  select 9, f.id, f.d_date, f.id_p::bigint, null, null, null, f.i_holiday, f.price, null, null, f.id_o::bigint, f.i_night,\n"
               "    f.id_nom::bigint, null\n"
               "  from accounts_dep.fatigue f left join accounts_dep.calendar k on k.d_date=f.d_date\n"
               "  where f.d_date>=:first and f.d_date<:next and\n"
               "    (f.i_holiday<>0) <> coalesce(k.kind in (1, 2), extract(isodow from f.d_date)>=6)),\n"
               // a worker is an ERP person by his id or by his code, as the journal joins him
               "wn as (select ws.w, (select p.s_caption from cmn_contractor.person p where p.id=ws.w or p.s_code::t_id=ws.w\n"
               "    order by (p.id=ws.w) desc, p.id limit 1) as fio\n"
               "  from (select distinct found.w from found) ws)\n"
               "select f.*, wn.fio, g.s_caption as marka, v.vid as oper, k.vid as kind_name, i.s_caption as grp\n"
               "from found f left join wn on wn.w=f.w\n"
               "left join cmn_gds_and_srv.gds_and_srv g on g.id=f.i_id\n"
               "left join accounts_dep.oper o on o.id=f.o_id left join accounts_dep.vid_oper v on v.id=o.vid\n"
               "left join accounts_dep.vid_oper k on k.id=f.i_type\n"
               "left join cmn_classifier.item i on i.id=f.id_nom\n"
               "order by f.kind, f.d, wn.fio, f.w, f.id, f.smena, f.i_type, f.night, f.id_nom, f.day")
        .arg(DayArray(QStringLiteral("g.")), timesheets::Sql().shiftRows.sql, timesheets::Sql().hourRows.sql,
             DayArray(QStringLiteral("h.")), db::CodeList(db::kReservedCodes));
}

// ---- The drill-down

const QString kEntryColumns =
    QStringLiteral("select s.id, s.data, s.smena, s.time, s.kol_vo::text as kol_vo, s.brak, s.cena, s.o_id, "
                   "%1::text as amount, s.cena::numeric::text as cena_text, z.id_class_item::bigint as grp, "
                   "coalesce(z.marka,'') as marka, coalesce(v.vid,'') as vid "
                   "from accounts_dep.smena s left join accounts_dep.izdel z on z.id=s.i_id "
                   "left join accounts_dep.oper o on o.id=s.o_id left join accounts_dep.vid_oper v on v.id=o.vid ")
        .arg(db::EntryMoney(QStringLiteral("s")));

// A worker's entries of the month; a shift, a day and a nomenclature group narrow them where given.
const QString kEntryFilter = QStringLiteral(
    "where s.w_id=:w and s.data>=:first and s.data<:next "
    "and (:smena::integer is null or s.smena=:smena::integer) "
    "and (:day::date is null or s.data=:day::date) "
    "and (:grp::bigint is null or z.id_class_item=:grp::bigint)");

// The norm tiers of the operations the condition names, every set with its first day (null: from the
// beginning), cheapest first within a set; the drill-down takes the set in force on each entry's day.
QString Tiers(const QString& operations) {
    return QStringLiteral("select n.o_id, n.id, coalesce(n.norma,0) as norma, coalesce(n.price,0) as price, "
                          "coalesce(n.prize,0) as prize, n.d_from from accounts_dep.norm n where n.o_id %1 "
                          "order by n.o_id, n.price, n.norma, n.id")
        .arg(operations);
}

// ---- The change history

// The columns of every history row; the worker's name from the workers' book, from the ERP's people
// for a worker known by the ERP only, or from the row itself for a deleted worker.
const QString kHistoryColumns = QStringLiteral(
    "select c.id, c.changed_at::timestamp(0) as changed_at, to_char(c.changed_at, 'DD.MM.YYYY HH24:MI:SS') as changed_text,\n"
    "c.db_user, c.app_role, c.table_name, c.op::text as op, c.row_id, c.worker_id, c.old_worker_id,\n"
    "coalesce(p.fio, cp.s_caption, case when c.table_name = 'accounts_dep.person' then coalesce(c.new_values->>'fio', c.old_values->>'fio') end) as worker_name,\n"
    "c.old_values::text as old_values, c.new_values::text as new_values,\n"
    "(select jsonb_object_agg(e.key, e.value #>> '{}') from jsonb_each(c.old_values) e where jsonb_typeof(e.value) = 'number')::text as old_numbers,\n"
    "(select jsonb_object_agg(e.key, e.value #>> '{}') from jsonb_each(c.new_values) e where jsonb_typeof(e.value) = 'number')::text as new_numbers\n"
    "from accounts_dep.change_log c\n"
    "left join accounts_dep.person p on p.id = c.worker_id\n"
    "left join cmn_contractor.person cp on cp.id = c.worker_id and p.id is null\n");
}  // namespace

Statements::Statements()
    : check(add("monthclose.check", Check())),
      entryLines(add("monthclose.entry_lines", kEntryColumns + kEntryFilter + QStringLiteral(" order by s.data, s.smena, s.id"))),
      entryTiers(add("monthclose.entry_tiers",
                     Tiers(QStringLiteral("in (select s.o_id from accounts_dep.smena s left join accounts_dep.izdel z on "
                                          "z.id=s.i_id ") + kEntryFilter + QLatin1Char(')')))),
      entry(add("monthclose.entry", kEntryColumns + QStringLiteral("where s.id=:id"))),
      entryWorker(add("monthclose.entry_worker",
                      QStringLiteral("select p.fio from accounts_dep.person p, accounts_dep.smena s where s.id=:id and p.id=s.w_id"))),
      operationTiers(add("monthclose.operation_tiers", Tiers(QStringLiteral("= :o_id")))),
      hourLines(add("monthclose.hour_lines",
                    QStringLiteral("select f.id, f.d_date, f.id_o, coalesce(v.vid,'') as vid, coalesce(i.s_caption,'') as s_nom, f.cnt, "
                                   "f.price::text as price, (f.cnt*f.price)::text as amount, f.i_holiday, f.i_night, f.id_nom::bigint as grp "
                                   "from accounts_dep.fatigue f left join accounts_dep.vid_oper v on v.id=f.id_o "
                                   "left join cmn_classifier.item i on i.id=f.id_nom "
                                   "where f.id_p=:w and f.d_date>=:first and f.d_date<:next "
                                   "and (cardinality(:kinds::integer[]) = 0 or f.id_o = any(:kinds::integer[])) "
                                   "and (:night::integer is null or f.i_night=:night::integer) "
                                   "and (:day::date is null or f.d_date=:day::date) "
                                   "and (:grp::bigint is null or f.id_nom=:grp::bigint) "
                                   "order by f.d_date, f.id_o, f.i_night, f.id"))),
      workerName(add("monthclose.worker_name", QStringLiteral("select fio from accounts_dep.person where id=:id"))),
      groupName(add("monthclose.group_name", QStringLiteral("select s_caption from cmn_classifier.item where id=:id"))),
      workersNamed(add("monthclose.workers_named",
                       QStringLiteral("select id from accounts_dep.person where trim(fio)=:fio order by id"))),
      history(add("monthclose.history",
                  kHistoryColumns + QStringLiteral("where c.changed_at >= :from::date and c.changed_at < :next::date\n"
                                                   "and (:worker::bigint is null or c.worker_id = :worker::bigint "
                                                   "or c.old_worker_id = :worker::bigint)\n"
                                                   "and (:table::text is null or c.table_name = :table::text)\n"
                                                   "order by c.id desc"))),
      entryHistory(add("monthclose.entry_history",
                       kHistoryColumns + QStringLiteral("where c.table_name = 'accounts_dep.smena' and c.row_id = :id\norder by c.id"))),
      historyNames(add(
          "monthclose.history_names",
          QStringLiteral(
              "select 'w' as k, id::bigint as id, fio::text as name from accounts_dep.person where id = any(:w::bigint[])\n"
              "union all select 'w', c.id::bigint, c.s_caption::text from cmn_contractor.person c where c.id = any(:w::bigint[])\n"
              "  and not exists (select 1 from accounts_dep.person p where p.id = c.id)\n"
              "union all select 'p', id::bigint, s_caption::text from cmn_gds_and_srv.gds_and_srv where id = any(:p::bigint[])\n"
              "union all select 'o', o.id::bigint, v.vid::text from accounts_dep.oper o join accounts_dep.vid_oper v on v.id = o.vid\n"
              "  where o.id = any(:o::bigint[])\n"
              "union all select 'k', id::bigint, vid::text from accounts_dep.vid_oper where id = any(:k::bigint[])\n"
              "union all select 'g', id::bigint, s_caption::text from cmn_classifier.item where id = any(:g::bigint[])"))),
      historyWorkers(add("monthclose.history_workers", QStringLiteral("select id, fio from accounts_dep.person order by fio, id"))),
      isClosed(add("monthclose.is_closed",
                   QStringLiteral("select count(*) as n from accounts_dep.month_lock where i_year=:y and i_mnth=:m"))),
      // the month lock is written only through the owner's functions, which refuse whoever is not an administrator
      close(add("monthclose.close", QStringLiteral("select accounts_dep.month_close(:y::integer, :m::integer)"))),
      reopen(add("monthclose.reopen", QStringLiteral("select accounts_dep.month_open(:y::integer, :m::integer)"))),
      closedMonths(add("monthclose.closed_months",
                       QStringLiteral("select i_year, i_mnth, closed_at, closed_by from accounts_dep.month_lock "
                                      "order by i_year desc, i_mnth desc"))) {}

const Statements& Sql() {
    static const Statements statements;
    return statements;
}

}  // namespace monthclose
