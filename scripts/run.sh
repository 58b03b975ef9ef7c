#!/usr/bin/env bash
# Installs what is missing, builds the application and the local backend, starts the backend
# (PostgreSQL + tavrin-server, the local AI service tavrin-ai and the document converter
# tavrin-convert, kept in run/local-backend
# between runs), runs the application against it and stops the backend when the application
# exits.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset release
cmake --build --preset release -j "$jobs" --target tavrin tavrin-server tavrin-ai tavrin-convert

backend_dir=$PWD/run/local-backend
TAVRIN_SERVER_BIN=$PWD/build/release/server/tavrin-server TAVRIN_AI_BIN=$PWD/build/release/server/ai/tavrin-ai \
  TAVRIN_CONVERT_BIN=$PWD/build/release/server/convert/tavrin-convert bash scripts/local-backend.sh start "$backend_dir"
trap 'bash scripts/local-backend.sh stop "$backend_dir"' EXIT
# The application reads the backend's address and key, and its AI service's and converter's, from this file.
export TAVRIN_BACKEND_ENV=$backend_dir/backend.env

status=0
build/release/src/app/tavrin "$@" || status=$?
exit "$status"
