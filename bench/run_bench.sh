#!/usr/bin/env bash
# Times the heaviest statements of the program on factory-scale data.
#   run_bench.sh DIR [--without-indexes] [--plans] [--reuse] [--only TEXT]
# DIR is a private cluster folder (scripts/pgcluster.sh; started here if it is
# not running, and stopped again afterwards). Creates the database vemra_bench
# from sql/schema.sql, loads bench/gen_factory.sql and prints, per statement,
# the best execution time of three EXPLAIN ANALYZE runs (plus planning time;
# one run with --without-indexes).
#   --without-indexes  drops the performance indexes first (for comparison)
#   --plans            also prints each statement's plan of its last run
#   --reuse            keeps the data of an earlier run (no re-generation)
#   --only TEXT        times only the statements whose name contains TEXT
# Parameters are written the way the program binds them: date-time
# parameters as timestamps, date parameters as dates.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
dir=${1:?usage: run_bench.sh CLUSTER_DIR [--without-indexes] [--plans] [--reuse] [--only TEXT]}
shift
without_indexes=0 plans=0 reuse=0 only=""
while [ $# -gt 0 ]; do
  case "$1" in
    --without-indexes) without_indexes=1 ;;
    --plans) plans=1 ;;
    --reuse) reuse=1 ;;
    --only) only=${2:?--only needs a text}; shift ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
db=vemra_bench
export LANG=C.UTF-8 LC_ALL=C.UTF-8

started=0
if ! "$root/scripts/pgcluster.sh" psql "$dir" -d postgres -c 'select 1' >/dev/null 2>&1; then
  "$root/scripts/pgcluster.sh" start "$dir" fast >/dev/null
  started=1
fi
trap '[ "$started" = 1 ] && "$root/scripts/pgcluster.sh" stop "$dir"; true' EXIT

q() { PGPASSWORD=wumbexo psql -X -q -v ON_ERROR_STOP=1 -h "$dir/sock" -p 5432 -U sys -d "$db" "$@"; }

if [ "$reuse" = 0 ]; then
  echo "creating $db and generating data ..."
  "$here/load_factory.sh" "$dir" "$db"
else
  # closed months and the change history on data of an earlier run (applies again without harm)
  q -f "$root/sql/month_close.sql"
fi

if [ "$without_indexes" = 1 ] && [ "$reuse" = 0 ]; then
  echo "dropping the performance indexes"
  q <<'SQL'
DROP INDEX accounts_dep.smena_data_smena, accounts_dep.smena_w_id_num_data,
           accounts_dep.smena_w_id_data, accounts_dep.smena_i_id,
           accounts_dep.fatigue_id_p_d_date, accounts_dep.fatigue_id_nom_d_date,
           accounts_dep.fatigue_d_date, accounts_dep.fatigue_month,
           accounts_dep.h_tabel_key, cmn_contractor.person_s_code_id;
ANALYZE accounts_dep.smena, accounts_dep.fatigue, accounts_dep.h_tabel, cmn_contractor.person;
SQL
fi

# the 31 day columns as the sheet statements write them
# (# stands for the day number)
join() { local sep=$1 fmt=$2 out="" n; for n in $(seq 1 31); do out+="${out:+$sep}${fmt//#/$n}"; done; printf '%s' "$out"; }
dsum=$(join $',\t' $'sum(\th.d#\t) as\td#\t')
coal=$(join '+' 'coalesce(d#,0)')
sd=$(join ', ' 'sum(d#) as sd#')

# the month, day and period measured
D1="DATE '2024-03-01'"; D2="DATE '2024-04-01'"
T1="TIMESTAMP '2024-03-01 00:00:00'"; T2="TIMESTAMP '2024-04-01 00:00:00'"
DAY="TIMESTAMP '2024-03-05 00:00:00'"; DAY6="TIMESTAMP '2024-03-06 00:00:00'"

declare -a names sqls pres
# add NAME STATEMENT [PREAMBLE]: the preamble runs first in the same transaction, untimed
add() { names+=("$1"); sqls+=("$2"); pres+=("${3:-}"); }

add "Smena1 (journal, one day and shift)" "
select smena.id, smena.data, smena.smena, smena.i_id, smena.o_id, smena.w_id, smena.cena,
person.s_caption fio, izdel.marka, vid_oper.vid,
(SELECT (CASE naimen WHEN 0 THEN 'Готовая продукция' ELSE 'Заготовки' END)) as nmn,
oper.naimen, smena.brak, smena.kol_vo::numeric, round((kol_vo-brak)*smena.cena::numeric, 2) as summa,
smena.prize, color, time, smena.ok, vvod, smena.id_doc, smena.id_doc_item, smena.f_gds_qty_use,
smena.id_gds_use, smena.id_cons_use
from cmn_contractor.person person, accounts_dep.izdel,accounts_dep.oper,accounts_dep.smena,accounts_dep.vid_oper
where smena.i_id=izdel.id and smena.o_id=oper.id and (w_id=person.id or s_code::t_id=w_id)
and oper.vid=vid_oper.id and smena.smena=1 and smena.data=$DAY and ok!='ta'
order by fio, izdel.marka, vid_oper.vid, oper.naimen, color"

add "painting (operation choice, one day and shift)" "
select person.s_caption p_fio, s.w_id, sum(s.cena*(s.kol_vo-s.brak))::numeric(100,2) as f_summ, sum(s.\"time\") as t_time,
 vid_oper.vid, oper.naimen,  color, s.\"data\", s.smena, vid_oper.id v_id
from cmn_contractor.person person, accounts_dep.izdel,accounts_dep.oper,accounts_dep.smena s,accounts_dep.vid_oper
where s.i_id=izdel.id and s.o_id=oper.id and (w_id=person.id or s_code::t_id=w_id) and 
oper.vid=vid_oper.id and s.smena=1 and s.data=$DAY --and s.\"time\" >0 
group by s.data, s.smena, s.w_id, vid_oper.vid, oper.naimen,  color, vid_oper.id,person.s_caption
order by p_fio, oper.naimen, color"

add "fatigue (hours list of one day)" "
select distinct vo.vid, p.fio, i.s_caption, (f.cnt*f.price) as summ, f.*, case when f.i_holiday=0 then '' else '+' end as s_holiday, case when f.i_night=0 then '' else '+' end as s_night
from accounts_dep.fatigue f, cmn_classifier.item i, accounts_dep.person p,accounts_dep.vid_oper vo, accounts_dep.oper o
where f.id_nom =i.id and p.id=f.id_p and vo.id = f.id_o and (o.i_id >=7777) and f.d_date = $DAY6
order by p.fio, f.id"

# the same list as journal/Hours.cpp sends it: the operations only have to exist
add "fatigue (hours list of one day), without the operations" "
select vo.vid, p.fio, i.s_caption, (f.cnt*f.price) as summ, f.*, case when f.i_holiday=0 then '' else '+' end as s_holiday, case when f.i_night=0 then '' else '+' end as s_night
from accounts_dep.fatigue f, cmn_classifier.item i, accounts_dep.person p, accounts_dep.vid_oper vo
where f.id_nom =i.id and p.id=f.id_p and vo.id = f.id_o and f.d_date = $DAY6
and exists (select 1 from accounts_dep.oper o where o.i_id >= 7777)
order by p.fio, f.id"

add "Oper (price list)" "
SELECT izdel.MARKA, vid_oper.VID, oper.NAIMEN, i.s_caption,
(SELECT (CASE naimen WHEN 0 THEN 'Готовая продукция' ELSE 'Заготовки' END)) as nmn,
count(o_id) norma, min(price)::numeric cena, oper.id, oper.i_id, oper.VID as oper_vid
FROM accounts_dep.norm,accounts_dep.OPER,accounts_dep.IZDEL,accounts_dep.VID_OPER, cmn_classifier.item i
WHERE OPER.i_id=IZDEL.id and norm.o_id=oper.id and oper.vid=vid_oper.id and i.id =izdel.id_class_item
GROUP BY izdel.MARKA, vid_oper.VID, oper.NAIMEN, oper.id, oper.i_id, oper.VID, i.s_caption
ORDER BY izdel.marka, vid_oper.vid, oper.naimen"

# The sheet statements as timesheets/MonthSheet.cpp and the data module send them: dates bound as
# date-times, month and year as integers.
add "H_Tabel_1 (time sheet by shifts, shift 1)" "
select person.s_caption fio, $coal as summ,
case when $coal=0 then 0 else
(sum(s.cena*(kol_vo-brak))/($coal)) end ::numeric(10,2) as average_price,
sum(s.cena*(kol_vo-brak))::numeric(10,2) as cena_all, h_tabel.*
from accounts_dep.h_tabel, cmn_contractor.person, accounts_dep.smena s where 
h_tabel.w_id=person.s_code::integer and h_tabel.smena=1 and month=3 and s.w_id = h_tabel.w_id and
h_tabel.year=2024 and s.data >=$T1 and s.data <$T2
group by person.s_caption,h_tabel.w_id,h_tabel.month,h_tabel.year,h_tabel.smena,h_tabel.id 
order by fio"

# the sheet by shifts' workbook: one line per worker, also for two workers of one name
add "H_Tabel (month sheet by shifts, workbook)" "
select person.s_caption fio, $sd
from accounts_dep.h_tabel, cmn_contractor.person person
where h_tabel.w_id=person.s_code::t_integer and month=3 and
year=2024
group by person.id, fio order by fio, person.id"

add "H_Tabel0 (piecework time sheet)" "
select p.s_caption fio, p.id, h.i_type,
(select sum(s.time) from accounts_dep.smena s where s.data<$T2 and s.data>=$T1 and s.w_id=p.id) i_time,
(select sum((s.kol_vo-s.brak)*s.cena)::numeric(10,2)from accounts_dep.smena s where s.data<$T2 and s.data>=$T1 and s.w_id=p.id) f_price,
(select case when coalesce(sum(s.time),0)::numeric(10,2)=0 then 0 else coalesce(sum((s.kol_vo-s.brak)*s.cena)/sum(time),0)::numeric(10,2) end from accounts_dep.smena s where s.data<$T2 and s.data>=$T1 and s.w_id=p.id) average_price,
$dsum
from  cmn_contractor.person p, accounts_dep.h_tabel h
where h.year=2024 and h.month=3 and h.w_id=p.id and i_type=0
group by p.id, p.s_caption, h.i_type
order by fio"

add "footer price (sheet window)" "
select sum((s.kol_vo-s.brak)*s.cena)::numeric(100,2) as price from accounts_dep.smena s where s.data<$T2 and s.data>=$T1 and s.cena>0 and s.kol_vo>0"
add "footer price7 (sheet window)" "
select sum(f.cnt*f.price)::numeric(100,2) as price from accounts_dep.fatigue f where f.d_date<$T2 and f.d_date>=$T1 and f.cnt>0 and f.price>0 and (f.id_o=7777 or f.id_o=7782 or f.id_o=7783)"
add "footer price8 (sheet window)" "
select sum(f.cnt*f.price)::numeric(100,2) as price from accounts_dep.fatigue f where f.d_date<$T2 and f.d_date>=$T1 and f.cnt>0 and f.price>0 and f.id_o=7778"
# the total of the parts that exist
add "footer all_price (sheet window)" "
select case when t.s is null and t.f is null then null else (coalesce(t.s,0)+coalesce(t.f,0))::numeric(20,2) end as price from (select
(select sum((s.kol_vo-s.brak)*s.cena) from accounts_dep.smena s where s.data<$T2 and s.data>=$T1 and s.cena>0 and s.kol_vo>0) as s,
(select sum(f.cnt*f.price) from accounts_dep.fatigue f where f.d_date<$T2 and f.d_date>=$T1 and f.cnt>0 and f.price>0) as f) t"

# $1 the kind test of the sub-selects, $2 that of the rows listed
bypeople() {
  printf '%s' "
select p.s_caption fio, p.id, h.i_type, case when h.i_night=0 then 'дн.' else 'ноч.' end as s_night, h.i_night,
(select sum(f.cnt) from accounts_dep.fatigue f where f.d_date<$T2 and f.d_date>=$T1 and f.id_p=p.id and $1 and f.i_night=h.i_night) i_time,
(select sum(f.cnt*f.price)::numeric(10,2) from accounts_dep.fatigue f where f.d_date<$T2 and f.d_date>=$T1 and f.id_p=p.id and $1 and f.i_night=h.i_night) f_price,
(select case when coalesce(sum(f.cnt),0)::numeric(10,2)=0 then 0 else coalesce(sum((f.cnt*f.price))/sum(f.cnt),0)::numeric(10,2) end 
from accounts_dep.fatigue f where f.d_date<$T2 and f.d_date>=$T1 and f.id_p=p.id and $1 and f.i_night=h.i_night) average_price,
$dsum
from  cmn_contractor.person p, accounts_dep.h_tabel h
where h.year=2024 and h.month=3 and h.w_id=p.id and $2
group by p.id, p.s_caption, h.i_type, h.i_night
order by fio"
}
add "H_Tabel7777 (maintenance sheet by people)" "$(bypeople '(f.id_o=7777 or f.id_o=7782 or f.id_o=7783)' '(i_type=7777 or i_type=7782 or i_type=7783)')"
add "H_Tabel7778 (average-piecework sheet by people)" "$(bypeople 'f.id_o=7778' 'i_type=7778 ')"

add "H_Tabel_all (general time sheet)" "
select p.s_caption fio, p.id,
coalesce((select sum(s.time) from accounts_dep.smena s where s.data<$T2 and s.data>=$T1 and s.w_id=p.id),0)+
coalesce((select sum(f.cnt) from accounts_dep.fatigue f where f.d_date<$T2 and f.d_date>=$T1 and f.id_p=p.id),0) i_time,
coalesce((select sum((s.kol_vo-s.brak)*s.cena)::numeric(10,2)from accounts_dep.smena s where s.data<$T2 and s.data>=$T1 and s.w_id=p.id),0)+ 
coalesce((select sum(f.cnt*f.price)::numeric(10,2)from accounts_dep.fatigue f where f.d_date<$T2 and f.d_date>=$T1 and f.id_p=p.id),0) f_price,
$dsum
from  cmn_contractor.person p, accounts_dep.h_tabel h
where h.year=2024 and h.month=3 and h.w_id=p.id
group by p.id, p.s_caption
order by fio"

# the salary sheet as timesheets/GroupSheets.cpp sends it (the union in parentheses)
add "H_Tabel (salary sheet by group)" "select slct.fio, slct.s_caption s_nom, slct.id id_nom, sum(slct.sum)::numeric(15,2) sum_all, (sum(slct.sum)/1.2)::numeric(15,2) sum_all_12 from 
(
    SELECT p.fio,
    i.s_caption,
    i.id,
    sum(nf.f_sum)::numeric(15,2) AS sum,
    nf.d_date
    FROM accounts_dep.v_nom_f nf,
    cmn_classifier.item i,
    accounts_dep.person p
    WHERE i.id = nf.id_nom AND p.id::numeric = nf.id_p::numeric and nf.d_date<$T2 and nf.d_date>=$T1 
    GROUP BY i.id, i.s_caption, p.fio, nf.d_date
UNION
    SELECT p.fio,
    i.s_caption,
    i.id,
    sum(ns.f_sum)::numeric(15,2) AS sum,
    ns.d_date
    FROM accounts_dep.v_nom_s ns,
    cmn_classifier.item i,
    accounts_dep.person p
    WHERE i.id::numeric = ns.id_nom::numeric AND p.id = ns.id_p and ns.d_date<$T2 and ns.d_date>=$T1 
    GROUP BY i.id, i.s_caption, p.fio, ns.d_date
) slct  group by slct.fio, slct.s_caption, slct.id order by slct.s_caption, slct.fio;"

# the sheet by groups as timesheets/GroupSheets.cpp sends it: $1 the kind test of the worker's
# sub-selects, $2 that of the group's money, $3 the kinds of the rows listed
bygroup() {
  printf '%s' "
select distinct Trim(i.s_caption) as s_nom, Trim(p.s_caption) as fio, h.id_nom, 
case when h.i_night=0 then 'дн.' else 'ноч.' end as s_night, h.i_night,
(select sum(f.cnt) from accounts_dep.fatigue f where f.d_date<$T2 and f.d_date>=$T1 and f.id_p=p.id and $1 and f.i_night=h.i_night and f.id_nom=h.id_nom) i_time,
(select sum(f.cnt*f.price)::numeric(10,2) from accounts_dep.fatigue f where f.d_date<$T2 and f.d_date>=$T1 and f.id_p=p.id and $1 and f.i_night=h.i_night and f.id_nom=h.id_nom) f_price,
(select case when coalesce(sum(f.cnt),0)::numeric(10,2)=0 then 0 else coalesce(sum((f.cnt*f.price))/sum(f.cnt),0)::numeric(10,2) end 
from accounts_dep.fatigue f where f.d_date<$T2 and f.d_date>=$T1 and f.id_p=p.id and $1 and f.i_night=h.i_night) average_price,
(select sum(coalesce(f3.cnt*f3.price,0))::numeric(10,2) from accounts_dep.fatigue f3 where f3.d_date<$T2 and f3.d_date>=$T1 and f3.id_nom=h.id_nom and $2) f_price_nom,
$dsum, p.id, h.i_type	
from  cmn_contractor.person p, accounts_dep.h_tabel h, cmn_classifier.item i
where h.year=2024 and h.month=3 and h.w_id=p.id and $3 and h.id_nom=i.id
group by p.id, p.s_caption, h.i_type, h.i_night, h.id_nom, i.s_caption
order by s_nom, fio"
}
add "H_Tabel_7777 (maintenance sheet by group)" "$(bygroup '(f.id_o=7777 or f.id_o=7782)' '(f3.id_o=7777 or f3.id_o=7782)' '(i_type=7777 or i_type=7782 or i_type=7783)')"
add "H_Tabel_7778 (average-piecework sheet by group)" "$(bygroup 'f.id_o=7778' 'f3.id_o=7778' 'i_type=7778')"

fsub() { # name sum condition
  printf "(select coalesce(sum(%s),0)::numeric(10,2) %s from accounts_dep.fatigue f where f.d_date<%s and f.d_date>=%s and %s)" "$2" "$1" "$T2" "$T1" "$3"
}
K7="(f.id_o=7777 or f.id_o=7782 or f.id_o=7783)"
# the period reports as reports/PeriodReports.cpp sends them: the person matched through a numeric
# code only, money summed as numeric, the footers' hour totals of every worker on their own
P="smena.w_id=(case when person.s_code ~ '^-?[0-9]{1,9}$' then person.s_code::integer end)"
add "t_Report (report by workers), sub-selects per row (first form)" "
select person.s_caption fio, smena.w_id, sum(smena.kol_vo-smena.brak)::numeric(10,2) as kolvo, vid_oper.vid, sum((smena.kol_vo-smena.brak)*smena.cena::numeric)::numeric(10,2) as summa, izdel.nom, izdel.id_nom, oper.naimen, smena.color,
$(fsub f_sum7 'f.cnt*f.price' 'f.id_p=smena.w_id and f.id_nom=izdel.id_nom and f.id_o=7777'),
$(fsub f_sum8 'f.cnt*f.price' 'f.id_p=smena.w_id and f.id_nom=izdel.id_nom and f.id_o=7778'),
$(fsub f_sum78 'f.cnt*f.price' 'f.id_p=smena.w_id')
from cmn_contractor.person person, accounts_dep.smena, accounts_dep.izdel, accounts_dep.vid_oper, accounts_dep.oper
where $P and izdel.id=smena.i_id and vid_oper.id=oper.vid
and oper.id=smena.o_id and smena.data<$T2 and smena.data>=$T1
group by fio, izdel.nom, vid_oper.vid, smena.w_id, izdel.id_nom, oper.naimen, smena.color
order by fio, smena.w_id, izdel.nom, izdel.id_nom, oper.naimen, vid_oper.vid, smena.color"

# as the program sends it: the hour records summed once per worker and group, and per worker, and joined
add "t_Report (report by workers)" "
select person.s_caption fio, smena.w_id, sum(smena.kol_vo-smena.brak)::numeric(10,2) as kolvo, vid_oper.vid, sum((smena.kol_vo-smena.brak)*smena.cena::numeric)::numeric(10,2) as summa, izdel.nom, izdel.id_nom, oper.naimen, smena.color,
coalesce(min(fg.f_sum7),0)::numeric(10,2) f_sum7, coalesce(min(fg.f_sum8),0)::numeric(10,2) f_sum8, coalesce(min(fw.f_sum78),0)::numeric(10,2) f_sum78
from cmn_contractor.person person, accounts_dep.vid_oper, accounts_dep.oper, accounts_dep.smena join accounts_dep.izdel on izdel.id=smena.i_id
left join (select f.id_p, f.id_nom, sum(f.cnt*f.price) filter (where f.id_o=7777) f_sum7, sum(f.cnt*f.price) filter (where f.id_o=7778) f_sum8
  from accounts_dep.fatigue f where f.d_date<$T2 and f.d_date>=$T1 group by f.id_p, f.id_nom) fg on fg.id_p=smena.w_id and fg.id_nom=izdel.id_nom
left join (select f.id_p, sum(f.cnt*f.price) f_sum78 from accounts_dep.fatigue f where f.d_date<$T2 and f.d_date>=$T1 group by f.id_p) fw on fw.id_p=smena.w_id
where $P and vid_oper.id=oper.vid
and oper.id=smena.o_id and smena.data<$T2 and smena.data>=$T1
group by fio, izdel.nom, vid_oper.vid, smena.w_id, izdel.id_nom, oper.naimen, smena.color
order by fio, smena.w_id, izdel.nom, izdel.id_nom, oper.naimen, vid_oper.vid, smena.color"

add "w_Report (detailed report by workers), sub-selects per row (first form)" "
select person.s_caption fio, smena.w_id, izdel.marka, vid_oper.vid, oper.naimen, sum(smena.time) as sum_time, sum(smena.kol_vo)::numeric(10,2) as kolvo, sum(smena.brak) as brk, sum((smena.kol_vo-smena.brak)*smena.cena::numeric)::numeric(10,2) as summa, smena.color, sum(smena.prize::numeric*(smena.kol_vo-smena.brak)*smena.cena::numeric/100)::numeric(10,2) as s_prize,
$(fsub f_sum7 'f.cnt*f.price' "f.id_p=smena.w_id and $K7 and f.i_night=0"),
$(fsub f_sum7_n 'f.cnt*f.price' "f.id_p=smena.w_id and $K7 and f.i_night=1"),
$(fsub f_sum8 'f.cnt*f.price' 'f.id_p=smena.w_id and f.id_o=7778 and f.i_night=0'),
$(fsub f_sum8_n 'f.cnt*f.price' 'f.id_p=smena.w_id and f.id_o=7778 and f.i_night=1'),
$(fsub f_sum7h 'f.cnt' "f.id_p=smena.w_id and $K7 and f.i_night=0"),
$(fsub f_sum7h_n 'f.cnt' "f.id_p=smena.w_id and $K7 and f.i_night=1"),
$(fsub f_sum8h 'f.cnt' 'f.id_p=smena.w_id and f.id_o=7778 and f.i_night=0'),
$(fsub f_sum8h_n 'f.cnt' 'f.id_p=smena.w_id and f.id_o=7778 and f.i_night=1')
from cmn_contractor.person person,accounts_dep.izdel,accounts_dep.oper,accounts_dep.smena,accounts_dep.vid_oper
where smena.o_id=oper.id and $P and smena.i_id=izdel.id and oper.vid=vid_oper.id
and smena.data<$T2 and smena.data>=$T1
group by fio, smena.w_id, izdel.marka, vid_oper.vid, oper.naimen, smena.color
order by fio, smena.w_id, izdel.marka, vid_oper.vid, oper.naimen, smena.color"

# as the program sends it: the hour records summed once per worker and joined
add "w_Report (detailed report by workers)" "
select person.s_caption fio, smena.w_id, izdel.marka, vid_oper.vid, oper.naimen, sum(smena.time) as sum_time, sum(smena.kol_vo)::numeric(10,2) as kolvo, sum(smena.brak) as brk, sum((smena.kol_vo-smena.brak)*smena.cena::numeric)::numeric(10,2) as summa, smena.color, sum(smena.prize::numeric*(smena.kol_vo-smena.brak)*smena.cena::numeric/100)::numeric(10,2) as s_prize,
coalesce(min(fw.f_sum7),0)::numeric(10,2) f_sum7, coalesce(min(fw.f_sum7_n),0)::numeric(10,2) f_sum7_n, coalesce(min(fw.f_sum8),0)::numeric(10,2) f_sum8, coalesce(min(fw.f_sum8_n),0)::numeric(10,2) f_sum8_n, coalesce(min(fw.f_sum7h),0)::numeric(10,2) f_sum7h, coalesce(min(fw.f_sum7h_n),0)::numeric(10,2) f_sum7h_n, coalesce(min(fw.f_sum8h),0)::numeric(10,2) f_sum8h, coalesce(min(fw.f_sum8h_n),0)::numeric(10,2) f_sum8h_n
from cmn_contractor.person person,accounts_dep.izdel,accounts_dep.oper,accounts_dep.vid_oper,accounts_dep.smena
left join (select f.id_p, sum(f.cnt*f.price) filter (where (f.id_o=7777 or f.id_o=7782 or f.id_o=7783) and f.i_night=0) f_sum7, sum(f.cnt*f.price) filter (where (f.id_o=7777 or f.id_o=7782 or f.id_o=7783) and f.i_night=1) f_sum7_n, sum(f.cnt*f.price) filter (where f.id_o=7778 and f.i_night=0) f_sum8, sum(f.cnt*f.price) filter (where f.id_o=7778 and f.i_night=1) f_sum8_n, sum(f.cnt) filter (where (f.id_o=7777 or f.id_o=7782 or f.id_o=7783) and f.i_night=0) f_sum7h, sum(f.cnt) filter (where (f.id_o=7777 or f.id_o=7782 or f.id_o=7783) and f.i_night=1) f_sum7h_n, sum(f.cnt) filter (where f.id_o=7778 and f.i_night=0) f_sum8h, sum(f.cnt) filter (where f.id_o=7778 and f.i_night=1) f_sum8h_n
  from accounts_dep.fatigue f where f.d_date<$T2 and f.d_date>=$T1 group by f.id_p) fw on fw.id_p=smena.w_id
where smena.o_id=oper.id and $P and smena.i_id=izdel.id and oper.vid=vid_oper.id
and smena.data<$T2 and smena.data>=$T1
group by fio, smena.w_id, izdel.marka, vid_oper.vid, oper.naimen, smena.color
order by fio, smena.w_id, izdel.marka, vid_oper.vid, oper.naimen, smena.color"

add "hour totals of the worker reports' footers" "
select $(fsub f_sum7_all 'f.cnt*f.price' "$K7" | sed 's/numeric(10,2)/numeric(15,2)/'),
$(fsub f_sum8_all 'f.cnt*f.price' 'f.id_o=7778' | sed 's/numeric(10,2)/numeric(15,2)/')"

add "t_Report (report by products)" "
select sum(smena.kol_vo-smena.brak)::numeric as kolvo, vid_oper.vid, izdel.nom, oper.naimen, smena.color, round((izdel.massa*sum(smena.kol_vo-smena.brak))::numeric,2) as mass
from accounts_dep.smena,accounts_dep.izdel,accounts_dep.vid_oper, accounts_dep.oper
where izdel.id=smena.i_id and vid_oper.id=oper.vid
and oper.id=smena.o_id and smena.data<$T2 and smena.data>=$T1
group by izdel.nom, smena.color, oper.naimen, vid_oper.vid, izdel.massa
order by izdel.nom, oper.naimen, vid_oper.vid, smena.color, izdel.massa"

add "i_Report (detailed report by products)" "
select izdel.marka, vid_oper.vid vid, oper.naimen, izdel.nom, sum(smena.kol_vo)::numeric as kolvo, sum(smena.brak) as brk, sum((smena.kol_vo-smena.brak)*smena.cena::numeric) as summa, smena.color, round((izdel.massa*sum(smena.kol_vo))::numeric,2) as mass
from accounts_dep.izdel,accounts_dep.oper,accounts_dep.smena,accounts_dep.vid_oper
where smena.o_id=oper.id and smena.i_id=izdel.id and oper.vid=vid_oper.id
and smena.data<$T2 and smena.data>=$T1
group by izdel.nom, izdel.marka, vid_oper.vid, oper.naimen, smena.color, izdel.massa
order by izdel.nom, izdel.marka, vid_oper.vid, oper.naimen, smena.color, izdel.massa"

add "average-piecework rate of the month (UPDATE, rolled back)" "
UPDATE accounts_dep.fatigue f SET price=coalesce((select case when coalesce(sum(s.time),0)::numeric(10,2)=0 then 0 else  coalesce(sum((s.kol_vo-s.brak)*((s.cena+s.cena*f.i_night*0.2)*(case when f.i_holiday = 0 then 1 else 2 end)))/sum(time),0)::numeric(10,2) end as price  from accounts_dep.smena s, accounts_dep.izdel gas, accounts_dep.person p where  s.data<'01.4.2024' and s.data>='01.3.2024' and p.id=s.w_id and p.id=f.id_p group by p.id order by fio),0) where i_mnth = 3 and i_year = 2024 and id_o =7778"

# the same rate as journal/Hours.cpp sends it: no products table, the worker matched through the entries
add "average-piecework rate without products (rolled back)" "
UPDATE accounts_dep.fatigue f SET price=coalesce((select case when coalesce(sum(s.time),0)::numeric(10,2)=0 then 0 else coalesce(sum((s.kol_vo-s.brak)*((s.cena+s.cena*f.i_night*0.2)*(case when f.i_holiday = 0 then 1 else 2 end)))/sum(s.time),0)::numeric(10,2) end
from accounts_dep.smena s, accounts_dep.person p
where s.data < $D2 and s.data >= $D1 and p.id = s.w_id and s.w_id = f.id_p), 0)
where i_mnth = 3 and i_year = 2024 and id_o = 7778"

add "item_gds (usage counts of a group)" "
select (select count(gds.*) cnt_gds from cmn_gds_and_srv.gds_and_srv gds where gds.id_class_item = 10005),
(select count(f.*) cnt_f from accounts_dep.fatigue f where f.id_nom = 10005),
(select count(s.*) cnt_s from accounts_dep.smena s,cmn_gds_and_srv.gds_and_srv gds where gds.id = s.i_id and gds.id_class_item = 10005)"

# The rewrite of time-sheet days after entries changed (journal/ShiftDay): the day totals, then
# one statement that updates or inserts the month rows. $1 is the CTE "days(w, s, d)".
flags=$(join ', ' 'bool_or(extract(day from d) = #) as t#, max(case when extract(day from d) = # then nullif(tim, 0) end)::smallint as v#')
sets=$(join ', ' 'd# = case when r.t# then r.v# else h.d# end')
vals=$(join ', ' 'r.v#')
anyv=$(join ' or ' 'r.v# is not null')
dcols=$(join ', ' 'd#')
rewrite() {
  printf '%s' "with $1, tot as (select days.w, days.s, days.d, (select coalesce(sum(e.time), 0) from accounts_dep.smena e
where e.w_id = days.w and e.smena = days.s and e.data = days.d) as tim from days),
r as (select w, s, extract(year from d)::integer as y, extract(month from d)::integer as m, $flags from tot group by 1, 2, 3, 4),
upd as (update accounts_dep.h_tabel h set $sets from r where h.w_id = r.w and h.smena = r.s and h.month = r.m and h.year = r.y
returning h.w_id, h.smena, h.month, h.year)
insert into accounts_dep.h_tabel(smena, w_id, month, year, $dcols) select r.s, r.w, r.m, r.y, $vals from r
where ($anyv) and not exists (select 1 from upd where upd.w_id = r.w and upd.smena = r.s and upd.month = r.m and upd.year = r.y)"
}
add "time-sheet day of one saved entry (rolled back)" "$(rewrite "days as (select distinct w, s, d from unnest('{17}'::integer[], '{1}'::integer[], '{2024-03-05}'::date[]) as t(w, s, d))")"
add "time-sheet days of a deleted product, ~2,600 days (rolled back)" "$(rewrite "days as (select distinct w_id as w, smena::integer as s, data as d from accounts_dep.smena
where i_id = (select i_id from accounts_dep.smena group by i_id order by count(*) desc limit 1))")"

# The month rebuilds as timesheets/Rebuild.cpp sends them, in one transaction under the month's lock:
# the month's rows of the family deleted, then written anew from the sums per group and day (timed
# after the delete; both rolled back).
lock="select pg_advisory_xact_lock(7012, 202403)"
dvals=$(join $',\n' 'max(s.tim) filter (where s.d=#)')
add "rebuild of the shift rows: delete (rolled back)" "delete from accounts_dep.h_tabel where smena>0 and month=3 and year=2024" "$lock"
add "rebuild of the shift rows: insert (rolled back)" "
insert into accounts_dep.h_tabel(smena, w_id, month, year, $dcols)
select s.smena, s.w_id, 3, 2024,
$dvals
from (select e.smena, e.w_id, extract(day from e.data)::integer as d, sum(e.time) as tim
from accounts_dep.smena e where e.data>=$T1 and e.data<$T2 and e.smena>0 group by 1, 2, 3) s
group by s.smena, s.w_id" "$lock; delete from accounts_dep.h_tabel where smena>0 and month=3 and year=2024"
add "rebuild of the hour rows: delete (rolled back)" "delete from accounts_dep.h_tabel where smena=0 and month=3 and year=2024" "$lock"
add "rebuild of the hour rows: insert (rolled back)" "
insert into accounts_dep.h_tabel(i_type, w_id, i_night, month, year, id_nom, $dcols)
select s.id_o, s.id_p, s.i_night, 3, 2024, s.id_nom,
$dvals
from (select f.id_p, f.id_o, f.i_night, f.id_nom, extract(day from f.d_date)::integer as d, sum(f.cnt) as tim
from accounts_dep.fatigue f where f.d_date>=$T1 and f.d_date<$T2 group by 1, 2, 3, 4, 5) s
group by s.id_p, s.id_o, s.i_night, s.id_nom" "$lock; delete from accounts_dep.h_tabel where smena=0 and month=3 and year=2024"

# three runs each, the best counts; one run without the indexes (slow)
runs=3
[ "$without_indexes" = 1 ] && runs=1
printf '\n%-58s %12s %12s\n' "statement" "exec ms" "plan ms"
for i in "${!names[@]}"; do
  [ -n "$only" ] && [[ "${names[$i]}" != *"$only"* ]] && continue
  best="" plan=""
  for run in $(seq 1 "$runs"); do
    out=$(q -At <<SQL
BEGIN;
${pres[$i]:+${pres[$i]};}
EXPLAIN (ANALYZE, COSTS OFF) ${sqls[$i]};
ROLLBACK;
SQL
)
    e=$(sed -n 's/^Execution Time: \([0-9.]*\) ms$/\1/p' <<<"$out")
    p=$(sed -n 's/^Planning Time: \([0-9.]*\) ms$/\1/p' <<<"$out")
    if [ -z "$best" ] || awk "BEGIN{exit !($e < $best)}"; then best=$e; plan=$p; fi
  done
  printf '%-58s %12s %12s\n' "${names[$i]}" "$best" "$plan"
  if [ "$plans" = 1 ]; then sed 's/^/    /' <<<"$out"; echo; fi
done

# Through the program's own code, each program built here on demand (bench/CMakeLists.txt):
#   bench_sheets          each month rebuild beside the day-by-day loop it replaces, each sheet's opening
#                         and each full month's workbook export
#   bench_reports         the printed month sheet: statement, layout and PDF
#   bench_period_reports  the four period reports: statement, layout, both as the reports window runs
#                         them, and the PDF of 50 pages and of the whole report
#   bench_history         the change history's cost on the entry save (history trigger on and off) and
#                         the month lock's on a month rebuild
#   bench_monthclose      the month's check and the drill-down of a worker's month
if [ -z "$only" ]; then
  build=${TABEL_BUILD_DIR:-$root/build}
  "$root/scripts/build.sh" >/dev/null
  for prog in bench_sheets bench_reports bench_period_reports bench_history bench_monthclose; do
    cmake --build "$build" --target "$prog" >/dev/null
    "$build/bench/$prog" "$db" "$dir/sock" 3 2024
  done
fi
