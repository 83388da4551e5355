#!/usr/bin/env bash
# Installs what building and testing ZEMBRAKO needs on Debian 12, when missing.
set -euo pipefail
pkgs=(build-essential cmake pkg-config libgtest-dev googletest libbenchmark-dev libtinyobjloader-dev
      libfltk1.3-dev zlib1g-dev xvfb xdotool imagemagick openbox x11-utils
      g++-mingw-w64-x86-64 libz-mingw-w64-dev wine wine64)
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
