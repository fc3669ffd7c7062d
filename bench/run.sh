#!/usr/bin/env bash
# Builds the benchmark programs (Release) and runs the whole matrix; the table goes to
# bench/RESULTS.md. Options are passed on: --reps N --seconds S --only ROWS --out FILE --no-api.
# Peers come from bench/setup-peers.sh. Takes about 20–25 minutes with the defaults.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${QOR_BENCH_BUILD:-build-bench}"
bash third_party/cpp-httplib/fetch.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQOR_BUILD_UI=OFF -DQOR_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j "${QOR_JOBS:-2}" --target bench
exec python3 bench/run_matrix.py --build "$build" "$@"
