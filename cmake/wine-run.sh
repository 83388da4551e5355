#!/bin/sh
# Runs a Windows console program under wine for ctest: quiet, in the prefix
# given by WINEPREFIX (wine's default one otherwise), with the carriage
# returns of the program's text output dropped so that ctest can parse it.
set -e
export WINEDEBUG="${WINEDEBUG:--all}"
exec 3>&1
status=$( { { wine "$@"; echo $? >&4; } | tr -d '\r' >&3; } 4>&1 )
exit "$status"
