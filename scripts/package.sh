#!/usr/bin/env bash
# Builds the application's Debian package from the release build and prints its path:
#   bash scripts/package.sh [build number]
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
build_number=${1:-}
if [ -n "$build_number" ]; then
  cmake --preset release -DTAVRIN_BUILD_NUMBER="$build_number"
else
  cmake --preset release
fi
cmake --build --preset release -j "$jobs" --target tavrin
out=$PWD/build/release/package
mkdir -p "$out"
cpack --config build/release/CPackConfig.cmake -B "$out" >/dev/null
ls -t "$out"/tavrin_*.deb | head -n 1
