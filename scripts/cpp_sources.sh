# Sourced by format.sh and check-format.sh: the tracked C++ files that clang-format keeps, one per
# line, relative to the repository's root (third-party code keeps its own layout).
cpp_sources() {
  git ls-files -- '*.cpp' '*.cc' '*.h' '*.hpp' ':!:third_party/**'
}

# Debian 12's clang-format (14): another version lays some constructs out differently.
clang_format() {
  if command -v clang-format-14 >/dev/null 2>&1; then
    echo clang-format-14
  else
    echo clang-format
  fi
}
