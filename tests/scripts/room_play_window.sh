#!/usr/bin/env bash
# The three players of the room run (room_play_*.txt) each in a window of one virtual
# display (Xvfb, Mesa's software OpenGL): the scripts' "#window: COMMAND" lines become
# commands ("@" the pictures' folder), which take two screenshots in each window while all
# three fight the NPC, kept in WORK/shots. Skips (77) without xvfb-run.
#   room_play_window.sh GAME SERVER SCRIPTS WORK
set -euo pipefail
game="$1"; server="$2"; scripts="$3"; work="$4"
command -v xvfb-run >/dev/null || { echo "room play window: xvfb-run is missing (scripts/install-deps.sh installs xvfb)"; exit 77; }
rm -rf "$work"; mkdir -p "$work/shots" "$work/scripts"
for role in host ally invader; do
  sed -e "s|^#window: ||" -e "s|@/|$work/shots/|g" "$scripts/room_play_$role.txt" \
    > "$work/scripts/room_play_$role.txt"
done
# Mesa and SDL's D-Bus link keep allocations of their own at exit, which a sanitized game
# would report as its leaks.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
ROOM_GAMES_OPTIONS="--window --window-size 640x360" \
xvfb-run -a -s "-screen 0 1280x720x24" "$(dirname "$0")/room_games.sh" "$game" "$server" \
  "$work/scripts" "$work/run" - host=room_play_host.txt ally=room_play_ally.txt \
  invader=room_play_invader.txt
shots=$(find "$work/shots" -name '*.png' -size +1k | wc -l)
[ "$shots" -eq 6 ] || { echo "room play window: $shots screenshots of 6 in $work/shots"; exit 1; }
echo "room play window: two screenshots of each player's window in $work/shots"
