#!/usr/bin/env bash
# Times the heaviest statements of the program on factory-scale data.
#   run_bench.sh DIR [--without-indexes] [--plans] [--reuse] [--only TEXT]
#   run_bench.sh DIR --ratios [--reuse]
# DIR is a private cluster folder (scripts/pgcluster.sh; started here if it is
# not running, and stopped again afterwards). Creates the database vemra_bench
# from sql/schema.sql, loads bench/gen_factory.sql and prints, per statement,
# the best execution time of three EXPLAIN ANALYZE runs (plus planning time;
# one run with --without-indexes).
#   --without-indexes  drops the performance indexes first (for comparison)
#   --plans            also prints each statement's plan of its last run
#   --reuse            keeps the data of an earlier run (no re-generation)
#   --only TEXT        times only the statements whose name contains TEXT
#   --ratios           the speed goals instead: the factory's data (vemra_bench) and a factory five
#                      times as large (vemra_bench5) generated, each goal measured as a ratio of two
#                      things timed side by side (bench_ratios, bench_workbook, bench_startup), one line
#                      RATIO <goal> <work> <project-ms> <floor-ms> <ratio> <limit> each; exits 1 when a
#                      ratio is over its limit
# Parameters are written the way the program binds them: date-time
# parameters as timestamps, date parameters as dates.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
dir=${1:?usage: run_bench.sh CLUSTER_DIR [--without-indexes] [--plans] [--reuse] [--only TEXT]}
shift
without_indexes=0 plans=0 reuse=0 only="" ratios=0
while [ $# -gt 0 ]; do
  case "$1" in
    --without-indexes) without_indexes=1 ;;
    --plans) plans=1 ;;
    --reuse) reuse=1 ;;
    --ratios) ratios=1 ;;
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

if [ "$ratios" = 1 ]; then
  build=${TABEL_BUILD_DIR:-$root/build}
  [ -f "$build/CMakeCache.txt" ] || "$root/scripts/build.sh" >/dev/null
  for t in bench_ratios bench_workbook bench_startup; do cmake --build "$build" --target "$t" >/dev/null; done
  if [ "$reuse" = 0 ]; then
    echo "generating the factory's data ($db) and five times as much (${db}5) ..."
    "$here/load_factory.sh" "$dir" "$db" 1
    "$here/load_factory.sh" "$dir" "${db}5" 5
  fi
  out=$(mktemp)
  status=0
  "$build/bench/bench_ratios" "$db" "${db}5" "$dir/sock" 9 | tee "$out" || status=1
  QT_QPA_PLATFORM=offscreen "$build/bench/bench_startup" "$db" "$dir/sock" | tee -a "$out" || status=1
  "$build/bench/bench_workbook" | grep '^RATIO' | tee -a "$out" || status=1
  over=$(grep -c '^RATIO.*OVER$' "$out" || true)
  total=$(grep -c '^RATIO' "$out" || true)
  rm -f "$out"
  echo "$total ratios, $over over the limit"
  [ "$over" = 0 ] && [ "$status" = 0 ]
  exit
fi

if [ "$reuse" = 0 ]; then
  echo "creating $db and generating data ..."
  "$here/load_factory.sh" "$dir" "$db"
else
  # closed months and the change history on data of an earlier run (applies again without harm)
  q -f "$root/sql/month_close.sql"
  q -f "$root/sql/calendar.sql"
  q -f "$root/sql/accruals.sql"
  q -f "$root/sql/revisions.sql"
  q -f "$root/sql/roles.sql"
  q -f "$root/sql/brigade.sql"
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

# the month, day and period measured
D1="DATE '2024-03-01'"; D2="DATE '2024-04-01'"
T1="TIMESTAMP '2024-03-01 00:00:00'"; T2="TIMESTAMP '2024-04-01 00:00:00'"
DAY="TIMESTAMP '2024-03-05 00:00:00'"; DAY6="TIMESTAMP '2024-03-06 00:00:00'"

declare -a names sqls pres
# add NAME STATEMENT [PREAMBLE]: the preamble runs first in the same transaction, untimed
add() { names+=("$1"); sqls+=("$2"); pres+=("${3:-}"); }

# The program's registered statements, printed by bench_statement with their parameters numbered,
# prepared on the server and executed with the bench's values of their parameters (by name; odd
# d_date are the next month's first day, even ones the month's, as the sheets bind them).
build=${TABEL_BUILD_DIR:-$root/build}
[ -f "$build/CMakeCache.txt" ] || "$root/scripts/build.sh" >/dev/null
cmake --build "$build" --target bench_statement >/dev/null
declare -A val=(
  [first]=$T1 [next]=$T2 [date1]=$T1 [date2]=$T2 [data1]=$T1 [data2]=$T2 [data3]=$T1 [data4]=$T2
  [d_date1]=$T2 [d_date2]=$T1 [d_date3]=$T2 [d_date4]=$T1 [d_date5]=$T2 [d_date6]=$T1 [d_date7]=$T2 [d_date8]=$T1
  [mnth]=3 [yea]=2024 [i_month]=3 [i_year]=2024 [month]=3 [year]=2024
  [data]=$DAY [ok]="'ta'" [id_nom1]=10005 [id_nom2]=10005 [id_nom3]=10005
)
# prepared HANDLE NAME: sets prepare (PREPARE HANDLE … AS the registered statement NAME) and execute
# (EXECUTE HANDLE with the bench's values of its parameters)
prepared() {
  local out p
  local -a params args=()
  out=$("$build/bench/bench_statement" "$2" "$1")
  read -r -a params <<<"$(head -n 1 <<<"$out")"
  for p in "${params[@]}"; do args+=("${val[$p]:?no bench value for :$p of $2}"); done
  prepare=$(tail -n +2 <<<"$out")
  execute="EXECUTE $1"
  if [ ${#args[@]} -gt 0 ]; then execute+="($(IFS=,; echo "${args[*]}"))"; fi
}
# reg NAME STATEMENT [PREAMBLE]: the registered STATEMENT timed under NAME
reg() {
  prepared bench "$2"
  add "$1" "$execute" "${3:+$3; }$prepare"
}

reg "Smena1 (journal, one day and shift)" journal.view_1

val[i_smena]=1 val[d_date]=$DAY
reg "painting (operation choice, one day and shift)" journal.operation_choice

add "fatigue (hours list of one day)" "
select distinct vo.vid, p.fio, i.s_caption, (f.cnt*f.price) as summ, f.*, case when f.i_holiday=0 then '' else '+' end as s_holiday, case when f.i_night=0 then '' else '+' end as s_night
from accounts_dep.fatigue f, cmn_classifier.item i, accounts_dep.person p,accounts_dep.vid_oper vo, accounts_dep.oper o
where f.id_nom =i.id and p.id=f.id_p and vo.id = f.id_o and (o.i_id >=7777) and f.d_date = $DAY6
order by p.fio, f.id"

# the same list as journal/Hours.cpp sends it: the operations only have to exist
val[d_date]=$DAY6
reg "fatigue (hours list of one day), without the operations" journal.hours_list
unset 'val[d_date]'

reg "Oper (price list)" refbooks.price_list

# The sheet statements as timesheets/MonthSheet.cpp and the data module send them.
reg "H_Tabel_1 (time sheet by shifts, shift 1)" timesheets.shift_1
# the sheet by shifts' workbook: one line per worker, also for two workers of one name
reg "H_Tabel (month sheet by shifts, workbook)" timesheets.shift_month
reg "H_Tabel0 (piecework time sheet)" timesheets.piecework
reg "footer price (sheet window)" timesheets.piecework_total
reg "footer price7 (sheet window)" timesheets.maintenance_total
reg "footer price8 (sheet window)" timesheets.average_total
# the total of the parts that exist
reg "footer all_price (sheet window)" timesheets.all_total
reg "H_Tabel7777 (maintenance sheet by people)" timesheets.maintenance
reg "H_Tabel7778 (average-piecework sheet by people)" timesheets.average
reg "H_Tabel_all (general time sheet)" timesheets.general
reg "H_Tabel (salary sheet by group)" timesheets.salary
reg "H_Tabel_7777 (maintenance sheet by group)" timesheets.groups_maintenance
reg "H_Tabel_7778 (average-piecework sheet by group)" timesheets.groups_average

# The period reports' first forms, with sub-selects per row, for comparison with the program's.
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

reg "t_Report (report by workers)" reports.workers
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

reg "w_Report (detailed report by workers)" reports.workers_detail
reg "hour totals of the worker reports' footers" reports.hour_totals
reg "t_Report (report by products)" reports.products
reg "i_Report (detailed report by products)" reports.products_detail

add "average-piecework rate of the month (UPDATE, rolled back)" "
UPDATE accounts_dep.fatigue f SET price=coalesce((select case when coalesce(sum(s.time),0)::numeric(10,2)=0 then 0 else  coalesce(sum((s.kol_vo-s.brak)*((s.cena+s.cena*f.i_night*0.2)*(case when f.i_holiday = 0 then 1 else 2 end)))/sum(time),0)::numeric(10,2) end as price  from accounts_dep.smena s, accounts_dep.izdel gas, accounts_dep.person p where  s.data<'01.4.2024' and s.data>='01.3.2024' and p.id=s.w_id and p.id=f.id_p group by p.id order by fio),0) where i_mnth = 3 and i_year = 2024 and id_o =7778"

# the same rate as journal/Hours.cpp sends it: no products table, the worker matched through the entries
val[first]=$D1 val[next]=$D2 val[m]=3 val[y]=2024
reg "average-piecework rate without products (rolled back)" journal.average_rate
val[first]=$T1 val[next]=$T2

reg "item_gds (usage counts of a group)" refbooks.group_usage

# The rewrite of time-sheet days after entries changed (journal/ShiftDay): one statement that updates
# or inserts the month rows of the touched days, given as arrays of workers, shifts and dates.
val[w]="'{17}'" val[s]="'{1}'" val[d]="'{2024-03-05}'"
reg "time-sheet day of one saved entry (rolled back)" journal.shift_day_rewrite
# the days of the product with the most entries, gathered first as settings of the transaction (untimed)
val[w]="current_setting('bench.w')::integer[]" val[s]="current_setting('bench.s')::integer[]"
val[d]="current_setting('bench.d')::date[]"
reg "time-sheet days of a deleted product, ~2,600 days (rolled back)" journal.shift_day_rewrite \
  "select set_config('bench.w', array_agg(w order by w, s, d)::text, true), set_config('bench.s', array_agg(s order by w, s, d)::text, true),
set_config('bench.d', array_agg(d order by w, s, d)::text, true) from (select distinct w_id as w, smena::integer as s, data::date as d
from accounts_dep.smena where i_id = (select i_id from accounts_dep.smena group by i_id order by count(*) desc limit 1)) t"

# The month rebuilds as timesheets/Rebuild.cpp sends them, in one transaction under the month's lock:
# the month's rows of the family deleted, then written anew from the sums per group and day (timed
# after the delete; both rolled back).
val[space]=7012 val[month]=202403
prepared lock journal.lock_month
lock="$prepare; $execute"
val[month]=3
reg "rebuild of the shift rows: delete (rolled back)" timesheets.delete_shift_rows "$lock"
prepared del timesheets.delete_shift_rows
reg "rebuild of the shift rows: insert (rolled back)" timesheets.insert_shift_rows "$lock; $prepare; $execute"
reg "rebuild of the hour rows: delete (rolled back)" timesheets.delete_hour_rows "$lock"
prepared del timesheets.delete_hour_rows
reg "rebuild of the hour rows: insert (rolled back)" timesheets.insert_hour_rows "$lock; $prepare; $execute"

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
#   bench_handover        the files of the month handed over, each checked against its sheet
if [ -z "$only" ]; then
  # the workbook bridge beside libxlsxwriter used directly (no database)
  cmake --build "$build" --target bench_workbook >/dev/null
  "$build/bench/bench_workbook" || true  # its last line says whether the bridge is within its goal
  for prog in bench_sheets bench_reports bench_period_reports bench_history bench_monthclose bench_handover; do
    cmake --build "$build" --target "$prog" >/dev/null
    "$build/bench/$prog" "$db" "$dir/sock" 3 2024
  done
fi
