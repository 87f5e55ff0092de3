#!/usr/bin/env bash
# The house rules a compiler does not check: every C++ file as clang-format
# lays it out, and clang-tidy's enabled checks (.clang-tidy) clean over the
# code of src/ and tools/. Exits non-zero on the first rule broken.
#   scripts/lint.sh [--format-only | --record] [BUILD_DIR]   (BUILD_DIR: a configured build, default build/)
# --record writes the files found clean to scripts/tidy-clean.txt; commit it
# with the change, so CI checks only what the change touched.
set -euo pipefail
cd "$(dirname "$0")/.."
format_only=0
record=""
case "${1:-}" in
  --format-only) format_only=1; shift ;;
  --record) record=1; shift ;;
esac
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
# Tidy's warnings are errors (.clang-tidy); a file whose input is exactly one
# recorded clean (scripts/tidy-clean.txt) is not checked again.
exec python3 scripts/tidy.py "$build" ${record:+--record}
