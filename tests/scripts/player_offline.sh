#!/usr/bin/env bash
# The player operations offline across two runs of the game on one profile: the first
# creates and plays a character, the second finds everything the first stored.
set -euo pipefail
game="$1"; scripts="$2"; work="$3"
rm -rf "$work"; mkdir -p "$work"
run() { "$game" --quiet --seed 4 --profile "$work/profile" --script "$scripts/$1"; }
run player_offline_first.txt
run player_offline_second.txt
echo "offline player: the second run found what the first stored"
