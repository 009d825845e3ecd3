#!/usr/bin/env bash
# Builds the LAN request fuzzer with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# in build-fuzz/, then runs it for a bounded time.
# Usage: scripts/fuzz-lan.sh [seconds]   (default 60). Exits non-zero on a crash.
set -euo pipefail
seconds="${1:-60}"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"

CC=clang CXX=clang++ cmake -S "$root/tests/fuzz" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2

work="$build/corpus"
mkdir -p "$work" "$build/crashes"
cp -n "$root"/tests/fuzz/corpus/* "$work"/ 2>/dev/null || true
export ASAN_OPTIONS="abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
"$build/lan_request_fuzz" -max_total_time="$seconds" -max_len=8192 -timeout=10 \
  -artifact_prefix="$build/crashes/" "$work"
