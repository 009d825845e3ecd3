#!/usr/bin/env bash
# The sharing server built for Windows, run under wine, seen from Linux over loopback: it
# serves the UI page and /api/wifi/info, and keeps its sessions in a state file under the
# profile of a Windows user whose name is not ASCII ("Zoë-李": C:\users\Zoë-李\AppData\Local),
# from which a second start reads them back.
# Usage: scripts/test-windows-server.sh [build-windows]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-${WINDOWS_BUILD_DIR:-build-windows}}
server=$BUILD_DIR/lan_bench_server.exe
export WINEDEBUG=-all
export LANG=C.UTF-8 LC_ALL=C.UTF-8  # wine reads names as UTF-8
# A prefix of its own, made for a user whose name wine takes from USER.
export WINEPREFIX=$PWD/$BUILD_DIR/wine-zoe
export USER="Zoë-李"
if [ ! -f "$WINEPREFIX/system.reg" ]; then WINEARCH=win64 wineboot -i >/dev/null 2>&1 || true; fi
state="$WINEPREFIX/drive_c/users/$USER/AppData/Local/MAVELO/com.mavelo.civora/wifi_state.json"
[ -d "$WINEPREFIX/drive_c/users/$USER" ] || { echo "windows server: no profile for $USER" >&2; exit 1; }
rm -f "$state"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "windows server: $*" >&2
  exit 1
}

# Starts the server on a free port; sets port, token, and the pipe that keeps it running.
start_server() {
  : >"$work/out"
  exec {keep}> >(timeout 120 wine "$server" 0 3 --state >"$work/out" 2>"$work/err")
  for _ in $(seq 1 600); do
    if [ -s "$work/out" ]; then break; fi
    sleep 0.1
  done
  read -r port token <"$work/out" || fail "no answer from the server: $(cat "$work/err")"
  token=${token%$'\r'}  # a Windows program ends its lines with CR LF
  [ -n "$token" ] || fail "no session token"
}

stop_server() {
  exec {keep}>&-
  for _ in $(seq 1 100); do
    if ! curl -s -o /dev/null "http://127.0.0.1:$port/api/wifi/info"; then return 0; fi
    sleep 0.1
  done
  fail "the server did not stop"
}

start_server
page=$(curl -sf "http://127.0.0.1:$port/") || fail "GET / failed"
grep -q "<html" <<<"$page" || fail "GET / is not the UI page"
info=$(curl -sf "http://127.0.0.1:$port/api/wifi/info") || fail "GET /api/wifi/info failed"
grep -q '"app_nom"' <<<"$info" || fail "unexpected /api/wifi/info: $info"
[ -f "$state" ] || fail "no state file at $state"
grep -q "$token" "$state" || fail "the state file does not hold the session"
first_token=$token
stop_server

# A second process reads the state file back: the first session still opens the snapshot.
start_server
status=$(curl -s -o /dev/null -w '%{http_code}' -H "Authorization: Bearer $first_token" \
  "http://127.0.0.1:$port/api/wifi/snapshot")
[ "$status" = 200 ] || fail "the session was not read back (HTTP $status)"
stop_server
echo "windows server: UI, info and state file under \"Zoë-李\" checked over loopback"
