#!/usr/bin/env bash
# The packages: the Debian package from build/ and the Windows zip from
# build-win/ (made by 50-windows.sh), both named with the project's version.
# The Debian package is installed on this machine with apt, checked (the
# version zembrako-cli reports, the desktop entry, the files, its
# dependencies, the Poser file types) and removed again; the zip's contents
# are listed and checked.
set -euo pipefail
cd "$(dirname "$0")/../.."
version=$(sed -n 's/^project(zembrako VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "FAIL: no version in CMakeLists.txt" >&2; exit 1; }
fail() { echo "FAIL: $*" >&2; exit 1; }
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo

# ---- the Debian package ---------------------------------------------------------

(cd build && cpack -G DEB >/dev/null)
deb=build/packages/zembrako_${version}_amd64.deb
[ -f "$deb" ] || fail "no $deb: $(ls build/packages)"
depends=$(dpkg-deb -f "$deb" Depends)
grep -q 'libfltk1.3' <<<"$depends" || fail "the package does not depend on the FLTK runtime: $depends"
! grep -Eq -- '-dev|gtest|benchmark|wine|mingw' <<<"$depends" || fail "the package depends on $depends"

if dpkg-query -W -f='${Status}' zembrako 2>/dev/null | grep -q 'install ok installed'; then
    fail "zembrako is installed on this machine already: the test would replace it"
fi
apt=($sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 -y -qq)
"${apt[@]}" install "./$deb" >/dev/null
trap '"${apt[@]}" purge zembrako >/dev/null' EXIT
[ "$(/usr/bin/zembrako-cli --version)" = "zembrako-cli $version" ] ||
    fail "zembrako-cli --version says '$(/usr/bin/zembrako-cli --version)'"
desktop-file-validate /usr/share/applications/zembrako.desktop || fail "the desktop entry is not valid"
for f in /usr/bin/zembrako /usr/share/icons/hicolor/32x32/apps/zembrako.xpm \
         /usr/share/doc/zembrako/README.md /usr/share/doc/zembrako/samples/business-model.obj; do
    [ -s "$f" ] || fail "the package did not install $f"
done

# The Poser file types, as file managers see them (GIO): told by content, so
# a Canon raw photo, also .cr2 (a TIFF file), stays a photo, and so does
# another program's .pmd (beginning "Pmd"); a gzip stream under a plain
# kind's ending is that kind compressed; the desktop entry is offered for
# each.
files=$(mktemp -d)
trap '"${apt[@]}" purge zembrako >/dev/null; rm -rf "$files"' EXIT
poser=morphs/tests/data/business.cr2
kinds=(character:cr2:crz pose:pz2:p2z scene:pz3:pzz face:fc2:fcz)
pairs=(photo.cr2=image/x-canon-cr2 morphs.pmd=application/x-poser-binary-morphs
       head.obz=application/x-poser-geometry-compressed)
for k in "${kinds[@]}"; do
    IFS=: read -r kind plain packed <<<"$k"
    type=application/x-poser-$kind
    cp "$poser" "$files/plain.$plain"
    gzip -c "$poser" >"$files/packed.$packed"
    gzip -c "$poser" >"$files/packed.$plain"
    pairs+=("plain.$plain=$type" "packed.$packed=$type-compressed" "packed.$plain=$type-compressed")
done
printf 'II*\0\020\0\0\0CR\002\0' >"$files/photo.cr2"
printf 'PZMD\0\0\0\003\0\0\0\0\0\0\0\0\0\0\0\0' >"$files/morphs.pmd"
printf 'Pmd\0\0\0\200?model' >"$files/model.pmd"
gzip -c samples/business-head.obj >"$files/head.obz"
type_of() { gio info -a standard::content-type "$1" | sed -n 's/^ *standard::content-type: //p'; }
for pair in "${pairs[@]}"; do
    f=${pair%%=*} want=${pair#*=}
    [ "$(type_of "$files/$f")" = "$want" ] || fail "$f is of the type '$(type_of "$files/$f")', not $want"
    [ "$want" = image/x-canon-cr2 ] || grep -qx $'\tzembrako.desktop' <<<"$(gio mime "$want")" ||
        fail "the desktop entry is not offered for $want: $(gio mime "$want")"
done
[ "$(type_of "$files/model.pmd")" != application/x-poser-binary-morphs ] ||
    fail "another program's .pmd is taken for a Poser binary morph file"

"${apt[@]}" purge zembrako >/dev/null
trap 'rm -rf "$files"' EXIT
[ ! -e /usr/bin/zembrako ] || fail "removing the package left /usr/bin/zembrako"
[ "$(type_of "$files/plain.cr2")" != application/x-poser-character ] ||
    fail "removing the package left the Poser file types"
rm -rf "$files"
trap - EXIT
echo "packages: $deb installs, reports $version, registers the Poser file types and is removed again"

# ---- the Windows zip ----------------------------------------------------------

[ -f build-win/CMakeCache.txt ] || fail "no Windows build in build-win (scripts/test.d/50-windows.sh makes it)"
(cd build-win && cpack -G ZIP >/dev/null)
zip=build-win/packages/zembrako-${version}-win64.zip
[ -f "$zip" ] || fail "no $zip: $(ls build-win/packages)"
top=zembrako-${version}-win64
got=$(cmake -E tar tf "$zip" | grep -v '/$' | sort)
want=$( { printf '%s\n' zembrako.exe zembrako-cli.exe README.md; ls samples | sed 's|^|samples/|'; } |
        sed "s|^|$top/|" | sort)
[ "$got" = "$want" ] || fail "the zip holds:
$got
not:
$want"
echo "packages: $zip holds the programs, README and the samples"
