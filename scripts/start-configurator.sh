#!/usr/bin/env bash
# Starts the configurator built in build/bin with the given arguments. On its
# first start it opens the example project Pump: the example is copied into
# the projects folder and named in a fresh Tessaro.xml, and the English
# language file is put into the language folder. Without a display it
# runs under xvfb-run, or else on Qt's offscreen platform.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="$root/build/bin"
program="$bin/Tessaro"
if [ ! -x "$program" ]; then
  echo "start-configurator: $program is not built (run ./run.sh)" >&2
  exit 1
fi

# The folder that holds PROJECTS and Tessaro.xml: beside the program, or the
# per-user data folder when the program's folder cannot be written.
data="$bin"
if [ ! -w "$bin" ]; then
  data="${XDG_DATA_HOME:-$HOME/.local/share}/Tarvex/Tessaro"
fi
mkdir -p "$data/PROJECTS" "$data/LANGUAGE"

# English is always offered: the build writes LANGUAGE/English.lng beside the
# program from its built-in texts; a data folder elsewhere gets a copy.
if [ -f "$bin/LANGUAGE/English.lng" ] && [ ! -e "$data/LANGUAGE/English.lng" ]; then
  cp "$bin/LANGUAGE/English.lng" "$data/LANGUAGE/English.lng.tmp.$$"
  mv "$data/LANGUAGE/English.lng.tmp.$$" "$data/LANGUAGE/English.lng"
fi

example="$root/examples/Pump"
if [ -d "$example" ] && [ ! -e "$data/PROJECTS/Pump" ]; then
  cp -R "$example" "$data/PROJECTS/Pump.tmp.$$"
  mv "$data/PROJECTS/Pump.tmp.$$" "$data/PROJECTS/Pump"
  mkdir -p "$data/PROJECTS/Pump/bin"
fi
if [ ! -e "$data/Tessaro.xml" ] && [ -d "$data/PROJECTS/Pump" ]; then
  tmp="$data/Tessaro.xml.tmp.$$"
  printf '%s' '<Conf_Settings><lastproj><projectname>Pump</projectname></lastproj><lastipadd><ipaddress>192.168.2.205</ipaddress></lastipadd><lastlang><language>English</language></lastlang><lastinternet><enable_internet>0</enable_internet><enable_update>0</enable_update></lastinternet></Conf_Settings>' > "$tmp"
  mv "$tmp" "$data/Tessaro.xml"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  if command -v xvfb-run >/dev/null 2>&1; then
    exec xvfb-run -a "$program" "$@"
  fi
  export QT_QPA_PLATFORM=offscreen
fi
exec "$program" "$@"
