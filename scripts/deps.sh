#!/usr/bin/env bash
# Installs the Debian packages the project needs that are not installed yet.
# Runs as root without prompting; does nothing when everything is there.
set -euo pipefail

packages=(
  # toolchain
  g++ cmake make ninja-build mold pkg-config git clang-format
  # fuzzing: libFuzzer from clang, in a build folder of its own
  clang libclang-rt-14-dev
  # the trainer's libraries
  libfltk1.3-dev libgl1-mesa-dev libglu1-mesa-dev libopenal-dev libjpeg-dev libpng-dev
  zlib1g-dev libavcodec-dev libavformat-dev libswscale-dev libespeak-ng-dev
  # tests, benchmarks, sample data and headless windows
  googletest libgtest-dev libbenchmark-dev libfftw3-dev libkissfft-dev
  xvfb xfonts-base xdotool x11-utils imagemagick ffmpeg fonts-dejavu-core espeak-ng libgl1-mesa-dri
  python3 procps iproute2
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "deps.sh: missing packages and not root; install them first: ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi
