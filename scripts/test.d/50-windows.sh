#!/usr/bin/env bash
# The Windows build: cross-builds zembrako.exe and zembrako-cli.exe with
# mingw-w64 in build-win and runs their tests under wine, in a fresh wine
# prefix on a virtual display: the core and shell tests, the back end's, the
# imports check, and the whole program driven with xdotool, whose output must
# equal the Linux program's byte for byte. Then the installer: made, and
# installed, checked and uninstalled in a fresh prefix of its own.
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=$(nproc)

# The Linux command-line companion writes the expected files; test.sh has
# built it in build/ already (ZEMBRAKO_HOST_BUILD names another build).
host=${ZEMBRAKO_HOST_BUILD:-build}
[ -f "$host/CMakeCache.txt" ] || cmake -S . -B "$host" >/dev/null
# Nothing to do when test.sh has just built it; brought up to date otherwise.
cmake --build "$host" -j"$jobs" --target zembrako-cli >/dev/null
hostcli=$(cd "$host/cli" && pwd)/zembrako-cli

# Building runs a tool of the build under wine too, so it all happens in the session.
tests/wine/session.sh bash -c '
    set -euo pipefail
    cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
          -DZEMBRAKO_HOST_CLI="$1" >/dev/null
    cmake --build build-win -j"$2"
    cmake --build build-win --target msi
    cd build-win
    ctest --output-on-failure -j"$2"
' windows "$hostcli" "$jobs"

version=$(sed -n 's/^project(zembrako VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
tests/wine/session.sh tests/wine/installer.sh build-win/packages/zembrako-"$version"-win64.msi "$version" \
    build-win/tests/wine/wine_winshell.exe build-win/platform/win32/zembrako.ico samples build-win/tests/wine/installer
