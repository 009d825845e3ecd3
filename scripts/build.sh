#!/usr/bin/env bash
# Builds the UI and the desktop host (the UI build is embedded into the executable).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/env.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)"
