#!/usr/bin/env bash
# Runs fuzz targets over a fresh copy of their seed corpus (fuzz/corpus/<target>/), after replaying
# their saved crash inputs (fuzz/regressions/<target>/):
#   scripts/fuzz.sh [SECONDS] [TARGET...]     each for SECONDS seconds (default 60)
#   scripts/fuzz.sh --runs N [TARGET...]      each until it has run N inputs (a campaign)
# With no TARGET, every target. Fails on the first crash; the crashing input is kept under
# build-fuzz/fuzz-artifacts/<target>/, and each target's log is last-run.log there. An input that
# runs longer than QOR_FUZZ_TIMEOUT seconds (default 10) counts as a hang: raise it on a busy machine.
# Build the targets first: cmake --preset fuzz && cmake --build --preset fuzz --target fuzz_targets
set -euo pipefail
shopt -s nullglob
cd "$(dirname "$0")/.."

limit=(-max_total_time=60)
what="60s"
if [ "${1:-}" = "--runs" ]; then
  limit=(-runs="$2")
  what="$2 runs"
  shift 2
elif [[ "${1:-}" =~ ^[0-9]+$ ]]; then
  limit=(-max_total_time="$1")
  what="$1s"
  shift
fi
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for corpus in fuzz/corpus/*/; do targets+=("$(basename "$corpus")"); done
fi
bin="${QOR_FUZZ_BIN:-build-fuzz/bin}"
artifacts="${QOR_FUZZ_ARTIFACTS:-build-fuzz/fuzz-artifacts}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

for target in "${targets[@]}"; do
  corpus="fuzz/corpus/$target/"
  [ -d "$corpus" ] || { echo "no seed corpus $corpus" >&2; exit 2; }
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

  echo "== $target: $what"
  cp "$corpus"* "$work/$target/"
  if ! "$bin/$target" "${limit[@]}" -max_len="$max_len" -timeout="${QOR_FUZZ_TIMEOUT:-10}" -print_final_stats=1 \
      -artifact_prefix="$artifacts/$target/" "$work/$target" >"$log" 2>&1; then
    tail -40 "$log"
    echo "== $target: crash; input saved under $artifacts/$target/"
    exit 1
  fi
  grep -E "^stat::number_of_executed_units|^stat::average_exec_per_sec|^stat::peak_rss_mb" "$log" || true
  grep -E "DONE|cov:" "$log" | tail -1
done
echo "== fuzz targets passed"
