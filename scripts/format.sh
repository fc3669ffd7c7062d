#!/usr/bin/env bash
# Lays out every tracked C++ file as .clang-format says (the root's, or app/'s and host/'s for
# theirs). Only white space changes; check with `git diff -w`.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/cpp_sources.sh

cpp_sources | xargs -r -d '\n' -P "$(nproc)" -n 50 "$(clang_format)" -i
