#!/usr/bin/env bash
# Runs a command inside a fresh wine session: a new wine prefix in a
# temporary folder, a virtual X display (Xvfb) with the openbox window
# manager, and a persistent wineserver; everything is removed afterwards.
#
#   tests/wine/session.sh ctest --test-dir build-win --output-on-failure
#
# The command finds the session in WINEPREFIX and DISPLAY.
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 command [args...]" >&2; exit 2; }

tmp=$(mktemp -d "${TMPDIR:-/tmp}/zembrako-wine.XXXXXX")
xvfb=""
wm=""
cleanup() {
    WINEPREFIX="$tmp/prefix" wineserver -k >/dev/null 2>&1 || true
    [ -z "$wm" ] || kill "$wm" 2>/dev/null || true
    [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A display of its own: Xvfb picks a free number and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do
    [ -s "$tmp/display" ] && break
    kill -0 "$xvfb" 2>/dev/null || { cat "$tmp/xvfb.log" >&2; exit 1; }
    sleep 0.1
done
[ -s "$tmp/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$tmp/display")"

# The window manager maximises the program's window as Windows would.
openbox --sm-disable >"$tmp/openbox.log" 2>&1 &
wm=$!

export WINEPREFIX="$tmp/prefix"
export WINEDEBUG=-all
export WINEARCH=win64
# No Mono or Gecko installer prompts, no desktop menu entries.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# A persistent server: every program of the session shares it, and no wine
# call leaves one behind holding its output open.
mkdir -p "$WINEPREFIX"
wineserver -p </dev/null >/dev/null 2>&1
wineboot -i </dev/null >"$tmp/wineboot.log" 2>&1 || { cat "$tmp/wineboot.log" >&2; exit 1; }

"$@"
