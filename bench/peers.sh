#!/usr/bin/env bash
# The reader against fast_obj, rapidobj and a memchr line count on the same
# files, in interleaved rounds of fresh processes (compare.sh), held to two
# processors: the README's table.
#
#   bench/peers.sh BUILD PEERS ROUNDS FILE...
#
# BUILD: a build folder with bench/obj_once (-DZEMBRAKO_BENCH=ON, Release);
# PEERS: the folder fast_once and rapid_once were built into.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1 peers=$2 rounds=$3
shift 3
for f in "$@"; do
  echo "$f: $(($(stat -c %s "$f") / 1000000)) MB"
  taskset -c 0,1 "$here/compare.sh" "$rounds" "all=$build/bench/obj_once read $f 0" \
    "one=$build/bench/obj_once read $f 1" "peer=$peers/fast_once $f" \
    "rapid=$peers/rapid_once $f || echo rapid 0 0 0 0 0" "memchr=$build/bench/obj_once memchr $f"
done
