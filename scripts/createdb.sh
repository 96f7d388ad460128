#!/usr/bin/env bash
# Creates (or re-creates) a database of the program in a private cluster:
# the role sys, the database from sql/schema.sql, and optionally the demo data.
#   createdb.sh DIR DBNAME [demo]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
dir=${1:?cluster folder}; db=${2:?database name}
pg() { "$here/pgcluster.sh" psql "$dir" "$@"; }
pg -d postgres <<SQL
SET client_min_messages = warning;
DO \$\$ BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'sys') THEN
    CREATE ROLE sys LOGIN CREATEDB CREATEROLE PASSWORD 'wumbexo';
  END IF;
  -- the owner creates the group roles and the persons' accounts
  ALTER ROLE sys CREATEROLE;
END \$\$;
DROP DATABASE IF EXISTS "$db" WITH (FORCE);
CREATE DATABASE "$db" OWNER sys;
ALTER DATABASE "$db" SET jit = off;
ALTER DATABASE "$db" SET datestyle = 'ISO, DMY';
SQL
# the schema and its data are owned by the program's role, as on the enterprise server
PGPASSWORD=wumbexo psql -X -q -v ON_ERROR_STOP=1 -h "$dir/sock" -p 5432 -U sys -d "$db" -f "$root/sql/schema.sql" >/dev/null
# closed months and the change history
PGPASSWORD=wumbexo psql -X -q -v ON_ERROR_STOP=1 -h "$dir/sock" -p 5432 -U sys -d "$db" -f "$root/sql/month_close.sql" >/dev/null
# the production calendar
PGPASSWORD=wumbexo psql -X -q -v ON_ERROR_STOP=1 -h "$dir/sock" -p 5432 -U sys -d "$db" -f "$root/sql/calendar.sql" >/dev/null
# the accrual kinds and columns handed to the accounting program
PGPASSWORD=wumbexo psql -X -q -v ON_ERROR_STOP=1 -h "$dir/sock" -p 5432 -U sys -d "$db" -f "$root/sql/accruals.sql" >/dev/null
# the dates from which norm tiers hold (price revisions)
PGPASSWORD=wumbexo psql -X -q -v ON_ERROR_STOP=1 -h "$dir/sock" -p 5432 -U sys -d "$db" -f "$root/sql/revisions.sql" >/dev/null
# the group roles of personal accounts and their grants
PGPASSWORD=wumbexo psql -X -q -v ON_ERROR_STOP=1 -h "$dir/sock" -p 5432 -U sys -d "$db" -f "$root/sql/roles.sql" >/dev/null
# brigade orders and the workers' grade rate (after the roles it grants to)
PGPASSWORD=wumbexo psql -X -q -v ON_ERROR_STOP=1 -h "$dir/sock" -p 5432 -U sys -d "$db" -f "$root/sql/brigade.sql" >/dev/null
if [ "${3:-}" = demo ]; then
  PGPASSWORD=wumbexo psql -X -q -v ON_ERROR_STOP=1 -h "$dir/sock" -p 5432 -U sys -d "$db" -f "$root/sql/demo.sql" >/dev/null
fi
