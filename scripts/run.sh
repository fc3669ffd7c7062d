#!/usr/bin/env bash
# Builds everything, starts the provider simulator on loopback and QorManager pointed at it, and
# stops the simulator when QorManager exits. Without a display, QorManager runs under Xvfb.
#   QOR_JOBS  parallel build jobs (default: all cores)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "${QOR_JOBS:-$(nproc)}"

sim_output="$(mktemp)"
build/bin/provider-sim --account-port 0 --web-port 0 --upstream-port 0 >"$sim_output" &
sim_pid=$!
stop_simulator() {
  kill "$sim_pid" 2>/dev/null || true
  wait "$sim_pid" 2>/dev/null || true
  rm -f "$sim_output"
}
trap stop_simulator EXIT

# The simulator prints one JSON line naming its endpoints once it listens.
for _ in $(seq 1 100); do
  [ -s "$sim_output" ] && break
  kill -0 "$sim_pid" 2>/dev/null || { echo "provider-sim did not start" >&2; exit 1; }
  sleep 0.1
done
[ -s "$sim_output" ] || { echo "provider-sim did not report its endpoints" >&2; exit 1; }

json_field() {
  python3 -c 'import json, sys; print(json.loads(sys.argv[1])[sys.argv[2]])' "$(head -n 1 "$sim_output")" "$1"
}
QOR_ACCOUNT_API_URL="$(json_field account_service)"
QOR_WEB_API_URL="$(json_field web_api)"
export QOR_ACCOUNT_API_URL QOR_WEB_API_URL

demo="$(python3 -c 'import json, sys; a = json.load(open(sys.argv[1]))
a = a["accounts"] if isinstance(a, dict) else a
print(a[0]["username"], a[0]["password"])' build/bin/provider-sim-data/accounts.json)"
echo "Provider simulator: account service $QOR_ACCOUNT_API_URL, web API $QOR_WEB_API_URL"
echo "Demo account: user name ${demo% *}, password ${demo#* }"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running QorManager under Xvfb (a virtual screen; nothing shows here)."
  xvfb-run -a build/bin/QorManager
else
  build/bin/QorManager
fi
