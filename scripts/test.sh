#!/usr/bin/env bash
# Sets up the machine, checks the C++ layout (scripts/check-format.sh), builds everything and
# runs every test (QML files are linted by the app tests' qmllint test):
#   1. the normal build (core, simulator, host, App) and all its tests, among them a one-minute
#      soak of the core (label soak);
#   2. the core's tests, the fuzz targets' saved inputs and the soak once more under
#      AddressSanitizer + UndefinedBehaviorSanitizer (the soak's own programs are the normal
#      build's, driving the sanitized core);
#   3. the fuzz targets (clang + libFuzzer), each for a bounded time.
# Both of the first two replay every fuzz target's seeds and saved crash inputs (label fuzz_replay).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
bash scripts/check-format.sh

jobs="${QOR_JOBS:-$(nproc)}"
fuzz_seconds="${QOR_FUZZ_SECONDS:-30}"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

echo "== normal build"
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"

echo "== the core's tests, the fuzz inputs and the soak again under ASan + UBSan"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs" --target core_tests fuzz_replays qor-core
ctest --preset asan -j "$jobs" -L '^(core_|fuzz_replay|soak$)'

if [ -f fuzz/CMakeLists.txt ]; then
  echo "== fuzz targets (${fuzz_seconds}s each)"
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$jobs" --target fuzz_targets
  bash scripts/fuzz.sh "$fuzz_seconds"
fi
echo "== all tests passed"
