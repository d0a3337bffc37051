#!/usr/bin/env bash
# End-to-end check of `redirar-tool ghost` and `redirar-tool save`: round trips through
# the real binary, and every failure exits 1 with the error's text on standard error.
set -euo pipefail
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0

check() {  # check NAME ACTUAL EXPECTED
  if [ "$2" != "$3" ]; then
    echo "FAIL $1: expected [$3], got [$2]"
    failures=$((failures + 1))
  fi
}

fails() {  # fails NAME EXPECTED_STDERR ARGS...
  local name=$1 expected=$2 status=0
  shift 2
  "$tool" "$@" >/dev/null 2>stderr.txt || status=$?
  check "$name status" "$status" 1
  check "$name text" "$(cat stderr.txt)" "$expected"
}

cat >ghost.json <<'JSON'
{"start": [0, 1.5, 2, 3, 0, 0, 0, 1],
 "samples": [[0.02, 1.6, 2, 3.1, 0, 0.1, 0, 0.995], [0.04, 1.7, 2.0, 3.2, 0, 0.1, 0, 0.995], [0.06, 1.8, 2, 3.3, 0, 0.1, 0, 0.995]]}
JSON
"$tool" ghost encode ghost.json ghost.kxt
"$tool" ghost decode ghost.kxt >decoded.json
check "decode start" "$(grep '"start"' decoded.json)" '  "start": [0.0,1.5,2.0,3.0,0.0,0.0,0.0,1.0],'
check "decode compression" "$(grep '"compression"' decoded.json)" '  "compression": "lz4",'
# Printed floats read back as the same floats: a second pass changes nothing.
"$tool" ghost encode --compression none decoded.json again.kxt
"$tool" ghost decode again.kxt | sed 's/"none"/"lz4"/' >again.json
check "lossless JSON" "$(cmp -s decoded.json again.json && echo same)" same
base64 -w 76 ghost.kxt >ghost.b64
check "base64 decode" "$("$tool" ghost decode --base64 ghost.b64 | md5sum)" "$(md5sum <decoded.json)"
info=$("$tool" ghost info ghost.kxt)
check "info samples" "$(grep '^samples' <<<"$info")" "samples: 3"
check "info duration" "$(grep '^duration' <<<"$info")" "duration: 00:00.060 (0.060 s)"
check "info checksum" "$(grep -c '^checksum: ok' <<<"$info")" 1

cp ghost.kxt bad.kxt
printf '\x55' | dd of=bad.kxt bs=1 seek=30 conv=notrunc status=none
fails "checksum" "Invalid ghost file stream due to a checksum" ghost info bad.kxt
fails "checksum decode" "Invalid ghost file stream due to a checksum" ghost decode bad.kxt
head -c 60 ghost.kxt >short.kxt
fails "length" "Invalid ghost file stream due to a wrong length" ghost decode short.kxt
fails "magic" "Invalid ghost file stream due to a magic bytes" ghost decode ghost.json
fails "compression name" "Unknown compression zip (lz4 or none)" ghost encode --compression zip ghost.json out.kxt
fails "missing file" "Cannot read nowhere.kxt" ghost info nowhere.kxt
echo '{"start": [0, 1], "samples": []}' >short.json
fails "bad json" "Invalid ghost JSON short.json: a sample is an array of 8 numbers" ghost encode short.json out.kxt
echo 'not base64!' >text.b64
fails "bad base64" "Invalid Base64 text" ghost decode --base64 text.b64

cat >stats.json <<'JSON'
{"stats": [{"scene": "track-05", "topSpeed": 254.5, "startReaction": 0.215, "splits": [[2, 20.5], [3, 41.25]]}]}
JSON
"$tool" save encode stats.json save.kxs
check "save size" "$(stat -c %s save.kxs)" $((16 + 2 + 6 + 16 + 1 + 16))
"$tool" save decode save.kxs >save.json
check "save decode" "$(tr -d ' \n' <save.json)" \
  '{"stats":[{"id":5,"scene":"track-05","topSpeed":254.0,"startReaction":0.215,"splits":[[1,20.5],[2,41.25]]}]}'
echo '[{"id": 1, "scene": "track-01"}]' >tracks.json
fails "unknown id" "Unknown track 5" save decode --tracks tracks.json save.kxs
fails "unknown scene" "Unknown track track-05" save encode --tracks tracks.json stats.json out.kxs
cp save.kxs badsave.kxs
printf '\x7f' | dd of=badsave.kxs bs=1 seek=20 conv=notrunc status=none
fails "save checksum" "Invalid save file stream due to a checksum" save decode badsave.kxs
fails "save header" "Invalid save file stream due to a header" save decode ghost.kxt
echo '{"stats": [{"scene": "track-05", "topSpeed": 70000, "startReaction": 0, "splits": []}]}' >fast.json
"$tool" save encode fast.json fast.kxs 2>/dev/null && check "overflow status" 0 1
check "no partial file" "$(ls fast.kxs* 2>/dev/null | wc -l)" 0

[ "$failures" -eq 0 ] && echo "tool checks passed"
exit "$failures"
