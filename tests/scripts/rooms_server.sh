#!/usr/bin/env bash
# Two games meet in a room of one tharnvale-server: each signs in to the database, gets a
# ticket for its new character and connects to the rooms; the host makes a room, the guest
# sees it in the lobby and joins, each hears the other's event, the master passes to the
# guest when the host leaves. SIGTERM drains the server with status 0.
set -euo pipefail
game="$1"; server="$2"; scripts="$3"; work="$4"
rm -rf "$work"; mkdir -p "$work"
"$server" --db-port 0 --room-port 0 --keys "$work/keys" --store "$work/tree.sqlite3" \
  > "$work/server.out" &
pid=$!
trap 'kill -9 $pid 2>/dev/null || true' EXIT
for _ in $(seq 100); do grep -q '^room-port ' "$work/server.out" && break; sleep 0.1; done
db=$(sed -n 's/^db-port //p' "$work/server.out")
rooms=$(sed -n 's/^room-port //p' "$work/server.out")
[ -n "$db" ] && [ -n "$rooms" ] || { echo "the server printed no ports"; exit 1; }
run() {
  "$game" --quiet --profile "$work/$1" --log "$work/$1.log" \
    --database-server "127.0.0.1:$db" --room-server "127.0.0.1:$rooms" \
    --server-key "$work/keys/server.pub" --script "$scripts/$2"
}
run host rooms_host.txt & host=$!
run guest rooms_guest.txt & guest=$!
hs=0; wait $host || hs=$?
gs=0; wait $guest || gs=$?
[ "$hs" -eq 0 ] || { echo "the host's run exited $hs"; tail -20 "$work/host.log"; exit 1; }
[ "$gs" -eq 0 ] || { echo "the guest's run exited $gs"; tail -20 "$work/guest.log"; exit 1; }
# On the embedded database the game has no tickets: the rooms say so and stay offline.
"$game" --quiet --profile "$work/offline" --room-server "127.0.0.1:$rooms" \
  --server-key "$work/keys/server.pub" --script "$scripts/rooms_offline.txt"
kill -TERM $pid
status=0; wait $pid || status=$?
trap - EXIT
[ "$status" -eq 0 ] || { echo "the server exited $status after SIGTERM"; exit 1; }
echo "rooms server: two games met in a room through their tickets"
