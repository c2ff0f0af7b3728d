#!/usr/bin/env bash
# Builds the viewer and starts it on the shipped default book.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug
cmake --build build
if [ -x build/brisca ]; then
  exec build/brisca "$@"
fi
exec build/brisca-book pages build/data/ミルテ.txt
