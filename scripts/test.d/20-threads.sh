#!/usr/bin/env bash
# The OBJ reader's tests under ThreadSanitizer: the reader is the part of
# the program that runs threads, so only its tests are built this way.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S . -B build-tsan -DZEMBRAKO_THREADSAN=ON -DZEMBRAKO_GUI=OFF -DZEMBRAKO_BENCH=OFF \
      -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build-tsan -j"$(nproc)" --target mesh_tests
# note: older ThreadSanitizer runtimes cannot map their shadow memory under
# the address randomisation of newer kernels; setarch -R turns it off
TSAN_OPTIONS=halt_on_error=1 setarch "$(uname -m)" -R build-tsan/mesh/tests/mesh_tests \
    --gtest_filter='*Reader*:*Corpus*:*Changing*' --gtest_brief=1
