#!/usr/bin/env bash
# Installs what is missing, builds the trainer, lays out the sample working
# directory and starts the trainer against the emulated model host.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j"$(nproc)"

echo
echo "Built into build/release/bin. Not there yet: the sample working directory,"
echo "the emulated model host and the trainer's windows, so nothing is started."
