#!/usr/bin/env bash
# Sets everything up, builds, then runs the linters and every test suite:
# C++ (ctest), UI unit (vitest), browser end-to-end (Chromium), desktop end-to-end
# (the real window under Xvfb), the Windows build under wine, and the LAN request fuzzer for
# a bounded time.
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test || exit 1
. scripts/env.sh

BUILD_DIR=${BUILD_DIR:-build}
FUZZ_SECONDS=${FUZZ_SECONDS:-60}
passed=0
failed=0
failures=()

step() {
  local name=$1
  shift
  echo
  echo "==== $name"
  local start=$SECONDS
  if "$@"; then
    passed=$((passed + 1))
    echo "==== $name: ok ($((SECONDS - start)) s)"
  else
    failed=$((failed + 1))
    failures+=("$name")
    echo "==== $name: FAILED ($((SECONDS - start)) s)"
  fi
}

cpp_sources() { git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tools/*.cpp'; }
# The Linux build's sources: the Windows files are compiled (with warnings) by the cross build.
tidy_sources() { git ls-files 'src/*.cpp' ':!:src/*_windows.cpp'; }

build() { BUILD_DIR=$BUILD_DIR scripts/build.sh; }
clang_format() { cpp_sources | xargs clang-format --dry-run --Werror; }
clang_tidy() { tidy_sources | xargs -P 2 -n 4 clang-tidy -p "$BUILD_DIR" --quiet; }
ctest_run() { ctest --test-dir "$BUILD_DIR" --output-on-failure -j 2; }
# The host built for Windows: every C++ test under wine, the sharing server under wine
# answering a Linux client, and the installer's silent install and uninstall.
windows() {
  MAVELO_SKIP_SETUP=1 MAVELO_UI_BUILT=1 scripts/build-windows.sh --test &&
    scripts/test-windows-server.sh && scripts/test-windows-installer.sh
}
fuzz() {
  if [ -x scripts/fuzz-lan.sh ]; then scripts/fuzz-lan.sh "$FUZZ_SECONDS"; else echo "no fuzz target"; fi
}

step "build" build
if [ "${failures[*]:-}" = "build" ]; then
  echo "suites: $passed passed, $failed failed"
  exit 1
fi
step "typescript" npx tsc --noEmit -p tsconfig.json
step "eslint" npx eslint --no-error-on-unmatched-pattern ui e2e bench
step "prettier" npm run --silent format:check
step "clang-format" clang_format
step "clang-tidy" clang_tidy
step "c++ tests" ctest_run
step "ui unit tests" npx vitest run
# Seeded schedules of the whole Wi-Fi sharing protocol (12 x 150 steps, under a minute);
# longer runs on demand with bench/partage/run.sh.
step "sharing simulation" env BUILD_DIR="$BUILD_DIR" npx vitest run --config e2e/vitest.partage.config.ts
step "browser end-to-end" npx vitest run --config e2e/vitest.browser.config.ts
step "desktop end-to-end" env MAVELO_BINARY="$PWD/$BUILD_DIR/mavelo-civora" npx vitest run --config e2e/vitest.desktop.config.ts
step "windows" windows
step "debian package" env BUILD_DIR="$BUILD_DIR" scripts/test-package.sh --built
step "lan fuzzing" fuzz

echo
if [ $failed -gt 0 ]; then echo "failed: ${failures[*]}"; fi
echo "suites: $passed passed, $failed failed"
[ $failed -eq 0 ]
