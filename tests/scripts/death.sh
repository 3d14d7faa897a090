#!/usr/bin/env bash
# The player's death across three runs of the game on one profile: the first is killed at a
# shrine and dies with it (SIGKILL) once the killed status is stored; the second finds the
# death at the world entry, rises by the rewarded video, dies again and returns to the
# shrine; the third finds the character alive there, after one penalty.
set -uo pipefail
game="$1"; scripts="$2"; work="$3"
rm -rf "$work"; mkdir -p "$work"
run() { "$game" --quiet --seed 4 --profile "$work/profile" --log "$work/$1.log" --script "$scripts/$1"; }
run death_first.txt
status=$?
if [ "$status" -ne 137 ]; then
    echo "death: the first run ended with status $status, not by its SIGKILL (137)"
    exit 1
fi
run death_second.txt || exit 1
run death_third.txt || exit 1
echo "death: the stored death was resumed, paid for once and left behind at the shrine"
