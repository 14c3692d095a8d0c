#!/usr/bin/env bash
# Installs what is missing, builds the trainer, lays out the sample working
# directory and starts the trainer against the emulated model host.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
bash scripts/deps.sh
. scripts/build-flags.sh
# Only what the run needs (the trainer, with ZUFFT, its relays and the
# emulated model host), in a folder of its own, optimised as the test
# script's optimised build is; no test program.
generator=()
[ -e build/run/CMakeCache.txt ] || generator=(-G Ninja)
cmake -S . -B build/run "${generator[@]}" -DORVEN_BENCH=OFF -DORVEN_TOOLS=OFF \
  "${orven_release_flags[@]}" >/dev/null
cmake --build build/run -j"$(nproc)" --target ORVEN Noxel Pilvar ZUFFT orven-modelhost
bin=$top/build/run/bin

# The working directory the programs share: work/ at the top of the checkout.
python3 tools/datagen/generate.py --out work --cache build/.datacache --host 127.0.0.1
python3 tools/datagen/validate.py work --host "$bin/orven-modelhost" >/dev/null

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT

# The emulated model host stands in for the remote model host on 127.0.0.1.
ready=$(mktemp)
rm -f "$ready"
"$bin/orven-modelhost" --address 127.0.0.1 --port 2525 --model work/SkyraneModel.def \
  --ready-file "$ready" &
pids+=($!)
for _ in $(seq 100); do [ -s "$ready" ] && break; sleep 0.1; done
if [ ! -s "$ready" ]; then
  echo "run.sh: the emulated model host did not start (is 127.0.0.1:2525 in use?)" >&2
  exit 1
fi
rm -f "$ready"

# Without a display the trainer still runs, on a virtual screen.
if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 50 80); do
    [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] && continue
    Xvfb :$n -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    pids+=($!)
    export DISPLAY=:$n
    break
  done
  for _ in $(seq 50); do [ -e /tmp/.X11-unix/X${DISPLAY#:} ] && break; sleep 0.1; done
  echo "No display: the trainer runs on the virtual screen $DISPLAY" \
       "(look at it with: DISPLAY=$DISPLAY import -window root shot.png)."
fi

cd work
"$bin/ORVEN"
