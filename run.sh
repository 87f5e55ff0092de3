#!/usr/bin/env bash
# Installs what is missing, builds, then starts the configurator.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default
exec ./scripts/start-configurator.sh "$@"
