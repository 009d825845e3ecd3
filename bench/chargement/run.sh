#!/bin/sh
# What a phone downloads to open the join page from the office's sharing server, on a slow
# Wi-Fi (1.5 Mbit/s, 150 ms), first visit and second visit (the return after an idle
# sign-out): bytes transferred, requests, connections opened, time to a usable page.
# Builds the UI and the benchmark server (Release, build-bench-lan/) first;
# MAVELO_LAN_BENCH_SERVER=<path> uses another lan_bench_server.
set -e
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
if [ -z "${MAVELO_LAN_BENCH_SERVER:-}" ]; then
  [ -f dist/index.html ] || npm run build >/dev/null
  cmake -S . -B build-bench-lan -DCMAKE_BUILD_TYPE=Release -DMAVELO_BUILD_UI=OFF \
    -DMAVELO_BUILD_HOST=OFF -DBUILD_TESTING=OFF -DMAVELO_BUILD_BENCH=ON >/dev/null
  cmake --build build-bench-lan --target lan_bench_server -j2 >/dev/null
  export MAVELO_LAN_BENCH_SERVER="$root/build-bench-lan/lan_bench_server"
fi
exec npx vitest run --config bench/chargement/vitest.config.ts --reporter=default --silent=false "$@"
