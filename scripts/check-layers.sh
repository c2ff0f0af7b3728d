#!/usr/bin/env bash
# Fails when a source file under src/ includes a header of a layer its own layer
# may not use, or a Qt header where Qt is not allowed. The allowed uses are the
# table in docs/architecture.md ("| layer | may use |").
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A allowed
while IFS='|' read -r _ layer uses _; do
  layer="$(echo "$layer" | tr -d ' ')"
  [[ -z "$layer" || "$layer" == "layer" || "$layer" == ---* ]] && continue
  allowed[$layer]=" $(echo "$uses" | tr ',' ' ') "
done < <(sed -n '/^| layer | may use |$/,/^$/p' docs/architecture.md)

if [[ ${#allowed[@]} -eq 0 ]]; then
  echo "check-layers: no table of allowed uses in docs/architecture.md" >&2
  exit 1
fi

status=0
for dir in src/*/; do
  layer="$(basename "$dir")"
  if [[ -z "${allowed[$layer]+set}" ]]; then
    echo "check-layers: src/$layer has no row in the table of docs/architecture.md" >&2
    status=1
    continue
  fi
  while IFS=: read -r file line text; do
    used="$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^/"]+)\/.*/\1/' <<<"$text")"
    [[ "$used" == "$layer" ]] && continue
    if [[ -n "${allowed[$used]+set}" && "${allowed[$layer]}" != *" $used "* ]]; then
      echo "$file:$line: layer $layer may not use $used: $text" >&2
      status=1
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' "$dir" || true)
  if [[ "${allowed[$layer]}" != *" Qt "* ]]; then
    while IFS= read -r hit; do
      echo "$hit: layer $layer may not use Qt" >&2
      status=1
    done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' "$dir" || true)
  fi
done
[[ $status -eq 0 ]] && echo "check-layers: every include keeps to the layers"
exit $status
