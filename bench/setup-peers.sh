#!/usr/bin/env bash
# Installs the peer proxies the benchmark matrix compares against, perf and heaptrack for
# profiling, and xvfb and xdotool for the desktop program's footprint.
# Benchmarks only: the product's own setup (scripts/setup.sh) does not need any of these.
set -euo pipefail
packages=(haproxy squid tinyproxy linux-perf valgrind heaptrack libbenchmark-dev python3 xvfb xdotool)
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
"${sudo_cmd[@]}" apt-get update
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${packages[@]}"
# The distribution starts the peers as services on their default ports; the matrix runs its own
# copies on loopback ports below 32768 instead.
for service in haproxy squid tinyproxy; do
  if command -v systemctl >/dev/null && systemctl is-active --quiet "$service" 2>/dev/null; then
    "${sudo_cmd[@]}" systemctl stop "$service" || true
  fi
done
