#!/usr/bin/env bash
# Starts and stops the local backend: a throwaway PostgreSQL cluster with the migrations
# applied, plus tavrin-server in front of it. Everything lives in one folder:
#
#   scripts/local-backend.sh start <dir> [port]   # port of tavrin-server; a free one when omitted
#   scripts/local-backend.sh stop <dir>
#   scripts/local-backend.sh publish-update <dir> <package> <version> <build> [notes]
#
# The running backend is also the local update host: a public bucket "updates" holding
# "version.json" (TAVRIN_UPDATE_URL in backend.env); publish-update offers a package there.
#
# On the first start the folder gets fresh secrets (JWT secret, anon and service keys) in
# <dir>/secrets.env; they are never part of the repository. After a successful start
# <dir>/backend.env holds what clients and tests need (URL, keys, outbox, database socket).
# The server binary comes from $TAVRIN_SERVER_BIN, else the newest build/*/server/tavrin-server.
#
# Beside it run the local AI service tavrin-ai (its own bearer credential in secrets.env;
# TAVRIN_AI_URL and TAVRIN_AI_TOKEN in backend.env), from $TAVRIN_AI_BIN, else the newest
# build/*/server/ai/tavrin-ai, and the document converter tavrin-convert (another credential;
# TAVRIN_CONVERTER_URL and TAVRIN_CONVERTER_TOKEN), from $TAVRIN_CONVERT_BIN, else the newest
# build/*/server/convert/tavrin-convert. Without such a binary the backend starts without it.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
cluster=$here/pg-cluster.sh
# The public web site invite mails and shared links lead to; the application gets the same base.
public_site_base=https://site.example

die() {
  echo "local-backend: $*" >&2
  exit 1
}

usage() {
  echo "usage: $0 start <dir> [port] | stop <dir> | publish-update <dir> <package> <version> <build> [notes]" >&2
  exit 2
}

port_in_use() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

free_port() {
  local port
  for _ in $(seq 1 50); do
    port=$((20000 + RANDOM % 40000))
    port_in_use "$port" || {
      echo "$port"
      return 0
    }
  done
  die "no free port found"
}

b64url() {
  openssl base64 -A | tr '+/' '-_' | tr -d '='
}

# An HS256 JWT with the given role, valid for ten years.
make_key() {
  local role=$1 secret=$2 now header payload signature
  now=$(date +%s)
  header=$(printf '{"alg":"HS256","typ":"JWT"}' | b64url)
  payload=$(printf '{"iss":"supabase","role":"%s","iat":%d,"exp":%d}' "$role" "$now" $((now + 315360000)) | b64url)
  signature=$(printf '%s' "$header.$payload" | openssl dgst -sha256 -hmac "$secret" -binary | b64url)
  printf '%s.%s.%s' "$header" "$payload" "$signature"
}

server_binary() {
  if [ -n "${TAVRIN_SERVER_BIN:-}" ]; then
    [ -x "$TAVRIN_SERVER_BIN" ] || die "TAVRIN_SERVER_BIN is not an executable: $TAVRIN_SERVER_BIN"
    echo "$TAVRIN_SERVER_BIN"
    return
  fi
  local newest
  newest=$(ls -t "$root"/build/*/server/tavrin-server 2>/dev/null | head -n 1 || true)
  [ -n "$newest" ] || die "no tavrin-server binary found; build it or set TAVRIN_SERVER_BIN"
  echo "$newest"
}

# service_binary <variable> <build path>: the binary named by the variable, else the newest build.
service_binary() {
  local variable=$1 path=$2
  if [ -n "${!variable:-}" ]; then
    [ -x "${!variable}" ] || die "$variable is not an executable: ${!variable}"
    echo "${!variable}"
    return
  fi
  ls -t "$root"/build/*/"$path" 2>/dev/null | head -n 1 || true
}

# Stops the process of <dir>/<name>.pid when it still is <binary> started with <dir>/<ini>.
stop_pid() {
  local dir=$1 name=$2 binary=$3 ini=$4 pid
  [ -f "$dir/$name.pid" ] || return 0
  pid=$(cat "$dir/$name.pid")
  # Only a process that still is ours is stopped; the id may have been reused.
  if [[ $pid =~ ^[0-9]+$ ]] && [ -r "/proc/$pid/cmdline" ] &&
    tr '\0' ' ' <"/proc/$pid/cmdline" | grep -q -- "$binary.*$dir/$ini"; then
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null || true
  fi
  rm -f "$dir/$name.pid"
}

write_ai_ini() {
  cat <<INI
[ai]
listen_address = 127.0.0.1
port = $1
token = $AI_TOKEN
models = qwen2.5:1.5b
INI
}

write_convert_ini() {
  cat <<INI
[convert]
listen_address = 127.0.0.1
port = $1
token = $CONVERT_TOKEN
storage_url = http://127.0.0.1:$2
INI
}

# start_service <dir> <name> <binary> <path to probe> [ini argument]: starts a service beside the
# backend on a free port with <dir>/<name>.ini from write_<name>_ini; prints its URL, or nothing
# when it could not start.
start_service() {
  local dir=$1 name=$2 bin=$3 probe=$4 extra=${5:-} attempt
  for attempt in 1 2 3 4 5; do
    local service_port
    service_port=$(free_port)
    (
      umask 077
      "write_${name}_ini" "$service_port" "$extra" >"$dir/$name.ini"
    )
    nohup "$bin" --config "$dir/$name.ini" >"$dir/$name.log" 2>&1 &
    local pid=$!
    echo "$pid" >"$dir/$name.pid"
    for _ in $(seq 1 100); do
      kill -0 "$pid" 2>/dev/null || break
      # Any answer means it listens: without the credential it is 401.
      if curl -sS -o /dev/null -X POST "http://127.0.0.1:$service_port$probe" 2>/dev/null; then
        echo "http://127.0.0.1:$service_port"
        return 0
      fi
      sleep 0.1
    done
    stop_pid "$dir" "$name" "$(basename "$bin")" "$name.ini"
  done
  return 0
}

stop_server() {
  local dir=$1 pid
  [ -f "$dir/server.pid" ] || return 0
  pid=$(cat "$dir/server.pid")
  # Only a process that still is our server is stopped; the id may have been reused.
  if [[ $pid =~ ^[0-9]+$ ]] && [ -r "/proc/$pid/cmdline" ] &&
    tr '\0' ' ' <"/proc/$pid/cmdline" | grep -q -- "tavrin-server.*$dir/server.ini"; then
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null || true
  fi
  rm -f "$dir/server.pid"
}

# The update host of the local run: a public bucket "updates" whose "version.json" the application
# reads. A fresh one offers nothing (build 0); publish-update puts a package and its manifest there.
prepare_update_host() {
  local dir=$1 server_port=$2
  shift 2
  psql -X -q "$@" -d tavrin -c "insert into storage.buckets (id, name, public) values ('updates', 'updates', true)
    on conflict (id) do nothing" >/dev/null
  local base=http://127.0.0.1:$server_port/storage/v1/object
  if ! curl -fsS -o /dev/null "$base/public/updates/version.json" 2>/dev/null; then
    printf '{"build": 0}' | upload_object "$server_port" updates/version.json application/json - ||
      echo "local-backend: could not publish the update manifest" >&2
  fi
}

# Stores a file (or standard input for "-") in the local storage with the service key.
upload_object() {
  local server_port=$1 key=$2 type=$3 file=$4
  curl -fsS -o /dev/null -X POST -H "apikey: $SERVICE_KEY" -H "Authorization: Bearer $SERVICE_KEY" \
    -H "x-upsert: true" -H "Content-Type: $type" --data-binary "@$file" \
    "http://127.0.0.1:$server_port/storage/v1/object/$key"
}

# publish-update <dir> <package file> <version> <build> [notes]: offers the package as an update.
publish_update() {
  [ $# -ge 4 ] && [ $# -le 5 ] || usage
  local dir=$1 package=$2 version=$3 build=$4 notes=${5:-}
  [ -f "$dir/backend.env" ] || die "the local backend in $dir is not running"
  [ -f "$package" ] || die "no such file: $package"
  [[ "$build" =~ ^[0-9]+$ ]] || die "the build must be a whole number"
  # shellcheck disable=SC1091
  source "$dir/secrets.env"
  local server_port name sha
  server_port=$(sed -n 's|^TAVRIN_BACKEND_URL=http://127.0.0.1:||p' "$dir/backend.env")
  name=$(basename "$package")
  [[ "$name" =~ ^[A-Za-z0-9][A-Za-z0-9._+~-]*$ ]] || die "the package's file name must be a plain name"
  sha=$(sha256sum "$package" | cut -d' ' -f1)
  upload_object "$server_port" "updates/$name" application/vnd.debian.binary-package "$package" ||
    die "could not upload $package"
  local url=http://127.0.0.1:$server_port/storage/v1/object/public/updates/$name
  jq -n --arg v "$version" --argjson b "$build" --arg u "$url" --arg n "$notes" --arg s "$sha" \
    '{version: $v, build: $b, url: $u, notes: $n, sha256: $s}' |
    upload_object "$server_port" updates/version.json application/json - || die "could not publish the manifest"
  echo "update $version.$build published at $url"
}

start() {
  [ $# -ge 1 ] && [ $# -le 2 ] || usage
  local dir=$1 port=${2:-}
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  chmod 755 "$dir"
  local bin
  bin=$(server_binary)
  stop_server "$dir"

  if [ ! -f "$dir/secrets.env" ]; then
    local secret
    secret=$(openssl rand -hex 32)
    (
      umask 077
      {
        echo "JWT_SECRET=$secret"
        echo "ANON_KEY=$(make_key anon "$secret")"
        echo "SERVICE_KEY=$(make_key service_role "$secret")"
      } >"$dir/secrets.env"
    )
  fi
  local credential
  for credential in AI_TOKEN CONVERT_TOKEN; do
    if ! grep -q "^$credential=" "$dir/secrets.env"; then
      (
        umask 077
        echo "$credential=$(openssl rand -hex 24)" >>"$dir/secrets.env"
      )
    fi
  done
  # shellcheck disable=SC1091
  source "$dir/secrets.env"

  local pg_dir=$dir/pg pg_port
  if "$cluster" status "$pg_dir" 2>/dev/null && [ -f "$dir/pg.port" ]; then
    pg_port=$(cat "$dir/pg.port")
  else
    "$cluster" stop "$pg_dir" 2>/dev/null || true
    local started=0
    for _ in 1 2 3 4 5; do
      pg_port=$(free_port)
      if "$cluster" start "$pg_dir" "$pg_port" 2>"$dir/pg-start.err"; then
        started=1
        break
      fi
    done
    [ "$started" -eq 1 ] || {
      cat "$dir/pg-start.err" >&2
      die "could not start PostgreSQL"
    }
    echo "$pg_port" >"$dir/pg.port"
  fi
  local psql_args=(-h "$pg_dir" -p "$pg_port" -U postgres)
  if ! psql -X -q "${psql_args[@]}" -d postgres -tAc "select 1 from pg_database where datname = 'tavrin'" |
    grep -q 1; then
    psql -X -q "${psql_args[@]}" -d postgres -c "create database tavrin" >/dev/null
  fi
  "$here/apply-migrations.sh" "${psql_args[@]}" -d tavrin >"$dir/migrations.log" ||
    die "migrations failed; see $dir/migrations.log"

  mkdir -p "$dir/data" "$dir/outbox"
  local attempt
  for attempt in 1 2 3 4 5; do
    local server_port=${port:-$(free_port)}
    (
      umask 077
      cat >"$dir/server.ini" <<INI
[server]
listen_address = 127.0.0.1
port = $server_port
database = host=$pg_dir port=$pg_port user=postgres dbname=tavrin
data_dir = $dir/data
outbox_dir = $dir/outbox
jwt_secret = $JWT_SECRET
anon_key = $ANON_KEY
service_key = $SERVICE_KEY
max_rows = 1000
auto_confirm = 1
public_site_base = $public_site_base
redirect_allow_list = http://localhost:3000/**, $public_site_base/**
INI
    )
    nohup "$bin" --config "$dir/server.ini" >"$dir/server.log" 2>&1 &
    local pid=$!
    echo "$pid" >"$dir/server.pid"
    local ready=0
    for _ in $(seq 1 100); do
      if ! kill -0 "$pid" 2>/dev/null; then
        break
      fi
      if curl -fsS -o /dev/null -H "apikey: $ANON_KEY" "http://127.0.0.1:$server_port/auth/v1/health" 2>/dev/null; then
        ready=1
        break
      fi
      sleep 0.1
    done
    if [ "$ready" -eq 1 ]; then
      local ai_bin ai_url="" convert_bin convert_url=""
      ai_bin=$(service_binary TAVRIN_AI_BIN server/ai/tavrin-ai)
      stop_pid "$dir" ai tavrin-ai ai.ini
      if [ -n "$ai_bin" ]; then
        ai_url=$(start_service "$dir" ai "$ai_bin" /api/generate)
        [ -n "$ai_url" ] || echo "local-backend: tavrin-ai did not start; see $dir/ai.log" >&2
      else
        echo "local-backend: no tavrin-ai binary; the AI features have no service" >&2
      fi
      convert_bin=$(service_binary TAVRIN_CONVERT_BIN server/convert/tavrin-convert)
      stop_pid "$dir" convert tavrin-convert convert.ini
      if [ -n "$convert_bin" ]; then
        convert_url=$(start_service "$dir" convert "$convert_bin" /convert "$server_port")
        [ -n "$convert_url" ] || echo "local-backend: tavrin-convert did not start; see $dir/convert.log" >&2
      else
        echo "local-backend: no tavrin-convert binary; file conversion has no service" >&2
      fi
      prepare_update_host "$dir" "$server_port" "${psql_args[@]}"
      cat >"$dir/backend.env" <<ENV
TAVRIN_BACKEND_URL=http://127.0.0.1:$server_port
TAVRIN_UPDATE_URL=http://127.0.0.1:$server_port/storage/v1/object/public/updates
TAVRIN_ANON_KEY=$ANON_KEY
TAVRIN_SERVICE_KEY=$SERVICE_KEY
TAVRIN_JWT_SECRET=$JWT_SECRET
TAVRIN_OUTBOX=$dir/outbox
TAVRIN_PG_HOST=$pg_dir
TAVRIN_PG_PORT=$pg_port
TAVRIN_PUBLIC_SITE_BASE=$public_site_base
ENV
      if [ -n "$ai_url" ]; then
        {
          echo "TAVRIN_AI_URL=$ai_url"
          echo "TAVRIN_AI_TOKEN=$AI_TOKEN"
        } >>"$dir/backend.env"
      fi
      if [ -n "$convert_url" ]; then
        {
          echo "TAVRIN_CONVERTER_URL=$convert_url"
          echo "TAVRIN_CONVERTER_TOKEN=$CONVERT_TOKEN"
        } >>"$dir/backend.env"
      fi
      chmod 600 "$dir/backend.env"
      echo "local backend at http://127.0.0.1:$server_port"
      [ -z "$ai_url" ] || echo "local AI service at $ai_url"
      [ -z "$convert_url" ] || echo "local document converter at $convert_url"
      return 0
    fi
    stop_server "$dir"
    # A fixed port that is taken is not retried with another one.
    [ -z "$port" ] || break
  done
  tail -n 20 "$dir/server.log" >&2 || true
  die "tavrin-server did not start; see $dir/server.log"
}

stop() {
  [ $# -eq 1 ] || usage
  local dir=$1
  [ -d "$dir" ] || return 0
  dir=$(cd "$dir" && pwd)
  stop_pid "$dir" ai tavrin-ai ai.ini
  stop_pid "$dir" convert tavrin-convert convert.ini
  stop_server "$dir"
  "$cluster" stop "$dir/pg"
  rm -f "$dir/backend.env"
}

[ $# -ge 1 ] || usage
command=$1
shift
case $command in
  start) start "$@" ;;
  stop) stop "$@" ;;
  publish-update) publish_update "$@" ;;
  *) usage ;;
esac
