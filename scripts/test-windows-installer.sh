#!/usr/bin/env bash
# The Windows installer under wine: a silent install for the user of the prefix puts the
# program, its uninstaller, a Start-menu shortcut and the uninstall entry in place; the
# installed program answers --version, and started with no browser in the prefix it says
# in French what to install and ends; a silent uninstall removes the program, its shortcut
# and its entry, and keeps the user's data.
# Usage: scripts/test-windows-installer.sh [build-windows]   (makes the installer first)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-${WINDOWS_BUILD_DIR:-build-windows}}
export WINEDEBUG=-all
export LANG=C.UTF-8 LC_ALL=C.UTF-8
export WINEPREFIX=$PWD/$BUILD_DIR/wine
# Nothing here may open a window that waits for a person.
unset DISPLAY WAYLAND_DISPLAY

fail() {
  echo "windows installer: $*" >&2
  exit 1
}

WINDOWS_BUILD_DIR=$BUILD_DIR scripts/package-windows.sh --built >/dev/null
version=$(sed -n 's/^ *"version": *"\([^"]*\)".*/\1/p' identity.json)
identifier=$(sed -n 's/^ *"identifier": *"\([^"]*\)".*/\1/p' identity.json)
installer=$BUILD_DIR/installer/MAVELO-Civora-Pro-$version-setup.exe
[ -f "$installer" ] || fail "no $installer"

if [ ! -f "$WINEPREFIX/system.reg" ]; then WINEARCH=win64 wineboot -i >/dev/null 2>&1 || true; fi
wineserver -p 2>/dev/null || true
work=$(mktemp -d)
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT

# The user's folders as the prefix sees them.
windows_folder() {
  local value
  value=$(timeout 60 wine cmd /c echo "%$1%" | tr -d '\r')
  winepath -u "$value" 2>/dev/null
}
local_data=$(windows_folder LOCALAPPDATA)
roaming=$(windows_folder APPDATA)
profile=$(windows_folder USERPROFILE)
[ -d "$local_data" ] && [ -d "$profile" ] || fail "no user folders in $WINEPREFIX"
program_dir="$local_data/Programs/MAVELO Civora Pro"
shortcut="$roaming/Microsoft/Windows/Start Menu/Programs/MAVELO Civora Pro.lnk"
uninstall_key="HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$identifier"

# The prefix links Documents to the Linux home folder: give it a folder of its own.
if [ -L "$profile/Documents" ]; then
  rm "$profile/Documents"
  mkdir "$profile/Documents"
fi

# A clean start, then the user's data from an earlier version.
rm -rf "$program_dir" "$shortcut"
timeout 60 wine reg delete "$uninstall_key" /f >/dev/null 2>&1 || true
data_file="$local_data/MAVELO/$identifier/navigateur/essai-installeur.txt"
document="$profile/Documents/MAVELO Civora Pro/essai-installeur.txt"
mkdir -p "$(dirname "$data_file")" "$(dirname "$document")"
echo "données" >"$data_file"
echo "document" >"$document"

# ---- silent install ----
timeout 120 wine "$installer" /S || fail "the silent install failed (status $?)"
for f in "$program_dir/mavelo-civora.exe" "$program_dir/desinstaller.exe" "$shortcut"; do
  [ -f "$f" ] || fail "not installed: $f"
done
entry=$(timeout 60 wine reg query "$uninstall_key" | tr -d '\r') || fail "no uninstall entry"
grep -q "DisplayVersion.*$version" <<<"$entry" || fail "uninstall entry without the version: $entry"
grep -q "Publisher.*MAVELO" <<<"$entry" || fail "uninstall entry without the publisher: $entry"
grep -q "QuietUninstallString.*desinstaller.exe\" /S" <<<"$entry" ||
  fail "uninstall entry without its silent form: $entry"

# ---- the installed program ----
answer=$(timeout 60 wine "$program_dir/mavelo-civora.exe" --version | tr -d '\r') ||
  fail "--version failed"
[ "$answer" = "MAVELO Civora Pro $version" ] || fail "--version printed: $answer"

status=0
timeout 60 wine "$program_dir/mavelo-civora.exe" >/dev/null 2>"$work/stderr" ||
  status=$?
[ $status -eq 1 ] || fail "started without a browser: status $status, expected 1"
grep -q "Installez Microsoft Edge" "$work/stderr" ||
  fail "no message about the missing browser: $(cat "$work/stderr")"

# ---- silent uninstall ----
# The uninstaller copies itself to a temporary folder, starts that copy and returns at
# once: wait until the copy has removed the program folder.
timeout 60 wine "$program_dir/desinstaller.exe" /S || fail "the silent uninstall failed (status $?)"
for _ in $(seq 1 600); do
  if [ ! -e "$program_dir" ]; then break; fi
  sleep 0.1
done
timeout 60 wineserver -w || true
[ ! -e "$program_dir" ] || fail "the program folder is still there: $(ls -A "$program_dir")"
[ ! -e "$shortcut" ] || fail "the shortcut is still there"
if timeout 60 wine reg query "$uninstall_key" >/dev/null 2>&1; then fail "the uninstall entry is still there"; fi
[ -f "$data_file" ] || fail "the user's data were removed"
[ -f "$document" ] || fail "the user's documents were removed"

rm -rf "$local_data/MAVELO/$identifier/navigateur/essai-installeur.txt" "$document"
echo "windows installer: silent install, --version, missing browser, silent uninstall keeping the data"
