#!/usr/bin/env bash
# Installs what is missing, configures, builds everything and runs every test.
# TESSARO_PRESET=asan runs them in the build with the sanitizers (CI does).
set -euo pipefail
cd "$(dirname "$0")"
preset="${TESSARO_PRESET:-default}"
./scripts/setup.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset" "$@"
