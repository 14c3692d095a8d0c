#!/usr/bin/env bash
# Installs what is missing, builds the project twice (optimised, and with
# AddressSanitizer + UndefinedBehaviorSanitizer) and runs every test of both,
# then runs each fuzz target for about a minute (scripts/fuzz.sh) once the
# tests are over: one thing at a time, within the machine's processors.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh || exit 1
. scripts/build-flags.sh

# Builds and tests take one processor a job: a window test runs the
# trainer, its relays and the model host, and draws in software.
jobs=$(nproc)
# Ninja for a new build folder (one made with another generator keeps it);
# no benchmarks or helper programs, since no test runs them.
build() {  # build DIR cmake-args...
  local dir=$1; shift
  local generator=()
  [ -e "$dir/CMakeCache.txt" ] || generator=(-G Ninja)
  cmake -S . -B "$dir" "${generator[@]}" -DORVEN_WERROR=ON -DORVEN_BENCH=OFF -DORVEN_TOOLS=OFF \
    "$@" >/dev/null || return 1
  cmake --build "$dir" -j"$jobs"
}
build build/asan "${orven_asan_flags[@]}" || exit 1
build build/release "${orven_release_flags[@]}" || exit 1
bash scripts/fuzz.sh build >/dev/null || exit 1

# Window tests need an X server; start one when there is no display.
xvfb_pid=
if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 90 120); do
    [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] && continue
    Xvfb :$n -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=:$n
    break
  done
  for _ in $(seq 50); do [ -e /tmp/.X11-unix/X${DISPLAY#:} ] && break; sleep 0.1; done
fi
trap '[ -n "$xvfb_pid" ] && kill $xvfb_pid 2>/dev/null' EXIT

export ALSOFT_DRIVERS=null
export LIBGL_ALWAYS_SOFTWARE=1
orven_sanitizer_options

# Each step's header says when it began, so a slow step shows in the log.
step() { echo "=== $1 (at ${SECONDS} s) ==="; }
rc=0
step "formatting"
bash scripts/format.sh --check || rc=1
step "tests, sanitizer build"
ctest --test-dir build/asan --output-on-failure -j"$jobs" 2>&1 |
  tee build/asan/ctest.out || rc=1
step "tests, optimised build"
ctest --test-dir build/release --output-on-failure -j"$jobs" 2>&1 |
  tee build/release/ctest.out || rc=1
step "fuzzing, about 60 s a target"
bash scripts/fuzz.sh 60 2>&1 | tee build/fuzz/run.out || rc=1
# A log that shows only its end still names what failed, and where.
for b in asan release; do
  grep -A8 ': Failure$\|\*\*\*Timeout\|ERROR: AddressSanitizer\|runtime error:' build/$b/ctest.out |
    head -80 | sed "s|^|$b: |"
  grep -A200 'The following tests FAILED' build/$b/ctest.out | sed "s|^|$b: |"
done
step "end"
exit $rc
