#!/bin/sh
# Runs a test on a D-Bus session of its own, in a home of its own, so that nothing reaches the
# user's session or keyring. With --keyring an unlocked gnome-keyring serves the Secret Service
# on that session; without it no Secret Service answers.
#   private_session.sh [--keyring] program [arguments...]
set -eu
keyring=no
if [ "${1:-}" = --keyring ]; then
  keyring=yes
  shift
fi
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
  XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
status=0
dbus-run-session --config-file="$here/private_session.conf" -- sh -c '
  if [ "$1" = yes ]; then
    # A new login keyring made with this password and left unlocked; the daemon ends with the bus.
    printf %s qor-test-keyring | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  fi
  shift
  exec "$@"' sh "$keyring" "$@" || status=$?
exit $status
