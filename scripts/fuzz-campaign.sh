#!/usr/bin/env bash
# Runs the libFuzzer targets one after the other (ASan and UBSan, the "fuzz"
# preset) and prints, per target, the runs, exec/s, coverage and findings.
#
#   scripts/fuzz-campaign.sh [--long] [--runs N] [--time S] [--max-len B] [target ...]
#
# Short by default: 30 s per target. --long runs every target to 100 000
# runs (capped at 1500 s each). --runs/--time/--max-len override. Inputs are
# kept small so that the run count is reached: a little above the largest
# project seed (6 KiB), 4 KiB where the seeds are smaller, and 512 bytes for
# the updater, whose every byte is a transfer to simulate. Targets are
# named without "fuzz_" (images, tables, ...); all of them by default.
# Each target starts from its committed seeds (fuzz/corpus/<target>) and
# keeps what it finds in build-fuzz/campaign/: new inputs in corpus/<target>,
# crashes in artifacts/<target>/, the whole log in <target>.log. The committed
# corpus is never changed; copy a reproducer into it by hand with its fix.
# Runs under nice, one target at a time, to share the machine.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=0
time_s=30
max_len=""
targets=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --long) runs=100000; time_s=1500; shift ;;
    --runs) runs="$2"; shift 2 ;;
    --time) time_s="$2"; shift 2 ;;
    --max-len) max_len="$2"; shift 2 ;;
    -h|--help) sed -n '2,19p' "$0"; exit 0 ;;
    -*) echo "unknown option $1" >&2; exit 1 ;;
    *) targets+=("$1"); shift ;;
  esac
done
if [[ ${#targets[@]} -eq 0 ]]; then
  for f in fuzz/*.cmake; do
    name=$(basename "$f" .cmake)
    [[ "$name" == add_fuzzer ]] || targets+=("$name")
  done
fi

if [[ ! -f build-fuzz/CMakeCache.txt ]]; then
  cmake --preset fuzz -DTESSARO_BUILD_UI=OFF -DTESSARO_BUILD_TESTS=OFF -DTESSARO_BUILD_BENCH=OFF >/dev/null
fi
nice cmake --build build-fuzz --target "${targets[@]/#/fuzz_}"

out=build-fuzz/campaign
mkdir -p "$out"
summary=$out/summary.txt
printf '%-14s %10s %8s %8s %8s %6s  %s\n' target runs seconds exec/s cov ft findings | tee "$summary"
status=0
max_len_of() {
  if [[ -n "$max_len" ]]; then echo "$max_len"; return; fi
  case "$1" in
    updater) echo 512 ;;
    modbus_slave|eds_check|language|pargen|canupdate) echo 4096 ;;
    *) echo 6144 ;;
  esac
}
for t in "${targets[@]}"; do
  mkdir -p "$out/corpus/$t" "$out/artifacts/$t"
  limits=(-max_total_time="$time_s")
  [[ "$runs" -gt 0 ]] && limits+=(-runs="$runs")
  started=$SECONDS
  set +e
  nice build-fuzz/bin/fuzz_"$t" "${limits[@]}" -max_len="$(max_len_of "$t")" -timeout=60 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$out/artifacts/$t/" "$out/corpus/$t" "fuzz/corpus/$t" \
    >"$out/$t.log" 2>&1
  rc=$?
  set -e
  # The last status line ("#N ... cov: C ft: F ... exec/s: E") and the final stats.
  line=$(grep -E '^#[0-9]+' "$out/$t.log" | tail -1 || true)
  n=$(grep -E '^stat::number_of_executed_units' "$out/$t.log" | awk '{print $2}' || true)
  secs=$(grep -E '^stat::average_exec_per_sec' "$out/$t.log" | awk '{print $2}' || true)
  cov=$(sed -nE 's/.* cov: ([0-9]+).*/\1/p' <<<"$line")
  ft=$(sed -nE 's/.* ft: ([0-9]+).*/\1/p' <<<"$line")
  found=$(find "$out/artifacts/$t" -type f | wc -l)
  elapsed=$((SECONDS - started))
  [[ $rc -ne 0 || $found -ne 0 ]] && status=1
  printf '%-14s %10s %8s %8s %8s %6s  %s\n' "$t" "${n:-?}" "$elapsed" "${secs:-?}" "${cov:-?}" "${ft:-?}" \
    "$found (exit $rc)" | tee -a "$summary"
done
exit $status
