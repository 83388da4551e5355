#!/usr/bin/env bash
# Installs what is needed, builds ZEMBRAKO and starts it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh run
cmake -S . -B build -DZEMBRAKO_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" --target zembrako
exec build/zembrako "$@"
