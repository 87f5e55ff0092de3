#!/usr/bin/env bash
# Makes the Debian package and the portable archive from the built tree
# (build/, as ./test.sh leaves it), checks the package with lintian, installs
# it and runs the installed programs the way a user of a workshop laptop does:
#
#   - system-wide with apt when run as root and the package is not installed
#     yet (removed again at the end), else unpacked with dpkg-deb -x into a
#     read-only tree;
#   - as an unprivileged user (nobody, when run as root), so the installed
#     program folder cannot be written and the data lives in the user's folder;
#   - tessaro-cli builds a copy of an installed example project, and
#     update-command names the updater in the program folder although
#     tessaro-cli was started through its link in bin/;
#   - the menu entries' commands lead to the programs in the program folder;
#     the configurator starts from its entry without a display and makes its
#     folders in the user's data folder, leaving the program folder as
#     installed.
#
# The portable archive gets the same build; unpacked into a folder the user
# can write, it keeps its data beside the programs.
set -euo pipefail
cd "$(dirname "$0")/.."
build="$PWD/build"

say() { echo "== package: $*"; }
fail() {
  echo "== package: FAILED: $*" >&2
  exit 1
}

say "cpack"
rm -f "$build"/tessaro_*.deb "$build"/tessaro-*.tar.gz
(cd "$build" && cpack -G "DEB;TGZ") | grep -E "package: .* generated" || fail "cpack"
deb=$(ls "$build"/tessaro_*.deb)
tgz=$(ls "$build"/tessaro-*.tar.gz)
dpkg-deb --field "$deb" Package Version Depends

say "lintian $(basename "$deb")"
lintian --fail-on error "$deb" || fail "lintian reports errors"

work=$(mktemp -d /tmp/tessaro-package.XXXXXX)
chmod 755 "$work"
installed_here=0
cleanup() {
  if [ "$installed_here" = 1 ]; then
    say "apt-get remove tessaro"
    apt-get remove -y -qq tessaro >/dev/null || echo "== package: could not remove tessaro" >&2
  fi
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

home="$work/home"
mkdir -p "$home"
if [ "$(id -u)" -eq 0 ]; then
  chown nobody "$home"
  as_user() { runuser -u nobody -- env -i PATH=/usr/bin:/bin HOME="$home" "$@"; }
else
  as_user() { env -i PATH=/usr/bin:/bin HOME="$home" "$@"; }
fi
user_data="$home/.local/share/Tarvex/Tessaro"

if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null &&
  ! dpkg-query -W -f='${Status}' tessaro 2>/dev/null | grep -q "install ok installed"; then
  say "apt-get install $(basename "$deb")"
  installed_here=1
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" >/dev/null
  prefix=/usr
else
  say "dpkg-deb -x $(basename "$deb")"
  dpkg-deb -x "$deb" "$work/root"
  chmod -R a-w "$work/root"
  prefix="$work/root/usr"
fi
programs="$prefix/libexec/tessaro"

# Builds a copy of the installed example Pump with the tessaro-cli link under
# <prefix>/bin, and checks where update-command finds the updater and MASTER.
build_example() {
  local prefix=$1 project=$2 data=$3
  as_user cp -R "$prefix/share/tessaro/examples/Pump" "$project"
  as_user chmod -R u+w "$project"   # a copy out of a read-only tree is read-only too
  as_user "$prefix/bin/tessaro-cli" build "$project"
  [ "$(stat -c %s "$project/bin/bank1.bin")" = 4096 ] || fail "bank1.bin is not 4096 bytes"
  [ -s "$project/bin/bank2.bin" ] || fail "bank2.bin is missing or empty"
  local out firmware
  # Without the firmware in MASTER the command is refused, naming the file;
  # with it there, the command line names it.
  if out=$(as_user "$prefix/bin/tessaro-cli" update-command --route can --port /dev/ttyUSB0 --bitrate-index 9 \
    --options FW,FR,PW,PR "$project" 2>&1); then
    fail "update-command passed without a firmware file"
  fi
  echo "$out"
  firmware=$(sed -n 's/^.*The firmware file \(.*\) was not found\..*$/\1/p' <<<"$out")
  [ -n "$firmware" ] || fail "update-command did not name the missing firmware"
  case "$firmware" in "$data/MASTER/"*) ;; *) fail "firmware not looked for in $data/MASTER" ;; esac
  as_user mkdir -p "$(dirname "$firmware")"
  as_user sh -c 'printf "firmware" > "$1"' sh "$firmware"
  out=$(as_user "$prefix/bin/tessaro-cli" update-command --route can --port /dev/ttyUSB0 --bitrate-index 9 \
    --options FW,FR,PW,PR "$project")
  echo "$out"
  grep -qxF "Program: $prefix/libexec/tessaro/CAN_40806_Update" <<<"$out" || fail "updater not in the program folder"
  grep -qF "$data/MASTER/" <<<"$out" || fail "firmware not in $data/MASTER"
}

say "tessaro-cli build (installed package)"
build_example "$prefix" "$home/Pump" "$user_data"

# The menu entries' commands, looked up on the PATH as a desktop does.
desktop_exec() { sed -n 's/^Exec=//p' "$prefix/share/applications/$1.desktop"; }
menu_path="$prefix/bin:/usr/bin:/bin"
for entry in tessaro=Tessaro tessaro-can-updater=CAN_40806_Update; do
  command=$(PATH="$menu_path" command -v "$(desktop_exec "${entry%%=*}")") || fail "menu entry ${entry%%=*}: no command"
  [ "$(readlink -f "$command")" = "$(readlink -f "$programs/${entry#*=}")" ] ||
    fail "menu entry ${entry%%=*} starts $command"
  [ -f "$prefix/share/icons/hicolor/scalable/apps/${entry%%=*}.svg" ] || fail "menu entry ${entry%%=*}: no icon"
done

say "Tessaro starts from its menu entry (offscreen)"
pidfile="$home/tessaro.pid"
as_user env PATH="$menu_path" QT_QPA_PLATFORM=offscreen sh -c 'echo $$ > "$0"; exec $1' "$pidfile" \
  "$(desktop_exec tessaro)" >"$work/tessaro.log" 2>&1 &
job=$!
# The window's start creates the data folders; a broken start ends the process.
started=0
for _ in $(seq 600); do
  if [ -d "$user_data/PROJECTS" ] && [ -d "$user_data/MASTER" ] && [ -d "$user_data/LANGUAGE" ]; then
    started=1
    break
  fi
  kill -0 "$job" 2>/dev/null || break
  sleep 0.1
done
pid=$(cat "$pidfile" 2>/dev/null || true)
running=0
if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
  running=1
  kill "$pid"
fi
wait "$job" 2>/dev/null || true
cat "$work/tessaro.log"
[ "$started" = 1 ] && [ "$running" = 1 ] || fail "Tessaro did not start (data folders: $(ls "$user_data" 2>&1))"
echo "data folders: $(cd "$user_data" && ls -d */ | tr '\n' ' ')"
leftovers=$(ls "$programs" | grep -vxE "Tessaro|CAN_40806_Update|tessaro-cli|gateway-sim" || true)
[ -z "$leftovers" ] || fail "the program folder was written: $leftovers"

say "tessaro-cli build (portable archive)"
as_user mkdir "$home/portable"
as_user tar -xzf "$tgz" -C "$home/portable"
top="$home/portable/$(basename "$tgz" .tar.gz)"
build_example "$top" "$home/Pump portable" "$top/libexec/tessaro"

say "OK"
