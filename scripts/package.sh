#!/usr/bin/env bash
# Builds the application, then its Debian package; prints the package's path.
# Usage: scripts/package.sh [--built]   (--built: the build is up to date, package only)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
if [ "${1:-}" != "--built" ]; then BUILD_DIR=$BUILD_DIR scripts/build.sh >&2; fi
log=$(cd "$BUILD_DIR" && cpack -G DEB)
echo "$log" >&2
deb=$(echo "$log" | sed -n 's/^CPack: - package: \(.*\.deb\) generated\.$/\1/p' | tail -n 1)
[ -f "$deb" ] || { echo "package: no .deb was generated" >&2; exit 1; }
echo "$deb"
