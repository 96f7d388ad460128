#!/usr/bin/env bash
# Creates (or re-creates) the database DB in the running private cluster DIR from sql/schema.sql and
# loads the factory-scale data of bench/gen_factory.sql into it (it takes a while; the server process
# doing the work runs niced, the machine is shared); SCALE 5 makes a factory five times as large:
#   load_factory.sh DIR DB [SCALE]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
dir=${1:?usage: load_factory.sh CLUSTER_DIR DB}
db=${2:?usage: load_factory.sh CLUSTER_DIR DB [SCALE]}
scale=${3:-1}
q() { PGPASSWORD=wumbexo psql -X -q -v ON_ERROR_STOP=1 -h "$dir/sock" -p 5432 -U sys -d "$db" "$@"; }

"$root/scripts/createdb.sh" "$dir" "$db" >/dev/null 2>&1
tables="accounts_dep.smena accounts_dep.fatigue accounts_dep.norm accounts_dep.oper
        cmn_gds_and_srv.gds_and_srv accounts_dep.person"
# generated rows are no users' changes: the change history stays empty while they are written
for t in $tables; do q -c "ALTER TABLE $t DISABLE TRIGGER change_log"; done
app=load_factory_$$
PGAPPNAME=$app q -v scale="$scale" -f "$here/gen_factory.sql" &
gen=$!
for _ in $(seq 1 100); do
  pid=$("$root/scripts/pgcluster.sh" psql "$dir" -d postgres -At \
        -c "select pid from pg_stat_activity where application_name = '$app'" 2>/dev/null || true)
  if [ -n "$pid" ]; then renice -n 15 -p "$pid" >/dev/null || true; break; fi
  sleep 0.1
done
wait "$gen"
for t in $tables; do q -c "ALTER TABLE $t ENABLE TRIGGER change_log"; done
