#!/usr/bin/env bash
# Fails, naming the places, when a tracked C++ file is not laid out as .clang-format says;
# scripts/format.sh fixes them.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/cpp_sources.sh

if ! cpp_sources | xargs -r -d '\n' -P "$(nproc)" -n 50 "$(clang_format)" --dry-run -Werror; then
  echo "C++ files are not formatted: run scripts/format.sh" >&2
  exit 1
fi
