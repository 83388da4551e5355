#!/usr/bin/env bash
# Fuzzes with libFuzzer under AddressSanitizer and UndefinedBehaviorSanitizer,
# the assertions on,
# for a bounded time (ZEMBRAKO_FUZZ_SECONDS, 60 by default, split between the
# two targets): the OBJ reader and writer, seeded with the real-world corpus
# and the samples, then the morph files, seeded with the morph fixtures. What
# each finds stays in build-fuzz/corpus (OBJ) and build-fuzz/morph-corpus
# for the next run; a crash is saved in build-fuzz/crashes/ and fails the step.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${ZEMBRAKO_FUZZ_SECONDS:-60}
half=$(( (seconds + 1) / 2 ))

CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -DZEMBRAKO_FUZZ=ON -DZEMBRAKO_GUI=OFF \
    -DZEMBRAKO_TESTS=OFF -DZEMBRAKO_BENCH=OFF -DZEMBRAKO_ASSERT=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target obj_fuzz morph_fuzz >/dev/null

mkdir -p build-fuzz/corpus build-fuzz/morph-corpus build-fuzz/crashes
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# fuzz NAME LOG ARGS...: runs build-fuzz/tests/fuzz/NAME for half the time.
fuzz() {
    local name=$1 log=$2
    shift 2
    local status=0
    build-fuzz/tests/fuzz/"$name" -max_total_time="$half" -timeout=20 -rss_limit_mb=2048 \
        -artifact_prefix=build-fuzz/crashes/"$name"- -print_final_stats=1 "$@" >"$log" 2>&1 || status=$?
    if [ "$status" != 0 ]; then
        tail -n 60 "$log" >&2
        echo "FAIL: $name found a fault; the input is in build-fuzz/crashes/ (log: $log)" >&2
        exit 1
    fi
    echo "$name:"
    grep -E '^stat::number_of_executed_units|^Done' "$log" || true
}

fuzz obj_fuzz build-fuzz/fuzz.log -max_len=16384 -dict=tests/fuzz/obj.dict \
    build-fuzz/corpus tests/corpus/obj samples
# note: a compressed file unpacks to far more than its size; no allocation
# may be much larger than the text it holds
fuzz morph_fuzz build-fuzz/morph-fuzz.log -max_len=16384 -malloc_limit_mb=128 -dict=tests/fuzz/morph.dict \
    build-fuzz/morph-corpus morphs/tests/data
echo "fuzzing for ${seconds} s found nothing"
