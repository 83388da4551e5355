#!/usr/bin/env bash
# Fuzzes the OBJ reader and writer with libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer for a bounded time (ZEMBRAKO_FUZZ_SECONDS, 60 by
# default), seeded with the real-world corpus and the samples. What it finds
# stays in build-fuzz/corpus for the next run; a crash is saved in
# build-fuzz/crashes/ and fails the step.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${ZEMBRAKO_FUZZ_SECONDS:-60}

CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -DZEMBRAKO_FUZZ=ON -DZEMBRAKO_GUI=OFF \
    -DZEMBRAKO_TESTS=OFF -DZEMBRAKO_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target obj_fuzz >/dev/null

mkdir -p build-fuzz/corpus build-fuzz/crashes
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
log=build-fuzz/fuzz.log
status=0
build-fuzz/tests/fuzz/obj_fuzz -max_total_time="$seconds" -max_len=16384 -timeout=20 -rss_limit_mb=2048 \
    -dict=tests/fuzz/obj.dict -artifact_prefix=build-fuzz/crashes/ -print_final_stats=1 \
    build-fuzz/corpus tests/corpus/obj samples >"$log" 2>&1 || status=$?
if [ "$status" != 0 ]; then
    tail -n 60 "$log" >&2
    echo "FAIL: the fuzzer found a fault; the input is in build-fuzz/crashes/ (log: $log)" >&2
    exit 1
fi
grep -E '^stat::number_of_executed_units|^Done' "$log" || true
echo "fuzzing for ${seconds} s found nothing"
