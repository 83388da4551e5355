#!/usr/bin/env bash
# Checks that Windows executables import only DLLs that every Windows has,
# so that they run on a bare machine: no compiler runtime (libstdc++,
# libgcc, winpthread) and nothing else to install.
#   imports.sh PROGRAM.exe...
set -euo pipefail
objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}
system='^(kernel32|user32|gdi32|comdlg32|msvcrt|advapi32|shell32|ole32|ws2_32|ntdll)\.dll$'
status=0
for exe in "$@"; do
    dlls=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
    [ -n "$dlls" ] || { echo "$exe: no imports found" >&2; status=1; continue; }
    while read -r dll; do
        if ! grep -Eiq "$system" <<<"$dll"; then
            echo "$exe imports $dll, which is not part of Windows" >&2
            status=1
        fi
    done <<<"$dlls"
    echo "$(basename "$exe"): $(tr '\n' ' ' <<<"$dlls")"
done
exit $status
