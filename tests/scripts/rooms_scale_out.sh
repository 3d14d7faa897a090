#!/usr/bin/env bash
# Two room servers share one PostgreSQL: the host's game makes a room on the first (over a
# lossy relay: 5% lost, 100 ms late, some out of order), the guest's game, connected to the
# second, sees it in its lobby, joins and is sent on to the first, and the two meet as on
# one server. Needs PostgreSQL's server binaries: without them it skips (exit 77), unless
# THARNVALE_REQUIRE_POSTGRES is set.
set -euo pipefail
game="$1"; server="$2"; relay="$3"; scripts="$4"; work="$5"
rm -rf "$work"; mkdir -p "$work"
bin=$(pg_config --bindir 2>/dev/null || true)
[ -x "$bin/initdb" ] || bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | tail -1)
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
  echo "PostgreSQL's initdb and pg_ctl were not found (Debian package postgresql)"
  [ -n "${THARNVALE_REQUIRE_POSTGRES:-}" ] && exit 1
  exit 77
fi
pg=$(mktemp -d /tmp/tharnvale-pg-XXXXXX)
as=()
if [ "$(id -u)" -eq 0 ]; then as=(runuser -u nobody --); chown nobody "$pg"; fi
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  "${as[@]}" "$bin/pg_ctl" -D "$pg/data" -m immediate -w stop > /dev/null 2>&1 || true
  rm -rf "$pg"
}
trap cleanup EXIT
"${as[@]}" "$bin/initdb" -D "$pg/data" -A trust -U tharnvale -E UTF8 --no-sync > "$work/pg.log" 2>&1
"${as[@]}" "$bin/pg_ctl" -D "$pg/data" -l "$pg/server.log" -w \
  -o "-k $pg -p 5432 -c listen_addresses='' -c fsync=off" start >> "$work/pg.log" 2>&1
conninfo="host=$pg port=5432 user=tharnvale dbname=postgres"

# Prints the port named $2 once the process writing $1 prints it.
port() {
  for _ in $(seq 100); do grep -q "^$2 " "$1" && break; sleep 0.1; done
  sed -n "s/^$2 //p" "$1"
}
"$server" --db-port 0 --room-port 0 --keys "$work/keys" --postgres "$conninfo" > "$work/a.out" 2> "$work/a.err" &
pids+=($!)
db=$(port "$work/a.out" db-port); first=$(port "$work/a.out" room-port)
"$server" --room-port 0 --keys "$work/keys" --postgres "$conninfo" > "$work/b.out" 2> "$work/b.err" &
pids+=($!)
second=$(port "$work/b.out" room-port)
"$relay" --to "127.0.0.1:$first" --seed 7 > "$work/relay.out" 2> "$work/relay.err" &
pids+=($!)
relayed=$(port "$work/relay.out" relay-port)
[ -n "$db" ] && [ -n "$first" ] && [ -n "$second" ] && [ -n "$relayed" ] ||
  { echo "a server or the relay printed no port"; exit 1; }

run() {
  "$game" --quiet --profile "$work/$1" --log "$work/$1.log" \
    --database-server "127.0.0.1:$db" --room-server "127.0.0.1:$2" \
    --server-key "$work/keys/server.pub" --script "$scripts/$3"
}
run host "$relayed" rooms_host.txt & host=$!
run guest "$second" rooms_guest.txt & guest=$!
hs=0; wait $host || hs=$?
gs=0; wait $guest || gs=$?
[ "$hs" -eq 0 ] || { echo "the host's run exited $hs"; tail -20 "$work/host.log"; exit 1; }
[ "$gs" -eq 0 ] || { echo "the guest's run exited $gs"; tail -20 "$work/guest.log"; exit 1; }
# Both servers drain and exit 0 on SIGTERM, as does the relay.
for p in "${pids[@]}"; do kill -TERM "$p"; done
for p in "${pids[@]}"; do
  status=0; wait "$p" || status=$?
  [ "$status" -eq 0 ] || { echo "process $p exited $status after SIGTERM"; exit 1; }
done
pids=()
echo "rooms scale-out: two games met in a room across two room servers on one PostgreSQL"
