#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan) and runs each for a bounded time:
# the page path seeded with the real pages of the shared data set and the small pages in
# fuzz/seeds/, the import readers with fuzz/seeds-bookmarks/ and fuzz/seeds-chat/.
#
#   fuzz/run.sh [seconds per target, default 60]
#
# Environment: FUZZ_BUILD_DIR (default build/fuzz), FUZZ_PAGES (folder of *.html.gz seed pages),
# FUZZ_MAX_LEN (longest input tried, default 128 KiB: longer seeds are used by their first part).
# A crash leaves its input in $FUZZ_BUILD_DIR/artifacts/ and makes the script fail.
set -euo pipefail

seconds="${1:-60}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${FUZZ_BUILD_DIR:-$here/../build/fuzz}"
pages="${FUZZ_PAGES:-$here/../../shared/data/article-pages}"

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ > "$build.configure.log" 2>&1 \
  || { cat "$build.configure.log"; exit 1; }
cmake --build "$build"

corpus="$(mktemp -d)"
trap 'rm -rf "$corpus"' EXIT
cp "$here"/seeds/* "$corpus"/
if compgen -G "$pages/*.html.gz" > /dev/null; then
  for page in "$pages"/*.html.gz; do
    gunzip -c "$page" > "$corpus/$(basename "$page" .gz)"
  done
else
  echo "no seed pages in $pages; using fuzz/seeds only" >&2
fi

mkdir -p "$build/artifacts"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
run_fuzzer() { # target, corpus folder
  "$build/$1" "$2" \
    -max_total_time="$seconds" -max_len="${FUZZ_MAX_LEN:-131072}" -timeout=30 -rss_limit_mb=4096 \
    -artifact_prefix="$build/artifacts/" -print_final_stats=1
}
run_fuzzer page_extraction_fuzzer "$corpus"

for target in bookmark_file:bookmarks chat_export:chat; do
  seeds="$(mktemp -d)"
  cp "$here/seeds-${target#*:}"/* "$seeds"/
  run_fuzzer "${target%%:*}_fuzzer" "$seeds"
  rm -rf "$seeds"
done
