#!/usr/bin/env bash
# Four games started at once on a fresh data directory, racing the same track so that
# they reach for the device id at about the same moment: they must settle on one
# device profile, so every record lands in the one profile directory.
#   first_starts_test.sh GAME_BINARY
set -euo pipefail
game=$1
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
pids=()
for game_number in 1 2 3 4; do
  "$game" race --track 01 --seed 1 --data-dir "$data" --log-level warning >"$data.$game_number.log" 2>&1 &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
for game_number in 1 2 3 4; do
  [ $status -eq 0 ] || cat "$data.$game_number.log"
  rm -f "$data.$game_number.log"
done
[ $status -eq 0 ] || { echo "FAIL: a race failed"; exit 1; }
# Beside the profile only the collision trees the races keep for the next ones.
profiles=$(find "$data" -mindepth 1 -maxdepth 1 -type d ! -name collision-trees | wc -l)
[ "$profiles" -eq 1 ] || { ls -la "$data"; echo "FAIL: $profiles profile directories"; exit 1; }
profile=$(find "$data" -mindepth 1 -maxdepth 1 -type d ! -name collision-trees)
[ "$(basename "$profile")" = "$(head -n 1 "$data/device-id")" ] || { echo "FAIL: the profile is not the device id's"; exit 1; }
[ -f "$profile/playerStats-track-01.dat" ] && [ -f "$profile/track-01-playerBest.dat" ] ||
  { ls -la "$profile"; echo "FAIL: the races' record and ghost are not in the profile"; exit 1; }
echo ok
