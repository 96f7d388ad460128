#!/usr/bin/env bash
# Load test: CLIENTS simulated clients for SECONDS on the factory data, each a thread with a session of
# its own, through the program's own core functions (bench/bench_load.cpp). Prints per action the
# throughput and the p50/p95/p99 latency, the refusals by kind, the lock waits sampled on the server
# every 100 ms and what the blocking sessions were doing; then checks every time-sheet cell of the
# months worked on against a recomputation from the entries and hour records, and every entry and hour
# record the clients wrote or deleted. Exit 0 only when no error, no deadlock and no mismatch.
#   run_load.sh DIR CLIENTS SECONDS [--reuse] [bench_load options: --workers N --think MS --admin-think MS --seed N]
# DIR is a private cluster folder (scripts/pgcluster.sh; started here if it is not running, and stopped
# again afterwards). Creates the database vemra_load with bench/load_factory.sh unless --reuse keeps
# the one of an earlier run (a run leaves more entries behind; the checks only look at its own).
# See bench/README.md for the mix of actions, the checks and the figures measured at 12 and 50 clients.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
usage="usage: run_load.sh CLUSTER_DIR CLIENTS SECONDS [--reuse] [--workers N] [--think MS] [--admin-think MS] [--seed N]"
dir=$(realpath -m "${1:?$usage}")
clients=${2:?$usage}
seconds=${3:?$usage}
shift 3
reuse=0
declare -a extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    --reuse) reuse=1 ;;
    --workers|--think|--admin-think|--seed) extra+=("$1" "${2:?$1 needs a value}"); shift ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
db=vemra_load
export LANG=C.UTF-8 LC_ALL=C.UTF-8

started=0
if ! "$root/scripts/pgcluster.sh" psql "$dir" -d postgres -c 'select 1' >/dev/null 2>&1; then
  "$root/scripts/pgcluster.sh" start "$dir" fast >/dev/null
  started=1
fi
trap '[ "$started" = 1 ] && "$root/scripts/pgcluster.sh" stop "$dir"; true' EXIT

max=$("$root/scripts/pgcluster.sh" psql "$dir" -d postgres -At -c 'show max_connections')
if [ "$((clients + 3))" -gt "$max" ]; then
  echo "the cluster takes $max connections, the run needs $((clients + 3)): raise max_connections in $dir/data/postgresql.conf" >&2
  exit 2
fi

q() { PGPASSWORD=wumbexo psql -X -q -v ON_ERROR_STOP=1 -h "$dir/sock" -p 5432 -U sys -d "$db" "$@"; }
if [ "$reuse" = 0 ] || ! q -c 'select 1' >/dev/null 2>&1; then
  echo "creating $db and generating data ..."
  "$here/load_factory.sh" "$dir" "$db"
else
  q -f "$root/sql/month_close.sql"
  q -f "$root/sql/calendar.sql"
  q -f "$root/sql/accruals.sql"
  q -f "$root/sql/revisions.sql"
  q -f "$root/sql/roles.sql"
  q -f "$root/sql/brigade.sql"
  q -c 'VACUUM ANALYZE accounts_dep.smena, accounts_dep.fatigue, accounts_dep.h_tabel'
fi

build=${TABEL_BUILD_DIR:-$root/build}
[ -f "$build/CMakeCache.txt" ] || "$root/scripts/build.sh" >/dev/null
cmake --build "$build" --target bench_load >/dev/null

echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) before the run"
status=0
"$build/bench/bench_load" "$db" "$dir/sock" "$clients" "$seconds" "${extra[@]}" || status=$?
echo "machine: load average $(cut -d' ' -f1-3 /proc/loadavg) after the run"
exit "$status"
