#!/usr/bin/env bash
# Installs what is missing, builds every target with warnings as errors and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset ci
cmake --build --preset ci -j "$jobs"

# Tests run offscreen; a private session bus keeps them away from the desktop's services, and
# a throwaway Secret Service on it stands for the operating system's credential store.
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
dbus-run-session -- bash scripts/with-secret-service.sh ctest --preset ci -j "$jobs"

# Fuzz stage: the HTML parse and extraction path under libFuzzer for a bounded time.
bash fuzz/run.sh "${FUZZ_SECONDS:-30}"
