#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build/fuzz and runs each for the
# given number of seconds (default 60) over its seed corpus. Inputs found
# along the way are kept in build/fuzz/corpus/<target>; a crash leaves its
# input in build/fuzz/artifacts/ and fails the script.
#   bash scripts/fuzz.sh [seconds]
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=${ORVEN_FUZZ_JOBS:-4}

CC=clang CXX=clang++ cmake -S . -B build/fuzz -DORVEN_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 1
cmake --build build/fuzz -j"$jobs" --target orven_fuzzers || exit 1

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
mkdir -p build/fuzz/artifacts
rc=0
while read -r name corpus; do
  [ -n "$name" ] || continue
  found=build/fuzz/corpus/$name
  log=build/fuzz/$name.log
  mkdir -p "$found"
  build/fuzz/bin/"$name" -max_total_time="$seconds" -print_final_stats=1 -timeout=20 \
    -rss_limit_mb=2560 -artifact_prefix=build/fuzz/artifacts/"$name"- \
    "$found" "$corpus" >"$log" 2>&1
  status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if [ $status -eq 0 ]; then
    echo "fuzz $name: ${runs:-?} executions in ${seconds} s, no finding"
  else
    echo "fuzz $name: FAILED after ${runs:-?} executions (exit $status); last lines of $log:"
    tail -40 "$log"
    rc=1
  fi
done <build/fuzz/fuzzers.txt
exit $rc
