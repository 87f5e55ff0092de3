#!/usr/bin/env bash
# The house rules a compiler does not check: every C++ file as clang-format
# lays it out, and clang-tidy's enabled checks (.clang-tidy) clean over the
# code of src/ and tools/. Exits non-zero on the first rule broken.
#   scripts/lint.sh [--format-only] [BUILD_DIR]   (BUILD_DIR: a configured build, default build/)
set -euo pipefail
cd "$(dirname "$0")/.."
format_only=0
if [ "${1:-}" = "--format-only" ]; then
  format_only=1
  shift
fi
build="${1:-build}"

mapfile -t files < <(git ls-files '*.cpp' '*.hpp' '*.h')
if ! clang-format --dry-run --Werror "${files[@]}"; then
  echo "lint: the files above are not formatted; run: clang-format -i <file>" >&2
  exit 1
fi
echo "lint: ${#files[@]} files formatted"
[ "$format_only" = 1 ] && exit 0

if [ ! -f "$build/compile_commands.json" ]; then
  echo "lint: $build/compile_commands.json is missing; configure the build first" >&2
  exit 1
fi
# Tidy's warnings are errors (.clang-tidy); GCC's own warning options it
# does not know are not.
if ! run-clang-tidy -p "$build" -j "$(nproc)" -quiet -extra-arg=-Wno-unknown-warning-option \
     "$(pwd)/(src|tools)/.*\.cpp$" > "$build/clang-tidy.log" 2>&1; then
  grep -E "error:|warning:" "$build/clang-tidy.log" | sort -u >&2 || cat "$build/clang-tidy.log" >&2
  echo "lint: clang-tidy found the faults above (full log: $build/clang-tidy.log)" >&2
  exit 1
fi
echo "lint: clang-tidy clean"
