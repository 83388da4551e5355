#!/usr/bin/env bash
# Installs what is needed, builds ZEMBRAKO and runs every test: the plain
# build, the same tests under AddressSanitizer and UndefinedBehaviorSanitizer,
# the desktop program under Xvfb, and the further steps in scripts/test.d/.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh test
jobs=$(nproc)

cmake -S . -B build -DZEMBRAKO_WERROR=ON -DZEMBRAKO_ASSERT=ON -DZEMBRAKO_BENCH=ON >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cmake -S . -B build-san -DZEMBRAKO_WERROR=ON -DZEMBRAKO_ASSERT=ON -DZEMBRAKO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build-san -j"$jobs"
(cd build-san && ctest --output-on-failure -j"$jobs" -LE gui)

for step in scripts/test.d/*.sh; do
  [ -e "$step" ] || continue
  echo "== $step"
  "$step"
done
echo "all tests passed"
