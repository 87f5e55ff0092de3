#!/usr/bin/env bash
# Renders every window of both programs to PNG, at 100 % and at 150 % display
# scaling, on a 1280 x 1024 screen (the offscreen platform), by running the
# widget tests that take snapshots. The pictures go to build/snapshots/100 and
# build/snapshots/150 (the updater's windows under updater/). Build first.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
bin="$build/bin"
config="$(mktemp)"
trap 'rm -f "$config"' EXIT
cat > "$config" <<'JSON'
{"synchronousWindowSystemEvents": false, "windowFrameMargins": true,
 "screens": [{"name": "Screen1280", "x": 0, "y": 0, "width": 1280, "height": 1024,
              "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]}
JSON
tests="tables_ui_tests shell_ui_tests
       update_ui_tests e2e_ui_tests canupdate_window_tests"
status=0
for scale in 1 1.5; do
  name=$([ "$scale" = 1 ] && echo 100 || echo 150)
  out="$build/snapshots/$name"
  rm -rf "$out" "$build/screenshots"
  mkdir -p "$out/updater"
  for t in $tests; do
    [ -x "$bin/$t" ] || { echo "render-snapshots: $t is not built" >&2; status=1; continue; }
    if ! QT_QPA_PLATFORM="offscreen:configfile=$config" QT_SCALE_FACTOR=$scale TESSARO_SNAPSHOT_DIR="$out" \
         "$bin/$t" > "$out/$t.log" 2>&1; then
      echo "render-snapshots: $t failed at $name % (see $out/$t.log)" >&2
      status=1
    fi
  done
  cp "$build"/screenshots/*.png "$out/updater/" 2>/dev/null || true
  echo "$name %: $(find "$out" -name '*.png' | wc -l) pictures in $out"
done
exit $status
