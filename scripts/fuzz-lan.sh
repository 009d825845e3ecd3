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
# A sign-in whose body nests arrays a hundred thousand levels deep, written here rather
# than kept in the repository: the reader must refuse it, never recurse on it.
if [ ! -f "$work/deep-login" ]; then
  python3 - "$work/deep-login" <<'PY'
import sys
body = '{"identifiant":"awa","x":' + '[' * 100000 + ']' * 100000 + '}'
head = 'POST /api/wifi/login HTTP/1.1\r\nContent-Length: %d\r\n\r\n' % len(body)
open(sys.argv[1], 'w').write(head + body)
PY
fi
export ASAN_OPTIONS="abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Inputs up to 256 KiB, so that deep nesting and long bodies are within reach.
"$build/lan_request_fuzz" -max_total_time="$seconds" -max_len=262144 -timeout=10 \
  -dict="$root/tests/fuzz/lan_request.dict" -artifact_prefix="$build/crashes/" "$work"
