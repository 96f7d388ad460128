#!/usr/bin/env bash
# A streaming-replication standby of a private cluster (scripts/pgcluster.sh), for the tests and for
# trying the reports' standby on one machine:
#   pgstandby.sh start PRIMARY_DIR STANDBY_DIR   a fresh base backup of the running primary, started as
#                                                its hot standby; prints the standby's socket folder
#   pgstandby.sh stop STANDBY_DIR
# The primary's pg_hba gets the line that lets its own superuser stream (peer, Unix socket only).
# The standby streams through a replication slot of its own, so that the primary keeps the WAL the
# standby has not received yet however much it writes meanwhile (a busy primary recycles it otherwise,
# and the standby could never catch up); stop drops the slot again.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cmd=${1:?usage: pgstandby.sh start PRIMARY_DIR STANDBY_DIR | stop STANDBY_DIR}
PGBIN=${PGBIN:-/usr/lib/postgresql/15/bin}
as_pg() { if [ "$(id -u)" -eq 0 ]; then (cd / && runuser -u postgres -- "$@"); else (cd / && "$@"); fi; }

# The slot's name: the standby folder's name in the letters a slot name may hold.
slot_of() { echo "standby_$(basename "$1" | tr -c 'a-z0-9_\n' '_' | cut -c1-50)"; }

# Drops the standby's slot on its primary (the primary's folder is kept beside the standby's data).
drop_slot() {
  local standby=$1 primary slot
  [ -f "$standby/primary" ] || return 0
  primary=$(cat "$standby/primary")
  slot=$(slot_of "$standby")
  [ -f "$primary/data/PG_VERSION" ] || return 0
  # the primary's sender goes away a moment after the standby stopped
  for _ in $(seq 1 50); do
    "$here/pgcluster.sh" psql "$primary" -d postgres -Atc \
      "select pg_drop_replication_slot(slot_name) from pg_replication_slots where slot_name = '$slot' and not active" >/dev/null 2>&1 || true
    [ -z "$("$here/pgcluster.sh" psql "$primary" -d postgres -Atc "select 1 from pg_replication_slots where slot_name = '$slot'" 2>/dev/null)" ] && return 0
    sleep 0.1
  done
  echo "the slot $slot on $primary is still there" >&2
}

case "$cmd" in
start)
  primary=$(realpath -m "${2:?primary cluster folder}")
  standby=$(realpath -m "${3:?standby cluster folder}")
  [ -f "$primary/data/PG_VERSION" ] || { echo "no cluster in $primary" >&2; exit 2; }
  hba=$primary/data/pg_hba.conf
  if ! grep -q '^local replication postgres peer' "$hba"; then
    echo 'local replication postgres peer' >>"$hba"
    as_pg "$PGBIN/pg_ctl" -D "$primary/data" reload >/dev/null
  fi
  "$here/pgcluster.sh" stop "$standby"
  drop_slot "$standby"
  rm -rf "$standby/data"
  mkdir -p "$standby/sock"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$standby" "$standby/sock" && chmod 755 "$standby"
  echo "$primary" >"$standby/primary"
  slot=$(slot_of "$standby")
  "$here/pgcluster.sh" psql "$primary" -d postgres -Atc \
    "select pg_drop_replication_slot(slot_name) from pg_replication_slots where slot_name = '$slot' and not active" >/dev/null
  as_pg "$PGBIN/pg_basebackup" -h "$primary/sock" -p 5432 -U postgres -D "$standby/data" -R -X stream -c fast -C -S "$slot"
  "$here/pgcluster.sh" start "$standby" fast >/dev/null
  # ready when it answers as a standby
  for _ in $(seq 1 100); do
    if [ "$("$here/pgcluster.sh" psql "$standby" -d postgres -Atc 'select pg_is_in_recovery()' 2>/dev/null)" = t ]; then
      echo "$standby/sock"; exit 0
    fi
    sleep 0.1
  done
  echo "the standby in $standby did not start" >&2; tail -20 "$standby/server.log" >&2; exit 1
  ;;
stop)
  standby=$(realpath -m "${2:?standby cluster folder}")
  "$here/pgcluster.sh" stop "$standby"
  drop_slot "$standby"
  ;;
*) echo "usage: pgstandby.sh start PRIMARY_DIR STANDBY_DIR | stop STANDBY_DIR" >&2; exit 2 ;;
esac
