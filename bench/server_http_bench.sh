#!/usr/bin/env bash
# The server's HTTP layer against nginx on the same machine, in the same run, with the
# same client (wrk) and the same TLS policy:
#   p50 of one request on one kept-alive connection (nginx: a 50-byte file; ours: /healthz,
#   on the handler pool, and /metrics, on the I/O thread)
#   /healthz and /metrics (nginx: the file) at 16 and 64 connections
#   a leaderboard page (20 rows) at 64 connections, and uploads of a time at 16
#   scale-out (scripts/scaleout, PostgreSQL): a leaderboard page through nginx with 1
#   and 2 server processes (each on cores of its own), against 1 process served directly
# It prints one table in Markdown and the load average before and after. Build the
# release server first (cmake --preset release && cmake --build --preset release
# --target redirar-server).
#   bench/server_http_bench.sh [BUILD_DIR]    (default build/release)
# Settings (environment): REDIRAR_BENCH_SECONDS per measurement (default 5),
# REDIRAR_BENCH_THREADS wrk threads (default 4), REDIRAR_BENCH_SKIP_SCALEOUT=1.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
bin=$build/bin/redirar-server
seconds=${REDIRAR_BENCH_SECONDS:-5}
threads=${REDIRAR_BENCH_THREADS:-4}
[ -x "$bin" ] || { echo "server_http_bench: $bin not found; build redirar-server first" >&2; exit 1; }
command -v wrk >/dev/null || { echo "server_http_bench: wrk not found (scripts/bootstrap)" >&2; exit 1; }
nginx_bin=$(command -v nginx || echo /usr/sbin/nginx)

work=$(mktemp -d /tmp/redirar-http-bench.XXXXXX)
chmod 755 "$work"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  [ -f "$work/nginx/nginx.pid" ] && kill "$(cat "$work/nginx/nginx.pid")" 2>/dev/null || true
  REDIRAR_SCALEOUT_DIR=$work/scaleout "$root/scripts/scaleout" stop >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
wait_for() {  # url [curl options...]
  for _ in $(seq 1 200); do
    curl -sf -o /dev/null "$@" && return 0
    sleep 0.05
  done
  echo "server_http_bench: $1 did not answer" >&2
  return 1
}
as_nginx_user() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u nobody -- "$@"; else "$@"; fi
}

openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 -addext "subjectAltName=IP:127.0.0.1" \
  -keyout "$work/key.pem" -out "$work/cert.pem" >/dev/null 2>&1
(umask 077 && openssl rand -hex 24 >"$work/password")
auth="Authorization: Basic $(printf 'game:%s' "$(cat "$work/password")" | base64 -w0)"
ciphers=ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384:ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305

# nginx: a static 50-byte file over TLS, as many workers as cores, keep-alive as ours.
nginx_port=$(free_port)
mkdir -p "$work/nginx/www"
printf '%049d\n' 0 >"$work/nginx/www/static.txt"
cp "$work/cert.pem" "$work/key.pem" "$work/nginx/"
cat >"$work/nginx/nginx.conf" <<EOF
worker_processes auto;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log warn;
events { worker_connections 4096; }
http {
  access_log off;
  client_body_temp_path $work/nginx/body;
  proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi;
  uwsgi_temp_path $work/nginx/uwsgi;
  scgi_temp_path $work/nginx/scgi;
  keepalive_requests 1000;
  server {
    listen 127.0.0.1:$nginx_port ssl;
    ssl_certificate $work/nginx/cert.pem;
    ssl_certificate_key $work/nginx/key.pem;
    ssl_protocols TLSv1.2 TLSv1.3;
    ssl_ciphers $ciphers;
    root $work/nginx/www;
  }
}
EOF
[ "$(id -u)" -eq 0 ] && chown -R nobody:nogroup "$work/nginx"
as_nginx_user "$nginx_bin" -p "$work/nginx" -c "$work/nginx/nginx.conf" -e "$work/nginx/error.log"
static="https://127.0.0.1:$nginx_port/static.txt"
wait_for "$static" --cacert "$work/cert.pem"

# Our server on SQLite, no rate limit and no per-address cap (one client address here).
port=$(free_port)
"$bin" serve --listen "127.0.0.1:$port" --store "sqlite:$work/store.db" --tls-cert "$work/cert.pem" \
  --tls-key "$work/key.pem" --api-user game --api-password-file "$work/password" \
  --content "$root/server/testdata" --tracks "$root/content/tracks" --rate-limit 0 \
  --max-connections-per-address 0 >"$work/server.log" 2>&1 &
pids+=($!)
ours="https://127.0.0.1:$port"
wait_for "$ours/healthz" --cacert "$work/cert.pem"

# 40 players with a time each, so a page of the board has its 20 rows; the last
# player's id and key make the uploads.
post() {  # url path body [header]
  curl -sf --cacert "$work/cert.pem" -H "$auth" -H 'Content-Type: application/json' ${4:+-H "$4"} -d "$3" "$1$2"
}
for i in $(seq 1 40); do
  player=$(post "$ours" /users/devices "{\"gid\":\"\",\"device_id\":\"bench-$i\",\"nickname\":\"P$i\",\"country\":\"1\",\"profile\":\"\",\"unlocked_tracks\":[1]}")
  id=$(python3 -c 'import json,sys; print(json.load(sys.stdin)["id"])' <<<"$player")
  key=$(python3 -c 'import json,sys; print(json.load(sys.stdin)["key"])' <<<"$player")
  race="{\"user\":$id,\"track\":1,\"time\":$((95000 + i)),\"split_times\":[],\"trophies\":[],\"coins\":[],\"ghost\":\"\"}"
  post "$ours" /finishedraces "$race" "X-Player-Key: $key" >/dev/null
done
page="/leaderboards/1?offset=0&limit=20&country="
cat >"$work/upload.lua" <<EOF
wrk.method = "POST"
wrk.body = '$race'
wrk.headers["Content-Type"] = "application/json"
wrk.headers["X-Player-Key"] = "$key"
EOF

# wrk's figures: "rps" requests a second, "p50" the median latency in µs; a run with a
# failed request or a non-2xx reply prints "failed" instead.
measure() {  # what connections url [wrk options...]
  local what=$1 connections=$2 url=$3
  shift 3
  local t=$threads
  [ "$connections" -lt "$t" ] && t=$connections
  local out
  out=$(wrk -t"$t" -c"$connections" -d"${seconds}s" --latency "$@" "$url" 2>&1)
  if grep -qE 'Non-2xx|Socket errors' <<<"$out"; then
    echo "failed"
    echo "$what: $out" >>"$work/failures"
    return
  fi
  case $what in
    rps) awk '/Requests\/sec/ {printf "%.0f", $2}' <<<"$out" ;;
    p50) awk '/^ +50%/ {v = $2; if (v ~ /ms$/) {sub(/ms/, "", v); v *= 1000} else if (v ~ /us$/) {sub(/us/, "", v)} else if (v ~ /s$/) {sub(/s/, "", v); v *= 1000000}; printf "%.0f", v}' <<<"$out" ;;
  esac
}
ratio() { python3 -c "import sys; a, b = sys.argv[1:]; print('%.2f×' % (float(a) / float(b)) if a.isdigit() and b.isdigit() and int(b) else '-')" "$1" "$2"; }

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores, $seconds s a measurement"
rows=()
row() { rows+=("| $1 | $2 | $3 | $4 |"); }
n1=$(measure p50 1 "$static"); o1=$(measure p50 1 "$ours/healthz")
row "One keep-alive request, p50 (µs; ours/nginx, lower is better)" "$n1" "$o1" "$(ratio "$o1" "$n1")"
# /healthz asks the store, so it runs on the handler pool; /metrics never does and is
# answered on its connection's I/O thread: the two show what each path costs.
m1=$(measure p50 1 "$ours/metrics" -H "$auth")
row "One keep-alive /metrics request, p50 (µs)" "$n1" "$m1" "$(ratio "$m1" "$n1")"
for c in 16 64; do
  n=$(measure rps "$c" "$static"); o=$(measure rps "$c" "$ours/healthz")
  row "/healthz at $c connections (requests/s)" "$n" "$o" "$(ratio "$o" "$n")"
  m=$(measure rps "$c" "$ours/metrics" -H "$auth")
  row "/metrics at $c connections (requests/s)" "$n" "$m" "$(ratio "$m" "$n")"
done
n=$(measure rps 64 "$static"); o=$(measure rps 64 "$ours$page" -H "$auth")
row "A leaderboard page at 64 connections (requests/s)" "$n" "$o" "$(ratio "$o" "$n")"
o=$(measure rps 16 "$ours/finishedraces" -H "$auth" -s "$work/upload.lua")
row "Uploads of a time at 16 connections (requests/s)" "-" "$o" "-"

if [ "${REDIRAR_BENCH_SKIP_SCALEOUT:-}" != 1 ]; then
  # Through nginx (server/deploy/nginx.conf) on PostgreSQL; its limits are opened wide
  # so they measure nothing here. Each server process gets cores of its own
  # (REDIRAR_BENCH_BACKEND_CORES, default 2), as if on a machine of its own, so that
  # what a second process adds is not taken from the first; nginx, PostgreSQL and wrk
  # share the rest.
  per=${REDIRAR_BENCH_BACKEND_CORES:-2}
  printf '%s\n' '#!/bin/sh' \
    "n=\$(cat '$work/pinned-count' 2>/dev/null || echo 0)" \
    "echo \$((n + 1)) >'$work/pinned-count'" \
    "exec taskset -c \$((n * $per))-\$((n * $per + $per - 1)) '$bin' \"\$@\"" >"$work/pinned-server"
  chmod +x "$work/pinned-server"
  scale() {  # servers -> "direct through"
    local dir=$work/scaleout
    rm -f "$work/pinned-count"
    REDIRAR_SCALEOUT_DIR=$dir REDIRAR_SCALEOUT_SERVERS=$1 REDIRAR_SCALEOUT_PORT=$(free_port) \
      REDIRAR_SCALEOUT_API_USER=game REDIRAR_SCALEOUT_RATE=1000000 REDIRAR_SCALEOUT_BURST=1000000 \
      REDIRAR_SERVER_BIN=$work/pinned-server REDIRAR_SERVER_CONTENT=$root/server/testdata \
      "$root/scripts/scaleout" start -- --tracks "$root/content/tracks" >"$work/scaleout.env" 2>"$work/scaleout.log" \
      || { cat "$work/scaleout.log" >&2; return 1; }
    # shellcheck disable=SC1091
    . "$work/scaleout.env"
    local a="Authorization: Basic $(printf 'game:%s' "$(cat "$API_PASSWORD_FILE")" | base64 -w0)"
    local direct="-"
    [ "$1" = 1 ] && direct=$(measure rps 64 "http://127.0.0.1:$SERVER_1_PORT$page" -H "$a")
    echo "$direct $(measure rps 64 "https://127.0.0.1:$PORT$page" -H "$a")"
    REDIRAR_SCALEOUT_DIR=$dir "$root/scripts/scaleout" stop >/dev/null 2>&1
  }
  read -r direct one <<<"$(scale 1)"
  read -r _ two <<<"$(scale 2)"
  row "Scale-out: 1 process directly, 1 through nginx (requests/s)" "$direct" "$one" "$(ratio "$one" "$direct")"
  row "Scale-out: 2 processes through nginx, against 1 (requests/s)" "$one" "$two" "$(ratio "$two" "$one")"
fi

echo
echo "| What | nginx (or the reference) | Our server | Ratio |"
echo "|---|---|---|---|"
printf '%s\n' "${rows[@]}"
echo
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
if [ -f "$work/failures" ]; then
  echo "some measurements failed:" >&2
  cat "$work/failures" >&2
  exit 1
fi
