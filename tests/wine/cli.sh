#!/usr/bin/env bash
# zembrako-cli.exe under wine against the Linux build of the same program:
# every command on the samples gives the same report, messages and exit
# status, and writes the same bytes.
#
#   cli.sh zembrako-cli.exe zembrako-cli SAMPLES WORKDIR MORPHS
#
# MORPHS is the folder of Poser files made for the morph tests.
# Both run from folders at the same depth on copies of the samples, with
# the same relative names, so that what they print can be compared as is.
set -euo pipefail
exe=$(realpath "$1") cli=$(realpath "$2") samples=$(realpath "$3") work=$4 morphs=$(realpath "$5")
export WINEDEBUG=-all
# The Linux program keeps its reference head in the test's folder, never the user's.
export XDG_CONFIG_HOME=$(realpath -m "$4")/config

rm -rf "$work"
mkdir -p "$work/samples" "$work/linux" "$work/windows"
work=$(cd "$work" && pwd)
cp "$samples"/* "$work/samples/"
cp "$morphs"/business.cr2 "$morphs"/broken/vertex-3502.cr2 "$work/samples/"
gzip -n <"$morphs"/business.cr2 >"$work/samples/business.crz"

# The Windows program's text output has CR LF line ends; its files must not.
onwindows() { timeout 120 wine "$exe" "$@" 2>&1 | tr -d '\r'; }
onlinux() { "$cli" "$@" 2>&1; }

failures=0
# said ARGS...: runs the command in both folders and compares what it prints
# (standard output and error together) and its exit status.
said() {
    local a b sa=0 sb=0
    a=$(cd "$work/linux" && onlinux "$@") || sa=$?
    b=$(cd "$work/windows" && onwindows "$@") || sb=$?
    if [ "$a" != "$b" ] || [ "$sa" != "$sb" ]; then
        echo "FAIL: zembrako-cli $*" >&2
        diff <(printf '%s\nexit %s\n' "$a" "$sa") <(printf '%s\nexit %s\n' "$b" "$sb") >&2 || true
        failures=$((failures + 1))
    fi
}
# same ARGS...: like said, and the files made too.
same() {
    local f
    said "$@"
    for f in "$work/linux"/*; do
        [ -e "$f" ] || continue
        if ! cmp -s "$f" "$work/windows/${f##*/}"; then
            echo "FAIL: zembrako-cli $*: ${f##*/} differs" >&2
            failures=$((failures + 1))
        fi
        rm -f "$f" "$work/windows/${f##*/}"
    done
    if [ -n "$(ls -A "$work/windows")" ]; then
        echo "FAIL: zembrako-cli $*: only the Windows program wrote $(ls "$work/windows")" >&2
        failures=$((failures + 1))
        rm -f "$work/windows"/*
    fi
}

s=../samples
same identify "$s"/business-head.obj "$s"/business-model.obj "$s"/business-morph.obj \
    "$s"/nude-head.obj "$s"/nude-model.obj "$s"/nude-morph.obj
same identify --verbose "$s"/nude-model.obj
same identify --morph-target "$s"/business-morph.obj "$s"/nude-morph.obj
same convert --to nude "$s"/business-model.obj out.obj
same convert --to business "$s"/nude-model.obj out.obj
same convert --to business --from nude --morph-target "$s"/nude-morph.obj out.obj
same convert --to nude --out-dir ./ "$s"/business-head.obj "$s"/business-model.obj
same rewrite "$s"/nude-model.obj out.obj
same render --mode n --view z --size 400x300 "$s"/business-model.obj head.svg
same convert-morphs --to nude --from business "$s"/business.cr2 out.cr2
same identify --verbose "$s"/business-morphs.cr2 "$s"/nude-morphs.cr2 "$s"/business.crz
same convert-morphs --to business "$s"/nude-morphs.cr2 out.cr2
same convert-morphs --to nude "$s"/business.cr2 out.cr2
same convert-morphs --to nude --from business "$s"/business.crz out.crz
same convert-morphs --to business --from nude --out-dir ./ "$s"/business.cr2 "$s"/vertex-3502.cr2
same convert --to nude "$s"/missing.obj out.obj
same convert --to sideways "$s"/business-model.obj out.obj
same convert --to nude --to business "$s"/business-model.obj out.obj

# The longest name a folder takes (255 bytes) is written; a write that fails
# says why.
same convert --to nude "$s"/business-model.obj "$(printf 'n%.0s' {1..251}).obj"
same rewrite "$s"/business-model.obj nowhere/out.obj

# An output that is the input is refused and the input kept, under every
# name Windows gives it: the same, another path, other letter case, the
# input's own folder as --out-dir (named there with a backslash).
for d in linux windows; do
    cp "$work/samples/business-model.obj" "$work/$d/m.obj"
    mkdir "$work/$d/sub"
done
said convert --to nude m.obj m.obj
said rewrite m.obj sub/../m.obj
for d in linux windows; do
    rmdir "$work/$d/sub"
    if [ "$(ls -A "$work/$d")" != m.obj ] || ! cmp -s "$work/samples/business-model.obj" "$work/$d/m.obj"; then
        echo "FAIL: $d: an input named as the output was not kept as it was" >&2
        failures=$((failures + 1))
    fi
done
rm -f "$work/linux/m.obj"
for args in "m.obj M.OBJ:M.OBJ" "--out-dir . m.obj:.\\m.obj"; do
    st=0
    msg=$(cd "$work/windows" && onwindows convert --to nude ${args%%:*}) || st=$?
    if [ "$st" != 2 ] || [ "$msg" != "${args#*:}: error: I won't write over an input file" ] ||
        ! cmp -s "$work/samples/business-model.obj" "$work/windows/m.obj"; then
        echo "FAIL: convert --to nude ${args%%:*} did not refuse to write over the input (exit $st): $msg" >&2
        failures=$((failures + 1))
    fi
done
rm -f "$work/windows/m.obj"

# A file with the read-only attribute (as wine shows a file without write
# permission) is refused and left as it was, with no scratch file beside it.
printf 'old\n' >"$work/windows/ro.obj"
chmod 444 "$work/windows/ro.obj"
st=0
msg=$(cd "$work/windows" && onwindows rewrite "$s"/business-head.obj ro.obj) || st=$?
if [ "$st" != 1 ] || [ "$msg" != "$s/business-head.obj: error: I can't write ro.obj: permission denied" ] ||
    [ "$(cat "$work/windows/ro.obj")" != old ] || [ "$(ls -A "$work/windows")" != ro.obj ]; then
    echo "FAIL: a read-only file was not refused and kept (exit $st): $msg" >&2
    failures=$((failures + 1))
fi
rm -f "$work/windows/ro.obj"

# Names outside ASCII, read and written: "café", a folder "José", Cyrillic
# and Chinese names, none of which the system code page (1252) holds all of.
# The same reports and bytes as on Linux, and nothing else left behind.
names=(café.obj José/modèle.obj голова.obj 头部.obj)
for d in linux windows; do
    mkdir -p "$work/$d/José"
    for n in "${names[@]}"; do cp "$work/samples/business-model.obj" "$work/$d/$n"; done
done
for n in "${names[@]}"; do
    said convert --to nude "$n" "${n%.obj}-nude.obj"
    said identify "$n" "${n%.obj}-nude.obj"
    said rewrite "${n%.obj}-nude.obj" "${n%.obj}-again.obj"
done
said render José/modèle.obj José/картинка.svg
said convert --to business --out-dir José голова-nude.obj 头部-nude.obj
said identify José/голова-nude.obj José/头部-nude.obj
if ! diff -r "$work/linux" "$work/windows" >&2; then
    echo "FAIL: the files named outside ASCII differ" >&2
    failures=$((failures + 1))
fi

# Another real-looking head kept as the reference: the Windows program keeps
# it under the prefix's %APPDATA% with the Linux program's bytes, then knows
# that head's Business order; it forgets it at the end, whatever happens.
other=$(realpath "$(dirname "$0")/../otherhead/other-business-model.obj")
appdata=$(timeout 60 wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')
winkept=$(timeout 60 winepath -u "$appdata\\ZEMBRAKO\\reference-head.obj" 2>/dev/null)
trap 'timeout 120 wine "$exe" reference forget >/dev/null 2>&1 || true' EXIT
[ ! -e "$winkept" ] || { echo "FAIL: a reference head is kept in $winkept before the test" >&2; exit 1; }
onlinux reference use "$other" >/dev/null || { echo "FAIL: zembrako-cli reference use" >&2; failures=$((failures + 1)); }
onwindows reference use "$other" >"$work/windows-use.txt" ||
    { echo "FAIL: zembrako-cli.exe reference use: $(cat "$work/windows-use.txt")" >&2; failures=$((failures + 1)); }
if ! cmp "$XDG_CONFIG_HOME/zembrako/reference-head.obj" "$winkept"; then
    echo "FAIL: the kept head in $winkept is not the Linux program's" >&2
    failures=$((failures + 1))
fi
case $(onwindows identify "$other") in
*": business") ;;
*) echo "FAIL: with the kept head, zembrako-cli.exe does not call its model business" >&2; failures=$((failures + 1)) ;;
esac
onwindows reference forget >/dev/null
[ ! -e "$winkept" ] || { echo "FAIL: reference forget left $winkept" >&2; failures=$((failures + 1)); }

[ "$failures" = 0 ] || { echo "$failures differences" >&2; exit 1; }
echo "zembrako-cli.exe agrees with the Linux build"
