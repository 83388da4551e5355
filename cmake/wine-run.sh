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
exec 3>&1 5>&2
# fd 4 carries the program's exit status out of the pipelines
status=$(
    {
        {
            { s=0; wine "$@" 3>&- 4>&- 5>&- || s=$?; echo "$s" >&4; } | tr -d '\r' >&3
        } 2>&1 | tr -d '\r' >&5
    } 4>&1
)
exit "$status"
