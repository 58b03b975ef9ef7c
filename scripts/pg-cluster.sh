#!/usr/bin/env bash
# Starts and stops a throwaway PostgreSQL 15 cluster that lives entirely in one folder:
# the data directory, the log and the unix socket. Meant for tests and local runs, so it
# trades durability for speed (no fsync, no full-page writes) and trusts every local
# connection. The superuser is "postgres":
#
#   scripts/pg-cluster.sh start  <dir> <port>   # initialise on first use, then start
#   scripts/pg-cluster.sh stop   <dir>          # stop; quiet when it is not running
#   scripts/pg-cluster.sh status <dir>          # exit 0 when running
#   psql -h <dir> -p <port> -U postgres
#
# PostgreSQL refuses to run as root, so under root the cluster belongs to the "postgres"
# system user and <dir> is handed over to it; otherwise it runs as the invoking user.
set -euo pipefail

pg_bin=${PG_BIN:-/usr/lib/postgresql/15/bin}

die() {
  echo "pg-cluster: $*" >&2
  exit 1
}

usage() {
  echo "usage: $0 start <dir> <port> | stop <dir> | status <dir>" >&2
  exit 2
}

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

# Single quotes inside a configuration value are doubled.
conf_quote() {
  printf "'%s'" "${1//\'/\'\'}"
}

is_running() {
  [ -f "$1/data/PG_VERSION" ] && as_owner "$pg_bin/pg_ctl" -D "$1/data" status >/dev/null 2>&1
}

init_cluster() {
  local dir=$1
  as_owner "$pg_bin/initdb" -D "$dir/data" -U postgres --auth=trust --encoding=UTF8 \
    --locale=C.UTF-8 --no-sync >"$dir/initdb.log" 2>&1 ||
    die "initdb failed; see $dir/initdb.log"
  # Settings shared by every start; the per-start ones go to throwaway.conf.
  as_owner tee -a "$dir/data/postgresql.conf" >/dev/null <<'EOF'

# throwaway cluster: fast and forgetful
fsync = off
synchronous_commit = off
full_page_writes = off
wal_level = logical
max_connections = 60
shared_buffers = 64MB
timezone = 'UTC'
log_timezone = 'UTC'
lc_messages = 'C'
include_if_exists = 'throwaway.conf'
EOF
}

start() {
  [ $# -eq 2 ] || usage
  local dir=$1 port=$2
  [[ $port =~ ^[0-9]+$ ]] && ((port > 0 && port < 65536)) || die "bad port: $port"
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  # A unix socket path is limited to 107 bytes.
  ((${#dir} + 20 < 107)) || die "folder path too long for a unix socket: $dir"
  if [ "$(id -u)" -eq 0 ]; then
    chown postgres:postgres "$dir"
    runuser -u postgres -- test -x "$dir" ||
      die "the postgres user cannot reach $dir; make its parent folders traversable"
  fi
  # Others need to reach the socket; the data folder itself stays private.
  chmod 755 "$dir"
  if is_running "$dir"; then
    die "a cluster is already running in $dir"
  fi
  [ -f "$dir/data/PG_VERSION" ] || init_cluster "$dir"
  as_owner tee "$dir/data/throwaway.conf" >/dev/null <<EOF
port = $port
listen_addresses = 'localhost'
unix_socket_directories = $(conf_quote "$dir")
EOF
  if ! as_owner "$pg_bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start >/dev/null 2>&1; then
    tail -n 20 "$dir/server.log" >&2 || true
    die "the server did not start; see $dir/server.log"
  fi
}

stop() {
  [ $# -eq 1 ] || usage
  local dir=$1
  [ -d "$dir" ] || return 0
  is_running "$dir" || return 0
  as_owner "$pg_bin/pg_ctl" -D "$dir/data" -m fast -w -t 60 stop >/dev/null 2>&1 ||
    die "the server in $dir did not stop"
}

[ $# -ge 1 ] || usage
command=$1
shift
case $command in
  start) start "$@" ;;
  stop) stop "$@" ;;
  status)
    [ $# -eq 1 ] || usage
    is_running "$1"
    ;;
  *) usage ;;
esac
