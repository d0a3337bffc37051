#!/usr/bin/env bash
# scripts/server as a developer runs it: on the port REDIRAR_SERVER_PORT names (its
# settings file written for that port), answering /healthz over its own certificate;
# on a port another program holds it gives up and says why.
#   server_script_test.sh BUILD_DIR
set -euo pipefail
build=$1
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
first=""
holder=""
cleanup() {
  local status=$?
  for p in $first $holder; do kill "$p" 2>/dev/null && wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
export REDIRAR_SERVER_DATA=$work/data REDIRAR_BUILD_DIR=$build
# No leak report from the server: it is stopped by a signal.
export ASAN_OPTIONS=detect_leaks=0

for attempt in 1 2 3 4 5; do
  port=$((20000 + RANDOM % 40000))
  REDIRAR_SERVER_PORT=$port "$root/scripts/server" >"$work/first.log" 2>&1 &
  first=$!
  for _ in $(seq 1 100); do
    curl -fsS --max-time 2 --cacert "$work/data/cert.pem" "https://localhost:$port/healthz" >/dev/null 2>&1 && break 2
    kill -0 "$first" 2>/dev/null || break
    sleep 0.1
  done
  kill "$first" 2>/dev/null || true
  wait "$first" 2>/dev/null || true
  first=""
done
[ -n "$first" ] || { cat "$work/first.log"; echo "FAIL: no server answered"; exit 1; }
grep -qx "listen = 127.0.0.1:$port" "$work/data/server.ini" || { cat "$work/data/server.ini"; echo "FAIL: settings not for $port"; exit 1; }

kill "$first"
wait "$first" 2>/dev/null || true
first=""

# Another program on the port (the server itself would share it with a second copy).
openssl s_server -quiet -accept "127.0.0.1:$port" -cert "$work/data/cert.pem" -key "$work/data/key.pem" \
  </dev/null >"$work/holder.log" 2>&1 &
holder=$!
for _ in $(seq 1 50); do
  curl -sk --max-time 1 "https://127.0.0.1:$port/" >/dev/null 2>&1 && break
  sleep 0.1
done
if REDIRAR_SERVER_PORT=$port timeout 60 "$root/scripts/server" >"$work/second.log" 2>&1; then
  echo "FAIL: a server started on a taken port"; exit 1
fi
grep -q "cannot listen on 127.0.0.1:$port: Address already in use" "$work/second.log" ||
  { cat "$work/second.log"; echo "FAIL: the server did not say why"; exit 1; }
echo ok
