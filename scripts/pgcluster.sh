#!/usr/bin/env bash
# A private PostgreSQL cluster: its own data folder, a unix socket in a folder of
# its own, port 5432, no TCP. Runs the server as the unprivileged user postgres.
#   pgcluster.sh start DIR [fast]   start (initialising on first use); prints the socket folder
#   pgcluster.sh stop DIR
#   pgcluster.sh psql DIR [psql args...]   psql as the cluster's superuser
# Starting twice, or after a crash, is fine.
set -euo pipefail
cmd=${1:?usage: pgcluster.sh start|stop|psql DIR}
dir=$(realpath -m "${2:?cluster folder}")
shift 2
PGBIN=${PGBIN:-/usr/lib/postgresql/15/bin}
data=$dir/data
sock=$dir/sock
log=$dir/server.log
as_pg() { if [ "$(id -u)" -eq 0 ]; then (cd / && runuser -u postgres -- "$@"); else (cd / && "$@"); fi; }

case "$cmd" in
start)
  mkdir -p "$dir" "$sock"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$dir" "$sock" && chmod 755 "$dir"
  if [ ! -f "$data/PG_VERSION" ]; then
    rm -rf "$data"
    as_pg "$PGBIN/initdb" -D "$data" -U postgres --auth-local=peer --auth-host=reject \
          --encoding=UTF8 --locale=C.UTF-8 >/dev/null
    # the program's role signs in with its password; the scripts use the server's own user
    cat > "$data/pg_hba.conf" <<HBA
local all postgres peer
local all all scram-sha-256
HBA
    [ "$(id -u)" -eq 0 ] && chown postgres: "$data/pg_hba.conf"
  fi
  if as_pg "$PGBIN/pg_ctl" -D "$data" status >/dev/null 2>&1; then
    echo "$sock"; exit 0
  fi
  # a crash leaves a stale pid file and socket lock behind
  rm -f "$data/postmaster.pid" "$sock"/.s.PGSQL.5432 "$sock"/.s.PGSQL.5432.lock
  opts="-c listen_addresses='' -c unix_socket_directories='$sock' -p 5432"
  [ "${1:-}" = fast ] && opts="$opts -c fsync=off -c synchronous_commit=off -c full_page_writes=off"
  touch "$log"; [ "$(id -u)" -eq 0 ] && chown postgres: "$log"
  as_pg "$PGBIN/pg_ctl" -D "$data" -l "$log" -w -t 60 -o "$opts" start >/dev/null \
    || { tail -20 "$log" >&2; exit 1; }
  echo "$sock"
  ;;
stop)
  [ -f "$data/PG_VERSION" ] || exit 0
  as_pg "$PGBIN/pg_ctl" -D "$data" -m fast -w stop >/dev/null 2>&1 || true
  ;;
psql)
  as_pg /usr/bin/psql -h "$sock" -p 5432 -U postgres -X -q -v ON_ERROR_STOP=1 "$@"
  ;;
*) echo "usage: pgcluster.sh start|stop|psql DIR" >&2; exit 2 ;;
esac
