#!/usr/bin/env bash
# Installs what is needed, builds ZEMBRAKO and zembrako-cli, and starts ZEMBRAKO.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh run
cmake -S . -B build -DZEMBRAKO_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" --target zembrako zembrako-cli
exec build/zembrako "$@"
