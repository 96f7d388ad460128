#!/usr/bin/env bash
# Installs, builds, fills a private PostgreSQL cluster with fresh demo data and starts the program on it.
#   scripts/demo.sh            the cluster lives in /var/tmp/tabel-demo-pg (TABEL_DEMO_DIR to change)
#   scripts/demo.sh --personal people sign in with their own logins (demo_admin, demo_foreman; password demo)
set -euo pipefail
export LANG=C.UTF-8 LC_ALL=C.UTF-8
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
# the program alone: the demo runs no test, and the tests are most of a full build
"$root/scripts/build.sh" tabel
dir=${TABEL_DEMO_DIR:-/var/tmp/tabel-demo-pg}
sock=$("$root/scripts/pgcluster.sh" start "$dir")
# the demo's dates run up to today, so the data is loaded anew on every start
"$root/scripts/createdb.sh" "$dir" vemra_erp demo
# two personal accounts of the demo, an administrator and a foreman
"$root/scripts/pgcluster.sh" psql "$dir" -d vemra_erp <<'SQL'
DO $$
DECLARE p record;
BEGIN
  FOR p IN SELECT * FROM (VALUES ('demo_admin', 'tabel_administrators'), ('demo_foreman', 'tabel_foremen')) v(login, grp) LOOP
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = p.login) THEN
      EXECUTE format('CREATE ROLE %I LOGIN PASSWORD %L', p.login, 'demo');
    END IF;
    EXECUTE format('GRANT %I TO %I', p.grp, p.login);
  END LOOP;
END $$;
SQL
echo "demo database: vemra_erp on $sock (stop it with: scripts/pgcluster.sh stop $dir)"
exec "$root/build/tabel" "$@" vemra_erp "$sock"
