#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build/fuzz and runs each for the
# given number of seconds (default 60) over its seed corpus, the targets side
# by side (each is one process of its own), at most one per processor. Inputs
# found along the way are kept in build/fuzz/corpus/<target>; a crash leaves
# its input in build/fuzz/artifacts/ and fails the script. "build" in place
# of the seconds only builds the targets.
#   bash scripts/fuzz.sh [seconds|build]
set -uo pipefail
cd "$(dirname "$0")/.."
. scripts/build-flags.sh
seconds=${1:-60}
jobs=${ORVEN_FUZZ_JOBS:-$(nproc)}

generator=()
[ -e build/fuzz/CMakeCache.txt ] || ! command -v ninja >/dev/null || generator=(-G Ninja)
CC=clang CXX=clang++ cmake -S . -B build/fuzz "${generator[@]}" -DORVEN_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 1
cmake --build build/fuzz -j"$jobs" --target orven_fuzzers || exit 1
[ "$seconds" = build ] && exit 0

orven_sanitizer_options
mkdir -p build/fuzz/artifacts

# fuzz NAME CORPUS: runs one target and writes its summary to
# build/fuzz/NAME.result, whose first word after the name is FAILED when the
# target failed.
fuzz() {
  local name=$1 corpus=$2
  local found=build/fuzz/corpus/$name log=build/fuzz/$name.log status runs
  mkdir -p "$found"
  build/fuzz/bin/"$name" -max_total_time="$seconds" -print_final_stats=1 -timeout=20 \
    -rss_limit_mb=2560 -artifact_prefix=build/fuzz/artifacts/"$name"- \
    "$found" "$corpus" >"$log" 2>&1
  status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if [ $status -eq 0 ]; then
    echo "fuzz $name: ${runs:-?} executions in ${seconds} s, no finding" >build/fuzz/"$name".result
  else
    { echo "fuzz $name: FAILED after ${runs:-?} executions (exit $status); last lines of $log:"
      tail -40 "$log"; } >build/fuzz/"$name".result
  fi
}

names=()
while read -r name corpus; do
  [ -n "$name" ] || continue
  while (($(jobs -rp | wc -l) >= jobs)); do wait -n; done
  rm -f build/fuzz/"$name".result
  fuzz "$name" "$corpus" </dev/null &
  names+=("$name")
done <build/fuzz/fuzzers.txt
wait

rc=0
for name in "${names[@]}"; do
  result=build/fuzz/$name.result
  if [ -f "$result" ]; then cat "$result"; else echo "fuzz $name: FAILED, no result"; rc=1; fi
  grep -q "^fuzz $name: FAILED" "$result" 2>/dev/null && rc=1
done
exit $rc
