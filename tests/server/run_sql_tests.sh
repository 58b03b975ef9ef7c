#!/usr/bin/env bash
# Runs the backend's SQL tests against a throwaway cluster: starts one in a temporary
# folder on a free port, applies the migrations twice (the second run must change
# nothing), loads the test helpers and runs every tests/server/sql/*.sql file. Exits
# non-zero when anything fails. Each test file raises an exception on its first failed
# expectation, which stops that file.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
cluster=$root/scripts/pg-cluster.sh

work=$(mktemp -d /tmp/tavrin-sql-tests.XXXXXX)
chmod 755 "$work"
pg_dir=$work/pg

cleanup() {
  "$cluster" stop "$pg_dir" || true
  rm -rf "$work"
}
trap cleanup EXIT

port_in_use() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

# A free port: tried until the server starts, since another process may take it meanwhile.
started=0
for _ in 1 2 3 4 5; do
  port=$((20000 + RANDOM % 40000))
  port_in_use "$port" && continue
  if "$cluster" start "$pg_dir" "$port" 2>"$work/start.err"; then
    started=1
    break
  fi
done
if [ "$started" -ne 1 ]; then
  echo "could not start a PostgreSQL cluster:" >&2
  cat "$work/start.err" >&2
  exit 1
fi

export PGHOST=$pg_dir PGPORT=$port PGUSER=postgres
export PGOPTIONS="-c client_min_messages=warning"
psql -X -q -v ON_ERROR_STOP=1 -d postgres -c "create database tavrin" || exit 1
export PGDATABASE=tavrin

if ! "$root/scripts/apply-migrations.sh" -d tavrin >/dev/null; then
  echo "FAIL: migrations did not apply to an empty database" >&2
  exit 1
fi
second=$("$root/scripts/apply-migrations.sh" -d tavrin) || {
  echo "FAIL: applying the migrations again failed" >&2
  exit 1
}
if [ "$second" != "nothing to apply" ]; then
  echo "FAIL: applying the migrations again was not a no-op: $second" >&2
  exit 1
fi

psql -X -q -v ON_ERROR_STOP=1 -f "$here/helpers.sql" || exit 1

failed=()
passed=0
for test in "$here"/sql/*.sql; do
  name=$(basename "$test" .sql)
  # Each file gets its own salt, so the users it creates are its own.
  if output=$(psql -X -q -v ON_ERROR_STOP=1 -v connstr="host=$pg_dir port=$port user=postgres dbname=tavrin" \
    -c "select set_config('test.salt', gen_random_uuid()::text, false)" -o /dev/null \
    -f "$test" 2>&1); then
    passed=$((passed + 1))
    echo "ok   $name"
  else
    failed+=("$name")
    echo "FAIL $name"
    printf '%s\n' "$output" | sed 's/^/     /'
  fi
done

echo "$passed passed, ${#failed[@]} failed"
[ ${#failed[@]} -eq 0 ]
