#!/usr/bin/env bash
# Runs every statement of the program (tests/sql/statements.sql) against a
# scratch database made from sql/schema.sql in the private cluster DIR.
#   run_statements.sh DIR
# The cluster is started if it is not running (and then stopped again).
# Exits non-zero at the first failing statement and prints it with its line.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
dir=${1:?usage: run_statements.sh CLUSTER_DIR}
db=stmt_check
export LANG=C.UTF-8 LC_ALL=C.UTF-8

started=0
if ! "$root/scripts/pgcluster.sh" psql "$dir" -d postgres -c 'select 1' >/dev/null 2>&1; then
  "$root/scripts/pgcluster.sh" start "$dir" fast >/dev/null
  started=1
fi
cleanup() {
  "$root/scripts/pgcluster.sh" psql "$dir" -d postgres -c "DROP DATABASE IF EXISTS $db" >/dev/null 2>&1 || true
  [ "$started" = 1 ] && "$root/scripts/pgcluster.sh" stop "$dir"
  return 0
}
trap cleanup EXIT

if ! out=$("$root/scripts/createdb.sh" "$dir" "$db" 2>&1); then
  echo "$out" >&2
  echo "run_statements: FAILED to create the database from sql/schema.sql" >&2
  exit 1
fi

# as the program's role, the way the program signs in; -b echoes a failing
# statement, ON_ERROR_STOP ends the run there with psql's "file:line: ERROR"
if ! PGPASSWORD=wumbexo psql -X -q -b -v ON_ERROR_STOP=1 -h "$dir/sock" -p 5432 -U sys -d "$db" \
       -f "$here/statements.sql" >/dev/null; then
  echo "run_statements: FAILED (the statement above, in $here/statements.sql)" >&2
  exit 1
fi

# the file must leave the database as it found it
left=$(PGPASSWORD=wumbexo psql -X -q -At -h "$dir/sock" -p 5432 -U sys -d "$db" -c \
  "select (select count(*) from accounts_dep.smena) + (select count(*) from accounts_dep.person)
        + (select count(*) from accounts_dep.h_tabel) + (select count(*) from accounts_dep.fatigue)")
if [ "$left" != 0 ]; then
  echo "run_statements: FAILED, the statements left $left rows behind" >&2
  exit 1
fi
echo "run_statements: all statements ran"
