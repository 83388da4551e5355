#!/bin/sh
# Runs a Windows console program under wine for the cross build (tools run
# while building, and the tests under ctest):
#   wine-run.sh PREFIX PROGRAM [ARGS...]
# It uses the wine prefix of the session in WINEPREFIX (tests/wine/session.sh)
# or else PREFIX, the build's own, made on first use. The program's output
# comes through with its carriage returns dropped, so that ctest can parse it.
set -e
prefix=$1
shift
if [ -z "${WINEPREFIX:-}" ]; then
    export WINEPREFIX="$prefix"
    export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}"
fi
export WINEDEBUG="${WINEDEBUG:--all}"
exec 3>&1
status=$( { { wine "$@" 3>&- 4>&-; echo $? >&4; } | tr -d '\r' >&3; } 4>&1 )
exit "$status"
