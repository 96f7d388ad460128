#!/usr/bin/env bash
# Writes every output a payroll office takes from the program for a set of months as comparable
# text, so that the outputs of two builds can be compared with diff -r:
#   compare_outputs.sh BIN OUTDIR CLUSTER_DIR [--reuse]
# BIN is the program to run. OUTDIR is emptied first (only when it is empty or an earlier output
# of this script). CLUSTER_DIR is a private cluster folder (scripts/pgcluster.sh; started here if it
# is not running, and stopped again afterwards). Two databases: cmp_demo (schema and demo data, dated
# relative to today: compare runs of the same day) and cmp_factory (schema and bench/gen_factory.sql).
#   --reuse   keeps the databases of an earlier run (the factory data takes minutes to generate)
# Per database and month: every sheet export, every period report for each product kind, the printed
# month sheet, the accruals (CSV and workbook), the T-13 form (workbook and PDF), the payslips, the
# month's check, the drill-down of a few workers (text, and one as a workbook), and
# the month rebuilds on a copy of the database with the time-sheet rows they leave. Workbooks become
# cell dumps (bench/dump_outputs.py), PDFs their text with page count and sizes; every command leaves
# its arguments, exit code, stdout and stderr.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
usage="usage: compare_outputs.sh BIN OUTDIR CLUSTER_DIR [--reuse]"
bin=$(realpath "${1:?$usage}")
out=$(realpath -m "${2:?$usage}")
dir=$(realpath -m "${3:?$usage}")
shift 3
reuse=0
while [ $# -gt 0 ]; do
  case "$1" in
    --reuse) reuse=1 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
[ -x "$bin" ] || { echo "not a program: $bin" >&2; exit 2; }
export LANG=C.UTF-8 LC_ALL=C.UTF-8
sock=$dir/sock
py=/usr/bin/python3   # Debian's python, which has openpyxl

# the output folder is only ever emptied when it holds an earlier output of this script
marker=.compare_outputs
if [ -d "$out" ] && [ -n "$(ls -A "$out")" ] && [ ! -f "$out/$marker" ]; then
  echo "$out is not empty and not an output of this script" >&2; exit 2
fi
rm -rf "$out"; mkdir -p "$out"; touch "$out/$marker"

started=0
if ! "$root/scripts/pgcluster.sh" psql "$dir" -d postgres -c 'select 1' >/dev/null 2>&1; then
  "$root/scripts/pgcluster.sh" start "$dir" fast >/dev/null
  started=1
fi
work=$(mktemp -d /var/tmp/compare-outputs.XXXXXX)
# the program keeps no settings of the user's between runs
export XDG_CONFIG_HOME=$work/config
trap 'rm -rf "$work"; [ "$started" = 1 ] && "$root/scripts/pgcluster.sh" stop "$dir"; true' EXIT

q() { local db=$1; shift; PGPASSWORD=wumbexo psql -X -q -v ON_ERROR_STOP=1 -h "$sock" -p 5432 -U sys -d "$db" "$@"; }
pgq() { "$root/scripts/pgcluster.sh" psql "$dir" -d postgres "$@"; }
has_db() { [ "$(pgq -At -c "select count(*) from pg_database where datname = '$1'")" = 1 ]; }
t0=$SECONDS

# ---- the databases
if [ "$reuse" = 0 ] || ! has_db cmp_demo; then
  echo "creating cmp_demo ..."
  "$root/scripts/createdb.sh" "$dir" cmp_demo demo >/dev/null
fi
if [ "$reuse" = 0 ] || ! has_db cmp_factory; then
  echo "creating cmp_factory and generating its data ..."
  "$here/load_factory.sh" "$dir" cmp_factory >"$work/generate.log" || { cat "$work/generate.log" >&2; exit 1; }
fi

# ---- running the program
# run DB DEST NAME ARGS...: runs the program against DB with ARGS (OUT in them stands for a file in
# DEST of the raw output tree); writes DEST/NAME.run into OUTDIR with the arguments, the exit code,
# stdout and stderr, paths and the server folder replaced by stable names
run() {
  local db=$1 dest=$2 name=$3 rc=0 a
  shift 3
  mkdir -p "$work/raw/$dest" "$out/$dest"
  local -a args=()
  for a in "$@"; do args+=("${a//OUT/$work/raw/$dest}"); done
  "$bin" "${args[@]}" "$db" "$sock" >"$work/stdout" 2>"$work/stderr" || rc=$?
  {
    echo "args: $* <database> <server>"
    echo "exit: $rc"
    echo "--- stdout"
    stable <"$work/stdout"
    echo "--- stderr"
    stable <"$work/stderr"
  } >"$out/$dest/$name.run"
}
stable() {
  sed -e "s#$work/raw/[^ ]*/#OUT/#g" -e "s#$sock#<server>#g" \
      -e 's#\.tabel-\(export\|print\)-[A-Za-z0-9]\{6\}#.tabel-\1-XXXXXX#g'
}

# the workers drilled down in month Y-M: the five with most entries and hour records (busiest first),
# then the busiest painter, painting operator, auxiliary worker, maintenance and average-piecework worker
workers_of() {
  local db=$1 y=$2 m=$3
  q "$db" -At <<SQL
with b as (select make_date($y, $m, 1) as d1, (make_date($y, $m, 1) + interval '1 month')::date as d2),
s as (select s.w_id::bigint as w, s.o_id, v.vid from accounts_dep.smena s
        join accounts_dep.oper o on o.id = s.o_id join accounts_dep.vid_oper v on v.id = o.vid, b
       where s.data >= b.d1 and s.data < b.d2),
f as (select f.id_p::bigint as w, f.id_o::integer as id_o from accounts_dep.fatigue f, b
       where f.d_date >= b.d1 and f.d_date < b.d2),
busiest as (select w, row_number() over (order by count(*) desc, w) as r
              from (select w from s union all select w from f) x group by w order by r limit 5),
best as (
  (select w from s where vid ilike '%покраска%' group by w order by count(*) desc, w limit 1)
  union all (select w from s where o_id = 7780 group by w order by count(*) desc, w limit 1)
  union all (select w from s where o_id in (7779, 7781) group by w order by count(*) desc, w limit 1)
  union all (select w from f where id_o in (7777, 7782, 7783) group by w order by count(*) desc, w limit 1)
  union all (select w from f where id_o = 7778 group by w order by count(*) desc, w limit 1))
select w from (select w, r from busiest union all select w, 100 from best) x group by w order by min(r), w
SQL
}

# every read-only output of month Y-M of DB into LABEL/Y-MM
month_outputs() {
  local db=$1 label=$2 y=$3 m=$4 d from to ny nm
  d=$label/$(printf '%04d-%02d' "$y" "$m")
  ny=$(( m == 12 ? y + 1 : y )); nm=$(( m == 12 ? 1 : m + 1 ))
  from=$(printf '01.%02d.%04d' "$m" "$y"); to=$(printf '01.%02d.%04d' "$nm" "$ny")
  echo "  $d"
  for sheet in shifts piecework maintenance average general salary groups-maintenance groups-average; do
    run "$db" "$d" "export-$sheet" --export "$sheet" --month "$m" --year "$y" --out "OUT/export-$sheet.xlsx"
  done
  for report in workers workers-detail products products-detail; do
    for kind in all finished blanks; do
      run "$db" "$d" "report-$report-$kind" --report "$report" --from "$from" --to "$to" --kind "$kind" \
          --out "OUT/report-$report-$kind.pdf"
    done
  done
  run "$db" "$d" print-timesheet --print-timesheet --month "$m" --year "$y" --out OUT/print-timesheet.pdf
  # the month handed over: accruals, payslips, the T-13 form
  run "$db" "$d" export-accruals-csv --export accruals --month "$m" --year "$y" --out OUT/accruals.csv
  run "$db" "$d" export-accruals --export accruals --month "$m" --year "$y" --out OUT/export-accruals.xlsx
  run "$db" "$d" export-t13 --export t13 --month "$m" --year "$y" --out OUT/export-t13.xlsx
  run "$db" "$d" print-t13 --print-t13 --month "$m" --year "$y" --out OUT/print-t13.pdf
  run "$db" "$d" payslips --payslips --month "$m" --year "$y" --out OUT/payslips.pdf
  run "$db" "$d" check --check --month "$m" --year "$y"
  local workers first w
  workers=$(workers_of "$db" "$y" "$m")
  for w in $workers; do
    run "$db" "$d" "explain-$w" --explain --worker "$w" --month "$m" --year "$y"
  done
  # the busiest worker's drill-down also as a workbook
  first=$(head -n 1 <<<"$workers")
  echo "drilled down:" $workers "; as a workbook: ${first:-none}" >"$out/$d/explained-workers.txt"
  if [ -n "$first" ]; then
    run "$db" "$d" "explain-$first-xlsx" --explain --worker "$first" --month "$m" --year "$y" \
        --out "OUT/explain-$first.xlsx"
  fi
}

# the month rebuilds of DB, on a copy of it, and the time-sheet rows they leave
rebuilds() {
  local db=$1 label=$2 copy=${1}_rebuild y m d
  shift 2
  pgq -c "set client_min_messages = warning" -c "DROP DATABASE IF EXISTS $copy WITH (FORCE)" -c "CREATE DATABASE $copy TEMPLATE $db OWNER sys"
  for ym in "$@"; do
    read -r y m <<<"$ym"
    d=$label/$(printf '%04d-%02d' "$y" "$m")
    echo "  $d rebuilds"
    run "$copy" "$d" rebuild-shifts --rebuild shifts --month "$m" --year "$y"
    run "$copy" "$d" rebuild-hours --rebuild hours --month "$m" --year "$y"
    q "$copy" -c "COPY (select year, month, w_id, smena, i_type, i_night, id_nom,
        d1, d2, d3, d4, d5, d6, d7, d8, d9, d10, d11, d12, d13, d14, d15, d16,
        d17, d18, d19, d20, d21, d22, d23, d24, d25, d26, d27, d28, d29, d30, d31
      from accounts_dep.h_tabel where year = $y and month = $m
      order by year, month, w_id, smena, i_type, i_night, id_nom nulls first) TO STDOUT WITH (FORMAT csv, HEADER)" \
      >"$out/$d/rebuild-h_tabel.csv"
  done
  pgq -c "DROP DATABASE $copy WITH (FORCE)"
}

# the months: the demo's (today's, the previous one and any other with entries or hour records) and
# three of the factory's two years (a month with 29 days, one with 31, and one of the year before)
demo_months=$(q cmp_demo -At -c "select distinct extract(year from d)::int || ' ' || extract(month from d)::int
  from (select data::date as d from accounts_dep.smena union select d_date from accounts_dep.fatigue
        union select current_date union select (date_trunc('month', current_date) - interval '1 day')::date) x
  order by 1")
factory_months=$'2024 3\n2024 2\n2023 12'

for pair in "cmp_demo demo" "cmp_factory factory"; do
  read -r db label <<<"$pair"
  [ "$db" = cmp_demo ] && months=$demo_months || months=$factory_months
  # every run may write the program's build stamp into the database: it starts from none, so that
  # an older build is not refused after a newer one
  q "$db" -c "update accounts_dep.ver set d = 0, t = 0"
  echo "$label:"
  # read-only outputs first, then the rebuilds on a copy
  while read -r y m; do month_outputs "$db" "$label" "$y" "$m"; done <<<"$months"
  mapfile -t ms <<<"$months"
  rebuilds "$db" "$label" "${ms[@]}"
done

# ---- to text
"$py" "$here/dump_outputs.py" "$work/raw" "$out"
while IFS= read -r -d '' pdf; do
  rel=${pdf#"$work/raw/"}
  pages=$(pdfinfo "$pdf" | sed -n 's/^Pages: *//p')
  {
    # the creation date and the toolkit's name are left out: they change from run to run and build to build
    pdfinfo "$pdf" | grep -v -E '^(CreationDate|ModDate|Producer):'
    echo "page sizes:"
    pdfinfo -f 1 -l "${pages:-1}" "$pdf" | sed -n 's/^Page *[0-9]* size: *//p' | sort | uniq -c
    echo "--- text"
    pdftotext -layout -enc UTF-8 "$pdf" -
  } >"$out/$rel.txt"
done < <(find "$work/raw" -name '*.pdf' -print0 | sort -z)

# CSV files as they are
while IFS= read -r -d '' csv; do
  rel=${csv#"$work/raw/"}
  cp "$csv" "$out/$rel"
done < <(find "$work/raw" -name '*.csv' -print0 | sort -z)

echo "$(find "$out" -type f ! -name "$marker" | wc -l) files in $out, $((SECONDS - t0)) s"
