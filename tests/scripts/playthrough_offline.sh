#!/usr/bin/env bash
# The offline playthrough with a player's input only: a fresh profile played from the terms
# to a death at a boss and the rise at the shrine, then a second process on the same profile
# that finds the character as the first left it.
set -euo pipefail
game="$1"; scripts="$2"; work="$3"
rm -rf "$work"; mkdir -p "$work"
run() { "$game" --quiet --seed 2 --profile "$work/profile" --log "$work/$1.log" --script "$scripts/$1"; }
run playthrough_offline_first.txt
run playthrough_offline_second.txt
echo "offline playthrough: played from a fresh profile, found again by a second process"
