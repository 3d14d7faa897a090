#!/usr/bin/env bash
# The world objects across two runs of the game on one profile: the first rests, trades,
# fights a boss and opens a gate; the second finds the wall down and the gate open. Options
# after the three paths (such as --frame-time) go to both runs.
set -euo pipefail
game="$1"; scripts="$2"; work="$3"; shift 3
options=("$@")
rm -rf "$work"; mkdir -p "$work"
run() { "$game" --quiet --seed 4 --profile "$work/profile" "${options[@]}" --script "$scripts/$1"; }
run world_objects_first.txt
run world_objects_second.txt
echo "world objects: the second run found the wall down and the gate open"
