#!/bin/sh
# Runs a Windows console program under wine for the cross build (tools run
# while building, and the tests under ctest):
#   wine-run.sh PREFIX PROGRAM [ARGS...]
# It uses the wine prefix of the session in WINEPREFIX (tests/wine/session.sh)
# or else PREFIX, the build's own, made on first use. The program's output and
# messages come through with their carriage returns dropped, so that ctest and
# the test scripts read the same lines as from the Linux build.
set -e
prefix=$1
shift
if [ -z "${WINEPREFIX:-}" ]; then
    export WINEPREFIX="$prefix"
    export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}"
fi
export WINEDEBUG="${WINEDEBUG:--all}"
seen=$(mktemp "${TMPDIR:-/tmp}/wine-run.XXXXXX")
trap 'rm -f "$seen"' EXIT
exec 3>&1 5>&2
# Runs the program once; fd 4 carries its exit status out of the pipelines,
# and every byte it prints is also counted in $seen.
run() {
    : >"$seen"
    status=$(
        {
            {
                { s=0; wine "$@" 3>&- 4>&- 5>&- || s=$?; echo "$s" >&4; } | tr -d '\r' | tee -a "$seen" >&3
            } 2>&1 | tr -d '\r' | tee -a "$seen" >&5
        } 4>&1
    )
}
run "$@"
# note: wine now and then fails to start a program at all and prints
# nothing (seen once in CI: a test failed in 0.05 s without a line, where a
# test program prints its first line before any test runs); such a start is
# tried once more, and said so: a program that fails again fails
if [ "$status" != 0 ] && [ ! -s "$seen" ]; then
    echo "wine-run: $1 ended with status $status before printing anything; run again" >&2
    run "$@"
fi
exit "$status"
