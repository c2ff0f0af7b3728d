#!/usr/bin/env bash
# Fails when a C++ file of the tree differs from what the project's clang-format
# style (.clang-format) makes of it. The formatter is pinned to Debian's
# clang-format 14: another version lays some constructs out differently.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

readonly formatter=clang-format-14
if ! "$formatter" --version | grep -q "version 14\."; then
  echo "check-format: $formatter is not clang-format 14" >&2
  exit 1
fi

mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
"$formatter" --dry-run --Werror "${files[@]}"
echo "check-format: ${#files[@]} files keep the project's style"
