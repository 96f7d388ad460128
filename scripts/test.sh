#!/usr/bin/env bash
# Installs, builds and runs every test against a private PostgreSQL cluster of this run.
#   scripts/test.sh [ctest arguments...]     e.g. scripts/test.sh -R test_db
set -euo pipefail
export LANG=C.UTF-8 LC_ALL=C.UTF-8
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"

pgdir=$(mktemp -d /tmp/tabel-test-pg.XXXXXX)
chmod 755 "$pgdir"
cleanup() { "$root/scripts/pgcluster.sh" stop "$pgdir" || true; rm -rf "$pgdir"; }
trap cleanup EXIT
sock=$("$root/scripts/pgcluster.sh" start "$pgdir" fast)
# templates the tests clone their databases from: the schema alone, and the schema with demo data
"$root/scripts/createdb.sh" "$pgdir" vemra_tmpl
"$root/scripts/createdb.sh" "$pgdir" vemra_demo_tmpl demo

export TABEL_PG_DIR=$pgdir TABEL_PG_SOCKET=$sock TABEL_PG_TEMPLATE=vemra_tmpl TABEL_PG_DEMO_TEMPLATE=vemra_demo_tmpl
cd "${TABEL_BUILD_DIR:-$root/build}"
ctest --output-on-failure -j2 "$@"
