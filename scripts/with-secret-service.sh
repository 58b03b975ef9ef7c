#!/usr/bin/env bash
# Runs a command with an unlocked Secret Service (gnome-keyring) on the current session bus, so
# that code keeping secrets in the credential store can be tested. Meant to run inside
# dbus-run-session; the keyring lives in a throwaway folder and goes with it.
#
#   dbus-run-session -- scripts/with-secret-service.sh ctest ...
set -euo pipefail

[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || {
  echo "with-secret-service: no session bus; run inside dbus-run-session" >&2
  exit 2
}

keyring_home=$(mktemp -d)
cleanup() { rm -rf "$keyring_home"; }
trap cleanup EXIT

# --unlock reads the password of the login keyring from stdin and creates that keyring when
# there is none; the daemon stays for the lifetime of the session bus.
eval "$(printf '%s' tavrin-tests | XDG_DATA_HOME="$keyring_home" gnome-keyring-daemon --unlock --components=secrets)"
export GNOME_KEYRING_CONTROL

"$@"
