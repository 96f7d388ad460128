#!/usr/bin/env bash
# Shows on the benchmark's factory data that the two hour-record statements of journal/Hours.cpp give
# what their first forms gave, and how long each form takes:
#   - the monthly average-piecework rate with the products table in its sub-select (joined without a
#     condition) and without it: both run for every month of the data inside one transaction that is
#     rolled back, and the rates they write are compared record by record;
#   - the hours list of the busiest day with the unjoined operations table and "distinct", and with
#     "exists": the rows are compared in their order.
#   compare_hours.sh DIR     DIR: the cluster folder of run_bench.sh, run once before (it makes the data);
#                            started here if it is not running, and stopped again afterwards.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
dir=${1:?usage: compare_hours.sh CLUSTER_DIR}
db=vemra_bench
export LANG=C.UTF-8 LC_ALL=C.UTF-8

started=0
if ! "$root/scripts/pgcluster.sh" psql "$dir" -d postgres -c 'select 1' >/dev/null 2>&1; then
  "$root/scripts/pgcluster.sh" start "$dir" fast >/dev/null
  started=1
fi
trap '[ "$started" = 1 ] && "$root/scripts/pgcluster.sh" stop "$dir"; true' EXIT
q() { PGPASSWORD=wumbexo psql -X -q -v ON_ERROR_STOP=1 -h "$dir/sock" -p 5432 -U sys -d "$db" "$@"; }
if ! q -c 'select 1 from accounts_dep.fatigue limit 1' >/dev/null 2>&1; then
  echo "no benchmark data in $dir: run bench/run_bench.sh $dir first" >&2
  exit 1
fi

# the rate of month m of year y, as first written (day-first date texts, the products table)
with_products() {
  local m=$1 y=$2 nm=$(( $1 == 12 ? 1 : $1 + 1 )) ny=$(( $1 == 12 ? $2 + 1 : $2 ))
  printf '%s' "UPDATE accounts_dep.fatigue f SET price=coalesce((select case when coalesce(sum(s.time),0)::numeric(10,2)=0 then 0 else  coalesce(sum((s.kol_vo-s.brak)*((s.cena+s.cena*f.i_night*0.2)*(case when f.i_holiday = 0 then 1 else 2 end)))/sum(time),0)::numeric(10,2) end as price  from accounts_dep.smena s, accounts_dep.izdel gas, accounts_dep.person p where  s.data<'01.$nm.$ny' and s.data>='01.$m.$y' and p.id=s.w_id and p.id=f.id_p group by p.id order by fio),0) where i_mnth = $m and i_year = $y and id_o =7778"
}
# the same month as the program sends it (dates bound as date-times)
without_products() {
  local m=$1 y=$2 nm=$(( $1 == 12 ? 1 : $1 + 1 )) ny=$(( $1 == 12 ? $2 + 1 : $2 ))
  printf '%s' "UPDATE accounts_dep.fatigue f SET price=coalesce((select case when coalesce(sum(s.time),0)::numeric(10,2)=0 then 0 else coalesce(sum((s.kol_vo-s.brak)*((s.cena+s.cena*f.i_night*0.2)*(case when f.i_holiday = 0 then 1 else 2 end)))/sum(s.time),0)::numeric(10,2) end
from accounts_dep.smena s, accounts_dep.person p
where s.data < TIMESTAMP '$ny-$nm-01 00:00:00'::date and s.data >= TIMESTAMP '$y-$m-01 00:00:00'::date and p.id = s.w_id and s.w_id = f.id_p), 0)
where i_mnth = $m and i_year = $y and id_o = 7778"
}

months=$(q -At -c "select i_mnth || ' ' || i_year from accounts_dep.fatigue where id_o = 7778 group by i_year, i_mnth order by i_year, i_mnth")
{
  echo "BEGIN;"
  echo "CREATE TEMP TABLE rate_a (id integer, price numeric); CREATE TEMP TABLE rate_b (id integer, price numeric);"
  echo "CREATE TEMP TABLE took (form text, ms numeric);"
  while read -r m y; do
    echo "SELECT clock_timestamp() AS t0 \\gset"
    echo "WITH u AS ($(with_products "$m" "$y") RETURNING f.id, f.price) INSERT INTO rate_a SELECT * FROM u;"
    echo "INSERT INTO took VALUES ('with products', extract(epoch from clock_timestamp() - :'t0'::timestamptz) * 1000);"
    echo "SELECT clock_timestamp() AS t0 \\gset"
    echo "WITH u AS ($(without_products "$m" "$y") RETURNING f.id, f.price) INSERT INTO rate_b SELECT * FROM u;"
    echo "INSERT INTO took VALUES ('without products', extract(epoch from clock_timestamp() - :'t0'::timestamptz) * 1000);"
  done <<<"$months"
  cat <<'SQL'
\pset footer off
\echo
\echo 'average-piecework rate, every month of the data, both forms in one transaction (rolled back)'
SELECT count(*) AS records_compared,
       count(*) FILTER (WHERE a.id IS NULL OR b.id IS NULL) AS written_by_one_form_only,
       count(*) FILTER (WHERE a.price IS DISTINCT FROM b.price) AS rates_that_differ,
       count(*) FILTER (WHERE a.price > 0) AS rates_above_zero
  FROM rate_a a FULL JOIN rate_b b USING (id);
\echo 'records whose rates differ, with the quotient in exact decimal arithmetic (prices as typed)'
SELECT f.id, f.id_p AS worker, f.i_mnth AS month, f.i_year AS year, a.price AS with_products, b.price AS without_products,
       (SELECT sum((s.kol_vo - s.brak) * ((s.cena::numeric + s.cena::numeric * f.i_night * 0.2) * (CASE WHEN f.i_holiday = 0 THEN 1 ELSE 2 END)))
               / nullif(sum(s.time), 0)
          FROM accounts_dep.smena s
         WHERE s.w_id = f.id_p AND s.data >= make_date(f.i_year, f.i_mnth, 1)
           AND s.data < make_date(f.i_year, f.i_mnth, 1) + interval '1 month') AS exact_quotient
  FROM rate_a a JOIN rate_b b USING (id) JOIN accounts_dep.fatigue f ON f.id = a.id
 WHERE a.price <> b.price ORDER BY f.id;
SELECT form, count(*) AS months, round(sum(ms)) AS total_ms, round(avg(ms), 1) AS ms_per_month
  FROM took GROUP BY form ORDER BY form DESC;
ROLLBACK;
SQL
} | q

# the hours list of the busiest day
day=$(q -At -c "select d_date from accounts_dep.fatigue group by d_date order by count(*) desc, d_date limit 1")
DAY="TIMESTAMP '$day 00:00:00'"
distinct_form="select distinct vo.vid, p.fio, i.s_caption, (f.cnt*f.price) as summ, f.*, case when f.i_holiday=0 then '' else '+' end as s_holiday, case when f.i_night=0 then '' else '+' end as s_night
from accounts_dep.fatigue f, cmn_classifier.item i, accounts_dep.person p,accounts_dep.vid_oper vo, accounts_dep.oper o
where f.id_nom =i.id and p.id=f.id_p and vo.id = f.id_o and (o.i_id >=7777) and f.d_date = $DAY
order by p.fio, f.id"
exists_form="select vo.vid, p.fio, i.s_caption, (f.cnt*f.price) as summ, f.*, case when f.i_holiday=0 then '' else '+' end as s_holiday, case when f.i_night=0 then '' else '+' end as s_night
from accounts_dep.fatigue f, cmn_classifier.item i, accounts_dep.person p, accounts_dep.vid_oper vo
where f.id_nom =i.id and p.id=f.id_p and vo.id = f.id_o and f.d_date = $DAY
and exists (select 1 from accounts_dep.oper o where o.i_id >= 7777)
order by p.fio, f.id"
best() {  # the best execution time of three runs, ms
  local b="" e
  for _ in 1 2 3; do
    e=$(q -At -c "EXPLAIN (ANALYZE, COSTS OFF) $1" | sed -n 's/^Execution Time: \([0-9.]*\) ms$/\1/p')
    if [ -z "$b" ] || awk "BEGIN{exit !($e < $b)}"; then b=$e; fi
  done
  printf '%s' "$b"
}
echo
echo "hours list of the busiest day, $day"
q <<SQL
\pset footer off
WITH a AS (SELECT row_number() OVER () AS n, x.* FROM ($distinct_form) x),
     b AS (SELECT row_number() OVER () AS n, x.* FROM ($exists_form) x)
SELECT (SELECT count(*) FROM a) AS rows_with_distinct, (SELECT count(*) FROM b) AS rows_with_exists,
       (SELECT count(*) FROM (SELECT * FROM a EXCEPT ALL SELECT * FROM b) d)
     + (SELECT count(*) FROM (SELECT * FROM b EXCEPT ALL SELECT * FROM a) d) AS rows_that_differ_or_move;
SQL
printf '%-40s %10s\n' "form" "exec ms" "with operations and distinct" "$(best "$distinct_form")" \
  "with exists" "$(best "$exists_form")"
