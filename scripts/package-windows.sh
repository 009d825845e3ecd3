#!/usr/bin/env bash
# Builds the Windows installer, MAVELO-Civora-Pro-<version>-setup.exe, with makensis from
# the Windows build (see scripts/build-windows.sh).
#   scripts/package-windows.sh           builds the Windows program first, then the installer
#   scripts/package-windows.sh --built   makes the installer of the program already built
# The installer goes to $WINDOWS_BUILD_DIR/installer (default build-windows/installer).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${WINDOWS_BUILD_DIR:-build-windows}

if [ "${1:-}" != "--built" ]; then
  WINDOWS_BUILD_DIR=$BUILD_DIR scripts/build-windows.sh
elif ! command -v makensis >/dev/null 2>&1; then
  scripts/setup.sh windows
fi

script=$BUILD_DIR/packaging/installer.nsi
program=$BUILD_DIR/mavelo-civora.exe
for needed in "$script" "$program"; do
  [ -f "$needed" ] || { echo "package-windows: $needed is missing; build for Windows first" >&2; exit 1; }
done
# The program without its debugging information (the build keeps it).
mkdir -p "$BUILD_DIR/installer/programme"
x86_64-w64-mingw32-strip -o "$BUILD_DIR/installer/programme/mavelo-civora.exe" "$program"
installer=$(sed -n 's/^OutFile "\(.*\)"$/\1/p' "$script")
[ -n "$installer" ] || { echo "package-windows: no installer name in $script" >&2; exit 1; }
mkdir -p "$(dirname "$installer")"
rm -f "$installer"
makensis -V2 -INPUTCHARSET UTF8 "$script"
[ -s "$installer" ] || { echo "package-windows: makensis made no $installer" >&2; exit 1; }
echo "package-windows: $installer"
