#!/usr/bin/env bash
# Builds the benchmark programs (Release, build-bench/) and runs the soak; options are passed on
# to qor-soak (--seconds, --concurrency, …; see bench/README.md). Exits as qor-soak does.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${QOR_BENCH_BUILD:-build-bench}"
bash third_party/cpp-httplib/fetch.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQOR_BUILD_UI=OFF -DQOR_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j "${QOR_JOBS:-2}" --target qor-soak qor-bench qor-core
exec "$build/bin/qor-soak" "$@"
