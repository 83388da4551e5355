#!/usr/bin/env bash
# Runs a command inside a fresh wine session: a new wine prefix in a
# temporary folder, a virtual X display (Xvfb) with the openbox window
# manager, and a persistent wineserver; everything is removed afterwards.
#
#   tests/wine/session.sh ctest --test-dir build-win --output-on-failure
#
# The command finds the session in WINEPREFIX and DISPLAY. Everything the
# session starts writes to log files in its folder, never to the caller's
# output, so that no process left behind keeps a pipe of the caller open.
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 command [args...]" >&2; exit 2; }
# With no standard input at all (as in some CI runners), the first file a
# program opens would become its input.
{ : <&0; } 2>/dev/null || exec </dev/null

tmp=$(mktemp -d "${TMPDIR:-/tmp}/zembrako-wine.XXXXXX")
xvfb="" wm="" holder="" command=""
cleanup() {
    local status=$?
    trap - EXIT INT TERM
    if [ -n "$command" ] && kill -0 "$command" 2>/dev/null; then
        kill "$command" 2>/dev/null || true
        wait "$command" 2>/dev/null || true
    fi
    if [ -d "$tmp/prefix" ]; then
        WINEPREFIX="$tmp/prefix" timeout 20 wineserver -k >/dev/null 2>&1 || true
    fi
    exec 7>&-
    for p in $holder $wm $xvfb; do kill "$p" 2>/dev/null || true; done
    for p in $holder $wm $xvfb; do wait "$p" 2>/dev/null || true; done
    if [ "$status" != 0 ]; then
        for f in "$tmp"/*.log; do
            [ -s "$f" ] || continue
            echo "-- wine session: $(basename "$f") (last lines)" >&2
            tail -n 20 "$f" >&2
        done
    fi
    rm -rf "$tmp"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Gives up with a message after a wait of at most 20 seconds.
await() {
    local what=$1
    shift
    for _ in $(seq 200); do
        "$@" && return 0
        sleep 0.1
    done
    echo "wine session: $what" >&2
    exit 1
}

# A display of its own: Xvfb picks a free number and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" </dev/null >"$tmp/xvfb.log" 2>&1 &
xvfb=$!
shown() { [ -s "$tmp/display" ] || { kill -0 "$xvfb" 2>/dev/null || exit 1; false; }; }
await "Xvfb did not start" shown
DISPLAY=":$(head -n1 "$tmp/display")"
export DISPLAY

# The window manager maximises the program's window as Windows would; the
# session waits until it has taken over the display.
openbox --sm-disable </dev/null >"$tmp/openbox.log" 2>&1 &
wm=$!
managed() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
await "openbox did not start" managed

export WINEPREFIX="$tmp/prefix"
export WINEDEBUG=-all
export WINEARCH=win64
# No Mono or Gecko installer prompts, no desktop menu entries.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# A persistent server: every program of the session shares it.
mkdir -p "$WINEPREFIX"
wineserver -p </dev/null >/dev/null 2>&1
# The first program makes the prefix and starts wine's services once; a
# second boot (wineboot -i) would start a second set, after which starting
# the desktop waits 10 s for a service that never comes.
timeout 300 wine cmd /c exit </dev/null >"$tmp/boot.log" 2>&1 ||
    { echo "wine session: making the prefix failed" >&2; exit 1; }
# Wine ends its desktop process a second after the last program that uses
# it, and the next one starts it again, slowly and with that program's
# output. A console waiting on a pipe that never ends keeps it alive.
mkfifo "$tmp/hold"
exec 7<>"$tmp/hold"
wine cmd <"$tmp/hold" >"$tmp/holder.log" 2>&1 &
holder=$!

# In the background, so that a signal to the session ends it at once; the
# command keeps the session's input.
"$@" <&0 &
command=$!
wait "$command"
