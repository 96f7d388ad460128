#!/usr/bin/env bash
# Installs, builds, fills a private PostgreSQL cluster with fresh demo data and starts the program on it.
#   scripts/demo.sh            the cluster lives in /var/tmp/tabel-demo-pg (TABEL_DEMO_DIR to change)
set -euo pipefail
export LANG=C.UTF-8 LC_ALL=C.UTF-8
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
dir=${TABEL_DEMO_DIR:-/var/tmp/tabel-demo-pg}
sock=$("$root/scripts/pgcluster.sh" start "$dir")
# the demo's dates run up to today, so the data is loaded anew on every start
"$root/scripts/createdb.sh" "$dir" vemra_erp demo
echo "demo database: vemra_erp on $sock (stop it with: scripts/pgcluster.sh stop $dir)"
exec "$root/build/tabel" vemra_erp "$sock"
