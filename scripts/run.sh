#!/usr/bin/env bash
# Installs what is missing, builds the trainer, lays out the sample working
# directory and starts the trainer against the emulated model host.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j"$(nproc)"

# The working directory the programs share: work/ at the top of the checkout.
python3 tools/datagen/generate.py --out work --cache build/.datacache --host 127.0.0.1
python3 tools/datagen/validate.py work >/dev/null

echo
echo "Built into build/release/bin; sample working directory in work/. Not there yet:"
echo "the emulated model host and the trainer's windows, so nothing is started."
