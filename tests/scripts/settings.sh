#!/usr/bin/env bash
# The settings window across two runs of the game on one profile: the first sets every
# control and stores the record by closing the window, the second finds the values, the
# marks and the engine settings kept.
set -euo pipefail
game="$1"; scripts="$2"; work="$3"
rm -rf "$work"; mkdir -p "$work"
run() { "$game" --quiet --seed 4 --profile "$work/profile" --log "$work/$1.log" --script "$scripts/$1"; }
run settings_first.txt
run settings_second.txt
echo "settings: the second run found what the first stored"
