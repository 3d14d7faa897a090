#!/usr/bin/env bash
# Games in one room of one tharnvale-server, each a guest account with its own profile
# playing in real time, each driven by its own script; every script waits on conditions, and
# each run must end with status 0 within two minutes. Given a relay (else "-"), the games
# reach the rooms through it (tests/tools/lossy_relay: 5% of datagrams dropped, the rest
# 100 ms late) and must end the same way. SIGTERM then drains the server with status 0.
# ROOM_GAMES_OPTIONS adds options to every game (a window, its size).
#   room_games.sh GAME SERVER SCRIPTS WORK RELAY|- NAME=SCRIPT...
set -euo pipefail
game="$1"; server="$2"; scripts="$3"; work="$4"; relay="$5"; shift 5
[ "$relay" = "-" ] && relay=""
limit=120
rm -rf "$work"; mkdir -p "$work"
"$server" --db-port 0 --room-port 0 --keys "$work/keys" --store "$work/tree.sqlite3" \
  > "$work/server.out" &
pid=$!
runs=()
cleanup() {
  for r in "${runs[@]}"; do kill -9 "$r" 2>/dev/null || true; done
  kill -9 $pid 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 100); do grep -q '^room-port ' "$work/server.out" && break; sleep 0.1; done
db=$(sed -n 's/^db-port //p' "$work/server.out")
rooms=$(sed -n 's/^room-port //p' "$work/server.out")
[ -n "$db" ] && [ -n "$rooms" ] || { echo "the server printed no ports"; exit 1; }
# The games' room port: the server's, or the relay's in front of it.
room=$rooms
if [ -n "$relay" ]; then
  "$relay" --to "127.0.0.1:$rooms" --seed 7 > "$work/relay.out" 2> "$work/relay.err" &
  relay_pid=$!
  runs+=($relay_pid)
  for _ in $(seq 100); do grep -q '^relay-port ' "$work/relay.out" && break; sleep 0.05; done
  room=$(sed -n 's/^relay-port //p' "$work/relay.out")
  [ -n "$room" ] || { echo "the relay printed no port"; exit 1; }
fi
# Lines "#plain: COMMAND" are checks that only the plain headless run of an unsanitized
# build makes (ROOM_GAMES_TIMING_CHECKS=1): through the relay, in a window or at the
# sanitizers' pace, whose blow lands first varies with the lag and the frame rate.
plain=""
[ -z "$relay" ] && [ -z "${ROOM_GAMES_OPTIONS:-}" ] && [ "${ROOM_GAMES_TIMING_CHECKS:-}" = 1 ] && plain=1
mkdir -p "$work/scripts"
names=(); games=()
for pair in "$@"; do
  name="${pair%%=*}"; script="${pair#*=}"
  if [ -n "$plain" ]; then
    sed 's/^#plain: //' "$scripts/$script" > "$work/scripts/$script"
  else
    cp "$scripts/$script" "$work/scripts/$script"
  fi
  # shellcheck disable=SC2086 # the options are words
  timeout "$limit" "$game" --quiet --realtime ${ROOM_GAMES_OPTIONS:-} --profile "$work/$name" --log "$work/$name.log" \
    --database-server "127.0.0.1:$db" --room-server "127.0.0.1:$room" \
    --server-key "$work/keys/server.pub" --script "$work/scripts/$script" &
  names+=("$name"); games+=($!); runs+=($!)
done
failed=0
for i in "${!games[@]}"; do
  status=0; wait "${games[$i]}" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "the ${names[$i]}'s run exited $status"; tail -25 "$work/${names[$i]}.log"; failed=1
  fi
done
# Each player's character is built on the others' devices from its own stored look, and no
# stream drops what an honest peer sent.
for name in "${names[@]}"; do
  if grep -q "stream: dropped" "$work/$name.log"; then
    echo "the $name's game dropped what a peer sent"
    grep "stream: dropped" "$work/$name.log" | head -3; failed=1
  fi
  if grep -q "the appearance does not parse" "$work/$name.log"; then
    echo "the $name's game built another player with a default look"
    grep "the appearance does not parse" "$work/$name.log" | head -3; failed=1
  fi
done
kill -TERM $pid
status=0; wait $pid || status=$?
if [ -n "$relay" ]; then
  kill -TERM "$relay_pid"; wait "$relay_pid" || true
  grep '^relay-dropped' "$work/relay.out" || true
fi
trap - EXIT
cleanup
[ "$failed" -eq 0 ] || exit 1
[ "$status" -eq 0 ] || { echo "the server exited $status after SIGTERM"; exit 1; }
echo "room games: ${names[*]} each ended well"
