#!/usr/bin/env bash
# LAN sharing server benchmark, measured side by side in one run on loopback with wrk,
# one new connection per request (Connection: close):
#   1. this server vs nginx serving the same index.html,
#   2. this server's /api/wifi/info,
#   3. latency of /api/wifi/snapshot with RECORDS records (default 10000), with one
#      client and with several waiting clients;
#   4. bytes a phone receives per 4-second poll of an unchanged copy: the whole copy, as
#      before, and the conditional request (If-None-Match -> 304), with its latency.
# Usage: bench/lan/run.sh [seconds per run, default 5]
set -euo pipefail
secs="${1:-5}"
records="${RECORDS:-10000}"
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$root/build-bench-lan"

need() { command -v "$1" >/dev/null 2>&1 || { sudo apt-get install -y "$2" >/dev/null; }; }
need wrk wrk
[ -x /usr/sbin/nginx ] || command -v nginx >/dev/null 2>&1 || sudo apt-get install -y nginx-light >/dev/null
nginx_bin="$(command -v nginx || echo /usr/sbin/nginx)"

# ---- build (Release, its own folder) ----
[ -f "$root/dist/index.html" ] || (cd "$root" && npm run build >/dev/null)
# The benchmark is a CMake target, so it links whatever the libraries need.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DMAVELO_BUILD_UI=OFF \
  -DMAVELO_BUILD_HOST=OFF -DBUILD_TESTING=OFF -DMAVELO_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target lan_bench_server -j2 >/dev/null

tmp="$(mktemp -d)"
cleanup() {
  [ -n "${nginx_pid:-}" ] && kill "$nginx_pid" 2>/dev/null || true
  [ -n "${server_pid:-}" ] && kill "$server_pid" 2>/dev/null || true
  exec 3>&- 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# ---- this server ----
mkfifo "$tmp/in"
"$build/lan_bench_server" "$(free_port)" "$records" <"$tmp/in" >"$tmp/server.out" &
server_pid=$!
exec 3>"$tmp/in"
for _ in $(seq 50); do [ -s "$tmp/server.out" ] && break; sleep 0.1; done
read -r port token <"$tmp/server.out"

# ---- nginx on the same dist/ ----
nport="$(free_port)"
mkdir -p "$tmp/nginx/logs"
cat >"$tmp/nginx/nginx.conf" <<CONF
worker_processes 2;
daemon off;
pid $tmp/nginx/nginx.pid;
error_log $tmp/nginx/logs/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path $tmp/nginx/body;
  proxy_temp_path $tmp/nginx/proxy;
  fastcgi_temp_path $tmp/nginx/fastcgi;
  uwsgi_temp_path $tmp/nginx/uwsgi;
  scgi_temp_path $tmp/nginx/scgi;
  types { text/html html; }
  server {
    listen 127.0.0.1:$nport;
    root $root/dist;
    add_header Cache-Control no-store;
  }
}
CONF
"$nginx_bin" -p "$tmp/nginx" -c "$tmp/nginx/nginx.conf" 2>/dev/null &
nginx_pid=$!
sleep 0.5

rps() { # url [extra wrk args...] -> requests/s
  local url="$1"; shift
  wrk -t2 -c16 -d"${secs}s" -H 'Connection: close' "$@" "$url" | awk '/Requests\/sec/ {print $2}'
}
lat() { # connections url -> "avg p50 p99"
  local c="$1" url="$2"
  wrk -t1 -c"$c" -d"${secs}s" --latency -H 'Connection: close' \
    -H "Authorization: Bearer $token" "$url" |
    awk '/^    Latency/ {avg=$2} /^ +50%/ {p50=$2} /^ +99%/ {p99=$2} /Requests\/sec/ {r=$2}
         END {print avg, p50, p99, r}'
}

size_ours=$(curl -s "http://127.0.0.1:$port/index.html" | wc -c)
size_nginx=$(curl -s "http://127.0.0.1:$nport/index.html" | wc -c)
snap_bytes=$(curl -s -H "Authorization: Bearer $token" "http://127.0.0.1:$port/api/wifi/snapshot" | wc -c)

echo "index.html: ${size_ours} bytes (this server), ${size_nginx} bytes (nginx); snapshot: ${snap_bytes} bytes, ${records} records"
ours=$(rps "http://127.0.0.1:$port/index.html")
theirs=$(rps "http://127.0.0.1:$nport/index.html")
info=$(rps "http://127.0.0.1:$port/api/wifi/info")
echo "GET /index.html   this server: ${ours} req/s   nginx: ${theirs} req/s   ratio: $(python3 -c "print(f'{$ours/$theirs:.2f}')")"
echo "GET /api/wifi/info this server: ${info} req/s   ratio to nginx index.html: $(python3 -c "print(f'{$info/$theirs:.2f}')")"
read -r a1 m1 p1 r1 <<<"$(lat 1 "http://127.0.0.1:$port/api/wifi/snapshot")"
read -r a8 m8 p8 r8 <<<"$(lat 8 "http://127.0.0.1:$port/api/wifi/snapshot")"
echo "GET /api/wifi/snapshot, 1 client:  avg ${a1}  p50 ${m1}  p99 ${p1}  (${r1} req/s)"
echo "GET /api/wifi/snapshot, 8 clients: avg ${a8}  p50 ${m8}  p99 ${p8}  (${r8} req/s)"

# ---- one poll of an unchanged copy: whole answer vs conditional answer (headers included) ----
snap="http://127.0.0.1:$port/api/wifi/snapshot"
etag=$(curl -s -D - -o /dev/null -H "Authorization: Bearer $token" "$snap" | awk 'tolower($1)=="etag:" {print $2}' | tr -d '\r')
full=$(curl -s -D - -H "Authorization: Bearer $token" "$snap" | wc -c)
cond=$(curl -s -D - -H "Authorization: Bearer $token" -H "If-None-Match: $etag" "$snap" | wc -c)
cond_status=$(curl -s -o /dev/null -w '%{http_code}' -H "Authorization: Bearer $token" -H "If-None-Match: $etag" "$snap")
echo "poll of an unchanged copy, ${records} records: whole copy ${full} bytes; conditional (${cond_status}) ${cond} bytes; ratio $(python3 -c "print(f'{$full/$cond:.0f}')")x; per phone per hour at one poll / 4 s: $(python3 -c "print(f'{$full*900/1e6:.1f} MB vs {$cond*900/1e6:.2f} MB')")"
lat_cond() { # connections -> "avg p50 p99 req/s"
  wrk -t1 -c"$1" -d"${secs}s" --latency -H 'Connection: close' \
    -H "Authorization: Bearer $token" -H "If-None-Match: $etag" "$snap" |
    awk '/^    Latency/ {avg=$2} /^ +50%/ {p50=$2} /^ +99%/ {p99=$2} /Requests\/sec/ {r=$2}
         END {print avg, p50, p99, r}'
}
read -r ca1 cm1 cp1 cr1 <<<"$(lat_cond 1)"
read -r ca8 cm8 cp8 cr8 <<<"$(lat_cond 8)"
echo "GET /api/wifi/snapshot conditional, 1 client:  avg ${ca1}  p50 ${cm1}  p99 ${cp1}  (${cr1} req/s)"
echo "GET /api/wifi/snapshot conditional, 8 clients: avg ${ca8}  p50 ${cm8}  p99 ${cp8}  (${cr8} req/s)"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
