#!/usr/bin/env bash
# Builds everything and runs every test; prints ctest's summary.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBRISCA_BUILD_TESTS=ON
cmake --build build
ctest --test-dir build --output-on-failure -j"$(nproc)" "$@"
