#!/usr/bin/env bash
# The Windows installer under wine, in a fresh prefix of tests/wine/session.sh:
# installed silently, the installed programs, the shortcut, the entry among
# the installed programs and the file types checked, a file opened through
# the file type as Explorer opens it, then uninstalled silently, leaving the
# registry and drive C as they were. A program the user already has keeps
# the default for .obj throughout.
#
#   installer.sh zembrako-VERSION-win64.msi VERSION winshell.exe zembrako.ico SAMPLES WORKDIR
#
# zembrako.ico is the build's icon; SAMPLES the source tree's samples folder.
# Logs and the registry snapshots go to WORKDIR.
set -euo pipefail
msi=$(realpath "$1") version=$2 winshell=$(realpath "$3") icon=$(realpath "$4") samples=$(realpath "$5") work=$6
: "${WINEPREFIX:?run inside tests/wine/session.sh}" "${DISPLAY:?no display}"
export WINEDEBUG=-all
rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)
fail() {
    echo "FAIL: $*" >&2
    echo "-- logs in $work" >&2
    exit 1
}

# Every wine call has a time limit; output without carriage returns.
w() { timeout 120 wine "$@" </dev/null 2>>"$work/wine.log" | tr -d '\r'; }
# A value from the registry as reg.exe shows it ("" when there is none, or
# the key has no default value); NAME empty for the key's default value.
regval() {
    local key=$1 name=${2:-} out
    if [ -n "$name" ]; then out=$(w reg query "$key" /v "$name" || true); else out=$(w reg query "$key" /ve || true); fi
    sed -n 's/^    .*    REG_[A-Z_]*    \{0,1\}//p' <<<"$out" | head -n1 | grep -vxF '(value not set)' || true
}
# The whole registry and drive C, to compare before and after.
snapshot() {
    rm -f "$work/$1.reg"
    w regedit /E "$(winepath -w "$work/$1.reg")" >/dev/null
    iconv -f UTF-16 -t UTF-8 "$work/$1.reg" | tr -d '\r' >"$work/$1.txt"
    [ -s "$work/$1.txt" ] || fail "regedit exported nothing"
    (cd "$WINEPREFIX/drive_c" && find . | LC_ALL=C sort) >"$work/$1.files"
}
# The keys (as regedit writes them) whose values include this line.
keys_with() { awk -v line="$1" '/^\[/ { key = $0 } $0 == line { print key }' "$2"; }

lc() { printf '%s' "$1" | tr 'A-Z' 'a-z'; }
dir='C:\Program Files\ZEMBRAKO'
udir="$WINEPREFIX/drive_c/Program Files/ZEMBRAKO"
exe="$dir\\zembrako.exe"
comment=$(sed -n 's/^Comment=//p' "$(dirname "$0")/../../platform/fltk/zembrako.desktop")
classes='HKLM\Software\Classes'
exts=(.obj .obz .cr2 .crz .pz2 .p2z .pz3 .pzz .fc2 .fcz .pmd)

# ---- a program the user has already owns .obj ----------------------------------

w reg add "$classes\\.obj" /ve /d Viewer.obj /f >/dev/null
w reg add "$classes\\.obj\\OpenWithProgids" /v Viewer.obj /d "" /f >/dev/null
w reg add "$classes\\Viewer.obj\\shell\\open\\command" /ve /d '"C:\viewer.exe" "%1"' /f >/dev/null
[ "$(regval "$classes\\.obj")" = Viewer.obj ] || fail "could not give .obj to another program"
snapshot before

# ---- silent install -------------------------------------------------------------

status=0
w msiexec /i "$(winepath -w "$msi")" /qn /l*v "$(winepath -w "$work/install.log")" >/dev/null || status=$?
[ "$status" = 0 ] || fail "msiexec /i /qn ended with status $status (install.log)"
snapshot installed

# The files: the programs, README and the samples, nothing else.
got=$(cd "$udir" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
want=$( { printf '%s\n' zembrako.exe zembrako-cli.exe README.md; ls "$samples" | sed 's|^|samples/|'; } | LC_ALL=C sort)
[ "$got" = "$want" ] || fail "Program Files\\ZEMBRAKO holds:
$got
not:
$want"
for f in $(ls "$samples"); do
    cmp -s "$samples/$f" "$udir/samples/$f" || fail "the installed samples/$f differs from the source"
done
cmp -s "$samples/../README.md" "$udir/README.md" || fail "the installed README.md differs from the source"

# The installed companion runs and knows its version and the samples.
[ "$(w "$dir\\zembrako-cli.exe" --version)" = "zembrako-cli $version" ] ||
    fail "the installed zembrako-cli.exe --version says '$(w "$dir\\zembrako-cli.exe" --version)'"
said=$(w "$dir\\zembrako-cli.exe" identify "$dir\\samples\\nude-head.obj")
[ "$said" = "$dir\\samples\\nude-head.obj: nude" ] || fail "the installed zembrako-cli.exe identify says '$said'"

# The Start-menu shortcut to the window. Windows puts it in the Start menu of
# all users (ALLUSERS=1); wine puts it in the user's.
mapfile -t links < <(cd "$WINEPREFIX/drive_c" && find ProgramData/Microsoft/Windows users/*/AppData/Roaming/Microsoft/Windows \
                         -path '*/Start Menu/Programs/*' -name '*.lnk' 2>/dev/null)
[ "${#links[@]}" = 1 ] && [ "$(basename "${links[0]}")" = ZEMBRAKO.lnk ] ||
    fail "the Start menu has the shortcuts: ${links[*]:-none}"
link=$(w "$winshell" link "C:\\${links[0]//\//\\}")
for line in "target=$exe" "workdir=$dir" "description=$comment"; do
    grep -qxF -- "$line" <<<"$link" || grep -qxF -- "$line\\" <<<"$link" ||
        fail "the shortcut has no '$line': $link"
done

# The entry among the installed programs: name, version, publisher, and the
# program's icon.
ukey=$(keys_with '"DisplayName"="ZEMBRAKO"' "$work/installed.txt" | grep -F 'CurrentVersion\Uninstall\' || true)
[ "$(wc -l <<<"$ukey")" = 1 ] && [ -n "$ukey" ] || fail "no single uninstall entry named ZEMBRAKO: $ukey"
ukey=${ukey#[}
ukey=${ukey%]}
product=${ukey##*\\}
[ "$(regval "$ukey" DisplayVersion)" = "$version" ] || fail "the uninstall entry's version is '$(regval "$ukey" DisplayVersion)'"
[ "$(regval "$ukey" Publisher)" = ZEMBRAKO ] || fail "the uninstall entry's publisher is '$(regval "$ukey" Publisher)'"
[ "$(regval "$ukey" UninstallString)" = "MsiExec.exe /X$product" ] ||
    fail "the uninstall entry runs '$(regval "$ukey" UninstallString)'"
pkey=$(keys_with '"ProductName"="ZEMBRAKO"' "$work/installed.txt" | grep -F 'Classes\Installer\Products\' || true)
[ -n "$pkey" ] || fail "Windows Installer has no product named ZEMBRAKO"
pkey=${pkey#[}
pkey=${pkey%]}
picon=$(regval "$pkey" ProductIcon)
[ -n "$picon" ] && cmp -s "$icon" "$(winepath -u "$picon")" ||
    fail "the installed programs' icon '$picon' is not the program's icon"

# The file type of ZEMBRAKO's own: the program's icon and its command line.
[ "$(regval "$classes\\ZEMBRAKO.File\\shell\\open\\command")" = "\"$exe\" \"%1\"" ] ||
    fail "ZEMBRAKO.File opens with '$(regval "$classes\\ZEMBRAKO.File\\shell\\open\\command")'"
[ "$(regval "$classes\\ZEMBRAKO.File\\DefaultIcon")" = "\"$exe\",0" ] ||
    fail "ZEMBRAKO.File's icon is '$(regval "$classes\\ZEMBRAKO.File\\DefaultIcon")'"
app="$classes\\Applications\\zembrako.exe"
[ "$(regval "$app" FriendlyAppName)" = ZEMBRAKO ] || fail "\"Open with\" names the program '$(regval "$app" FriendlyAppName)'"
[ "$(regval "$app\\shell\\open\\command")" = "\"$exe\" \"%1\"" ] ||
    fail "the program opens files with '$(regval "$app\\shell\\open\\command")'"
# Each extension offers it, and keeps its default: .obj the other program's,
# the others none.
for e in "${exts[@]}"; do
    grep -q "^    ZEMBRAKO.File    REG_SZ" < <(w reg query "$classes\\$e\\OpenWithProgids") ||
        fail "$e does not offer ZEMBRAKO.File in \"Open with\""
    grep -q "^    $e    REG_SZ" < <(w reg query "$app\\SupportedTypes") || fail "the program does not list $e"
    want=""
    [ "$e" = .obj ] && want=Viewer.obj
    [ "$(regval "HKCR\\$e")" = "$want" ] || fail "$e now opens with '$(regval "HKCR\\$e")', not '$want'"
done
grep -q "^    Viewer.obj    REG_SZ" < <(w reg query "$classes\\.obj\\OpenWithProgids") ||
    fail "the other program is no longer offered for .obj"

# Opened through the file type as Explorer opens it: the window starts with
# the file, here under a name with spaces and letters outside ASCII. The
# model's first box has the file's name as its title.
mkdir -p "$WINEPREFIX/drive_c/Модели café"
cp "$samples/business-model.obj" "$WINEPREFIX/drive_c/Модели café/Model.obj"
model='C:\Модели café\Model.obj'
opened=$(w "$winshell" open ZEMBRAKO.File "$model" "$(lc "$model")") ||
    fail "opening $model as ZEMBRAKO.File shows no box titled '$(lc "$model")': $opened"
rm -rf "$WINEPREFIX/drive_c/Модели café"

# ---- silent uninstall, by the product code the entry names ------------------------

status=0
w msiexec /x "$product" /qn /l*v "$(winepath -w "$work/uninstall.log")" >/dev/null || status=$?
[ "$status" = 0 ] || fail "msiexec /x /qn ended with status $status (uninstall.log)"
snapshot removed

# Nothing of it is left: no file, no registry value, no key but Windows
# Installer's own empty bookkeeping keys, and the folder of its cache.
added=$(LC_ALL=C comm -13 "$work/before.files" "$work/removed.files")
[ -z "$(grep -vxF ./windows/Installer <<<"$added")" ] || fail "uninstalling left on drive C: $added"
[ -z "$(ls -A "$WINEPREFIX/drive_c/windows/Installer" 2>/dev/null)" ] || fail "the installer's cache is not empty"
lost=$(LC_ALL=C comm -23 "$work/before.files" "$work/removed.files")
[ -z "$lost" ] || fail "installing and uninstalling removed from drive C: $lost"
left=$(diff "$work/before.txt" "$work/removed.txt" | grep '^[<>]' | grep -v '^> *$' || true)
stray=$(grep -v '^> \[HKEY_LOCAL_MACHINE\\Software\\\(Classes\|Microsoft\\Windows\\CurrentVersion\)\\Installer[]\\]' <<<"$left" || true)
[ -z "$stray" ] || fail "uninstalling left the registry changed:
$stray"
! grep -qi zembrako "$work/removed.txt" || fail "the registry still names ZEMBRAKO: $(grep -i zembrako "$work/removed.txt")"
echo "installer: $(basename "$msi") installs, registers, opens a file and uninstalls cleanly"
