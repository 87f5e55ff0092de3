#!/usr/bin/env bash
# The updater's fault campaign: console updates against gateway-sim, each run
# with its own mix of lost, damaged, refused, cut, split and late replies and
# now and then a device that falls silent. It fails when any run exits 0
# while the simulated device does not hold what was sent (a false OK).
#
#   scripts/fault-campaign.sh                  short form (4 runs, under a minute; CI runs it)
#   scripts/fault-campaign.sh --long           200 runs (about 15 minutes)
#   scripts/fault-campaign.sh --runs N --seed S [--scale X] [--verbose]
#   --build-dir DIR                            the build tree (default: build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
args=()
runs=4
seed=1
while [[ $# -gt 0 ]]; do
  case "$1" in
    --long) runs=200; seed=22 ;;
    --runs) runs="$2"; shift ;;
    --seed) seed="$2"; shift ;;
    --build-dir) build="$2"; shift ;;
    --scale) args+=(--scale "$2"); shift ;;
    --verbose) args+=(--verbose) ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done
program="$build/bin/update-fault-campaign"
if [[ ! -x "$program" ]]; then
  echo "$program is missing: build the target update-fault-campaign first" >&2
  exit 2
fi
exec "$program" --runs "$runs" --seed "$seed" "${args[@]}"
