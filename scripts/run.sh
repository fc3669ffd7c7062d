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
sim_errors="$(mktemp)"
sim_pid=""
stop_simulator() {
  if [ -n "$sim_pid" ]; then
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
  rm -f "$sim_output" "$sim_errors"
}
trap stop_simulator EXIT

# Starts the simulator with the given options and waits for the JSON line naming its endpoints,
# which it prints once it listens. Returns the simulator's exit status when it ends before that.
start_simulator() {
  build/bin/provider-sim "$@" >"$sim_output" 2>"$sim_errors" &
  sim_pid=$!
  for _ in $(seq 1 100); do
    [ -s "$sim_output" ] && return 0
    if ! kill -0 "$sim_pid" 2>/dev/null; then
      local status=0
      wait "$sim_pid" || status=$?
      sim_pid=""
      return "$status"
    fi
    sleep 0.1
  done
  echo "provider-sim did not report its endpoints" >&2
  exit 1
}

# The default ports stay the same from run to run, and so does the upstream that the proxies of
# an earlier run were saved with. Only when one of them is taken does the simulator move.
sim_status=0
start_simulator || sim_status=$?
if [ "$sim_status" -ne 0 ] && grep -q "cannot listen on" "$sim_errors"; then
  echo "The simulator's usual ports are in use, so it takes free ones this time: proxies saved in an earlier run will not reach their upstream (they answer 502)."
  sim_status=0
  start_simulator --account-port 0 --web-port 0 --upstream-port 0 || sim_status=$?
fi
if [ "$sim_status" -ne 0 ]; then
  cat "$sim_errors" >&2
  echo "provider-sim did not start" >&2
  exit 1
fi
# What the simulator reports later (failed upstream connections) still reaches the terminal.
tail -n +1 -f --pid="$sim_pid" "$sim_errors" >&2 &

json_field() {
  python3 -c 'import json, sys; print(json.loads(sys.argv[1])[sys.argv[2]])' "$(head -n 1 "$sim_output")" "$1"
}
QOR_ACCOUNT_API_URL="$(json_field account_service)"
QOR_WEB_API_URL="$(json_field web_api)"
# The proxy check asks the simulator's IP-echo host, which only the simulator's upstream knows.
QOR_CHECK_URL="http://ip.sim/"
export QOR_ACCOUNT_API_URL QOR_WEB_API_URL QOR_CHECK_URL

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
