#!/usr/bin/env bash
# Installs what ZEMBRAKO needs on Debian 12, when missing:
#   scripts/deps.sh run     what building and running the program needs (./run.sh)
#   scripts/deps.sh test    that and what the tests need (./test.sh); the default
set -euo pipefail
# libdeflate-dev: compressed Poser files unpack whole at several times zlib's
# speed (zlib stays for streams and for writing)
run=(build-essential cmake libfltk1.3-dev zlib1g-dev libdeflate-dev)
test=(pkg-config libgtest-dev googletest libbenchmark-dev libtinyobjloader-dev
      xvfb xdotool imagemagick openbox x11-utils fontconfig
      g++-mingw-w64-x86-64 libz-mingw-w64-dev wine wine64 wixl
      libgtk2.0-0 file desktop-file-utils shared-mime-info libglib2.0-bin clang-14 libclang-rt-14-dev)
case ${1:-test} in
run) pkgs=("${run[@]}") ;;
test) pkgs=("${run[@]}" "${test[@]}") ;;
*) echo "usage: scripts/deps.sh [run|test]" >&2; exit 2 ;;
esac
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
