#!/usr/bin/env bash
# Two games' streams in a room of one tharnvale-server: the host's avatar stream is built
# in the guest that joins after it, the guest's in the host, each reads the other's
# position from the records, and the guest's goes from the host when the guest leaves.
# No call or record is dropped on the way.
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
  "$game" --quiet --realtime --profile "$work/$1" --log "$work/$1.log" \
    --database-server "127.0.0.1:$db" --room-server "127.0.0.1:$rooms" \
    --server-key "$work/keys/server.pub" --script "$scripts/$2"
}
run host streams_host.txt & host=$!
run guest streams_guest.txt & guest=$!
hs=0; wait $host || hs=$?
gs=0; wait $guest || gs=$?
[ "$hs" -eq 0 ] || { echo "the host's run exited $hs"; tail -20 "$work/host.log"; exit 1; }
[ "$gs" -eq 0 ] || { echo "the guest's run exited $gs"; tail -20 "$work/guest.log"; exit 1; }
if grep -h "stream: dropped" "$work/host.log" "$work/guest.log"; then
  echo "a stream dropped what a peer sent"; exit 1
fi
kill -TERM $pid
status=0; wait $pid || status=$?
trap - EXIT
[ "$status" -eq 0 ] || { echo "the server exited $status after SIGTERM"; exit 1; }
echo "streams server: each game built and read the other's avatar stream"
