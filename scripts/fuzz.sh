#!/usr/bin/env bash
# Builds the fuzz targets in fuzz/ with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer), runs every regression input once, then fuzzes
# each target for a fixed time over its seed corpus. Fails on any finding.
#
#   bash scripts/fuzz.sh                      smoke run: 10 seconds per target
#   bash scripts/fuzz.sh 600                  10 minutes per target
#   bash scripts/fuzz.sh 3600 book profile    one hour each for two targets
#
# FUZZ_JOBS=N runs N targets at once (default 1); FUZZ_MAX_LEN caps the size of
# generated inputs (default 16384 bytes; regression inputs always run whole).
# The grown corpora, logs and
# any finding (crash-*, timeout-*, oom-*) stay in FUZZ_WORK (default
# build-fuzz/work), so a later campaign goes on from where one stopped.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-10}
shift || true
all=(book profile registry setup rename cli search)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all[@]}")
jobs=${FUZZ_JOBS:-1}
# A smoke run (a minute or less per target, as in CI) starts from a fixed seed,
# so a finding there shows again on the next run and on a developer's machine;
# a campaign draws a fresh seed. FUZZ_SEED sets one for either.
seed=${FUZZ_SEED:-}
[ -z "$seed" ] && [ "$seconds" -le 60 ] && seed=1
seed_args=()
[ -n "$seed" ] && seed_args=(-seed="$seed")
work=${FUZZ_WORK:-build-fuzz/work}
[[ $work = /* ]] || work=$PWD/$work

bash scripts/install-deps.sh fuzz
cxx=${FUZZ_CXX:-$(command -v clang++-14 || command -v clang++)}
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER="$cxx" -DBRISCA_BUILD_FUZZ=ON -DBRISCA_BUILD_GUI=OFF \
  -DBRISCA_BUILD_TESTS=OFF >/dev/null
cmake --build build-fuzz

# One target: its regression inputs once each, then the timed run. The first
# corpus folder is the working one libFuzzer adds to; the repository's seeds
# and regression inputs are only read.
run_target() {
  local name=$1
  local program=$PWD/build-fuzz/fuzz/${name}_fuzz
  local dir=$work/$name
  local inputs=$PWD/fuzz
  mkdir -p "$dir/corpus"
  # The targets work in a scratch folder of their own (in memory where the
  # system has one), removed here even when a finding ends the run.
  local scratch
  scratch=$(mktemp -d /dev/shm/brisca-fuzz.XXXXXX 2>/dev/null || mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  export BRISCA_FUZZ_TMP=$scratch
  cd "$dir"
  if ! "$program" -artifact_prefix="$dir/" "$inputs/regressions/$name"/* >"$dir/regressions.log" 2>&1; then
    echo "$name: a regression input fails; see $dir/regressions.log" >&2
    return 1
  fi
  if ! "$program" -max_total_time="$seconds" -max_len="${FUZZ_MAX_LEN:-16384}" -timeout=20 \
      "${seed_args[@]}" \
      -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$dir/" \
      "$dir/corpus" "$inputs/corpus/$name" "$inputs/regressions/$name" >"$dir/fuzz.log" 2>&1; then
    echo "$name: finding; see $dir/fuzz.log and $dir/" >&2
    tail -n 40 "$dir/fuzz.log" >&2
    return 1
  fi
  echo "$name: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$dir/fuzz.log" | grep -o '[0-9]*$') executions in ${seconds}s, no finding"
}

failed=0
pids=()
for name in "${targets[@]}"; do
  if [ ! -d "fuzz/corpus/$name" ]; then
    echo "unknown fuzz target \"$name\"; targets: ${all[*]}" >&2
    exit 2
  fi
  run_target "$name" &
  pids+=($!)
  if [ ${#pids[@]} -ge "$jobs" ]; then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
  fi
done
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
exit $failed
