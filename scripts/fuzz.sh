#!/usr/bin/env bash
# Runs every fuzz target for SECONDS seconds (default 60) over a fresh copy of its seed corpus
# (fuzz/corpus/<target>/), after replaying its saved crash inputs (fuzz/regressions/<target>/).
# Fails on the first crash; the crashing input is kept under build-fuzz/fuzz-artifacts/<target>/.
# Build the targets first: cmake --preset fuzz && cmake --build --preset fuzz --target fuzz_targets
set -euo pipefail
shopt -s nullglob
cd "$(dirname "$0")/.."

seconds="${1:-60}"
bin="${QOR_FUZZ_BIN:-build-fuzz/bin}"
artifacts="${QOR_FUZZ_ARTIFACTS:-build-fuzz/fuzz-artifacts}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

for corpus in fuzz/corpus/*/; do
  target="$(basename "$corpus")"
  mkdir -p "$artifacts/$target" "$work/$target"
  log="$artifacts/$target/last-run.log"

  saved=(fuzz/regressions/"$target"/*)
  if [ ${#saved[@]} -gt 0 ]; then
    echo "== $target: replaying ${#saved[@]} saved crash input(s)"
    "$bin/$target" "${saved[@]}" >"$log" 2>&1 || { tail -40 "$log"; exit 1; }
  fi

  # Inputs up to 5000 octets, or 1 KiB longer than the largest seed (room past a size limit).
  largest="$(find "$corpus" -type f -printf '%s\n' | sort -n | tail -1)"
  max_len=$(( ${largest:-0} + 1024 > 5000 ? ${largest:-0} + 1024 : 5000 ))

  echo "== $target: ${seconds}s"
  cp "$corpus"* "$work/$target/"
  if ! "$bin/$target" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$artifacts/$target/" "$work/$target" >"$log" 2>&1; then
    tail -40 "$log"
    echo "== $target: crash; input saved under $artifacts/$target/"
    exit 1
  fi
  grep -E "^stat::number_of_executed_units|^stat::average_exec_per_sec|^stat::peak_rss_mb" "$log" || true
  grep -E "DONE|cov:" "$log" | tail -1
done
echo "== fuzz targets passed"
