#!/usr/bin/env bash
# The package's figures, in one run: the sizes of the shipped story's folder, .tar.gz and .deb,
# the time of `huaben --package --deb`, and the start to the home screen of the packaged game in
# a clean Debian 12 root against BUILD's own program on this machine (best of seven each).
#
#   bench/package_figures.sh [BUILD]    BUILD defaults to build-release, made here as a Release build
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-release}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DHUABEN_BENCH=OFF >/dev/null
fi
targets=(huaben)
grep -q 'huaben-window' "$build/Makefile" 2>/dev/null && targets+=(huaben-window)
cmake --build "$build" -j 6 --target "${targets[@]}" >/dev/null
scripts/test-package "$build" | sed -n '/^== figures/,$p'
