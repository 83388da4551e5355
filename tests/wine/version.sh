#!/usr/bin/env bash
# Checks the version resource of Windows programs: the binary file and
# product versions and the FileVersion and ProductVersion strings are all the
# project's version.   version.sh VERSION PROGRAM.exe...
set -euo pipefail
windres=${WINDRES:-x86_64-w64-mingw32-windres}
want=$1
shift
IFS=. read -r major minor patch <<<"$want"
status=0
for exe in "$@"; do
    rc=$("$windres" -i "$exe" -O rc 2>/dev/null) || { echo "$exe: no resources" >&2; status=1; continue; }
    for line in "FILEVERSION $major, $minor, $patch, 0" "PRODUCTVERSION $major, $minor, $patch, 0" \
                "VALUE \"FileVersion\", \"$want\"" "VALUE \"ProductVersion\", \"$want\"" \
                "VALUE \"OriginalFilename\", \"$(basename "$exe")\""; do
        grep -qF -- "$line" <<<"$rc" || { echo "$exe: no '$line' in its version resource" >&2; status=1; continue 2; }
    done
    echo "$(basename "$exe"): version $want"
done
exit $status
