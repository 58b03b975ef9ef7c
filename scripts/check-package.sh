#!/usr/bin/env bash
# Checks a Debian package of the application as a fresh machine would take it: its dependencies
# resolve from the distribution (apt-get's simulation, nothing is installed), and unpacked into a
# throwaway root it holds the executable, the desktop entry and the icon, and the executable runs.
#   bash scripts/check-package.sh <tavrin_*.deb>
#   bash scripts/check-package.sh --from-build <build folder>   # packages that build first
set -euo pipefail

if [ "${1:-}" = --from-build ] && [ $# -eq 2 ]; then
  out=$2/package-check
  rm -rf "$out"
  mkdir -p "$out"
  cpack --config "$2/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log" >&2; exit 1; }
  set -- "$(ls -t "$out"/tavrin_*.deb | head -n 1)"
fi
[ $# -eq 1 ] || { echo "usage: $0 <package> | --from-build <build folder>" >&2; exit 2; }
deb=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
[ -f "$deb" ] || { echo "no such package: $1" >&2; exit 1; }
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

[ "$(dpkg-deb -f "$deb" Package)" = tavrin ] || { echo "not the tavrin package" >&2; exit 1; }
dpkg-deb -x "$deb" "$root"
for f in usr/bin/tavrin usr/share/applications/tavrin.desktop usr/share/icons/hicolor/512x512/apps/tavrin.png; do
  [ -e "$root/$f" ] || { echo "the package lacks $f" >&2; exit 1; }
done
grep -q '^Exec=tavrin' "$root/usr/share/applications/tavrin.desktop"
version=$("$root/usr/bin/tavrin" --version)
echo "$version"
[[ "$version" == "Tavrin $(dpkg-deb -f "$deb" Version | cut -d- -f1) (build "* ]] ||
  { echo "the packaged executable names another version" >&2; exit 1; }

# Whether every dependency can be had on this distribution (as root apt-get can simulate).
if [ "$(id -u)" -eq 0 ]; then
  apt-get install -s -q "$deb" >"$root/apt.log" 2>&1 || { cat "$root/apt.log" >&2; exit 1; }
fi
echo "package ok: $(basename "$deb")"
