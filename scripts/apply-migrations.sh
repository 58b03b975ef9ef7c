#!/usr/bin/env bash
# Applies server/migrations/*.sql in file-name order to the database the given psql
# arguments reach, e.g.
#
#   scripts/apply-migrations.sh -h /tmp/pg -p 54329 -U postgres -d tavrin
#
# Each file runs in one transaction together with the row that records it in
# migrations.applied, so a failed file leaves nothing behind and an applied file is never
# run again. A recorded file whose contents changed since is an error: migrations are
# append-only once applied anywhere.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
migrations_dir=${MIGRATIONS_DIR:-$here/../server/migrations}

[ $# -ge 1 ] || {
  echo "usage: $0 <psql connection arguments...>" >&2
  exit 2
}

export PGOPTIONS="${PGOPTIONS:-} -c client_min_messages=warning"
psql_cmd=(psql -X -q -v ON_ERROR_STOP=1 "$@")

"${psql_cmd[@]}" <<'SQL'
create schema if not exists migrations;
create table if not exists migrations.applied (
  filename   text primary key,
  checksum   text not null,
  applied_at timestamptz not null default now()
);
revoke all on schema migrations from public;
SQL

shopt -s nullglob
files=("$migrations_dir"/*.sql)
[ ${#files[@]} -gt 0 ] || {
  echo "apply-migrations: no migrations in $migrations_dir" >&2
  exit 1
}

applied=0
for file in "${files[@]}"; do
  name=$(basename "$file")
  # The name goes into SQL text below, so only the agreed shape is accepted.
  if ! [[ $name =~ ^[0-9]{4}_[a-z0-9_]+\.sql$ ]]; then
    echo "apply-migrations: unexpected file name $name (want NNNN_words.sql)" >&2
    exit 1
  fi
  checksum=$(sha256sum "$file" | cut -d' ' -f1)
  recorded=$("${psql_cmd[@]}" -At -c "select checksum from migrations.applied where filename = '$name'")
  if [ -n "$recorded" ]; then
    if [ "$recorded" != "$checksum" ]; then
      echo "apply-migrations: $name changed after it was applied; add a new migration instead" >&2
      exit 1
    fi
    continue
  fi
  if ! "${psql_cmd[@]}" --single-transaction -f "$file" \
    -c "insert into migrations.applied (filename, checksum) values ('$name', '$checksum')"; then
    echo "apply-migrations: $name failed; nothing of it was applied" >&2
    exit 1
  fi
  applied=$((applied + 1))
  echo "applied $name"
done

[ "$applied" -gt 0 ] || echo "nothing to apply"
