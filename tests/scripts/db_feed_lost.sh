#!/usr/bin/env bash
# The game on a tharnvale-server over PostgreSQL, whose listening connection is cut (again
# and again, until the game is done): the game's sign-in watch ends with the cause and the
# game leaves for the disconnected state. Without PostgreSQL's server binaries it skips
# (exit 77), unless THARNVALE_REQUIRE_POSTGRES is set.
set -euo pipefail
game="$1"; server="$2"; scripts="$3"; work="$4"
rm -rf "$work"; mkdir -p "$work"
bin=$(pg_config --bindir 2>/dev/null || true)
[ -x "$bin/initdb" ] || bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | tail -n 1)
if [ ! -x "$bin/initdb" ]; then
  echo "PostgreSQL's initdb and pg_ctl were not found (Debian package postgresql)"
  [ -n "${THARNVALE_REQUIRE_POSTGRES:-}" ] && exit 1
  exit 77
fi
# In a folder of its own under /tmp, which the unprivileged user can reach when run as root.
pgdir=$(mktemp -d /tmp/tharnvale-pg-XXXXXX)
as=()
if [ "$(id -u)" -eq 0 ]; then as=(runuser -u nobody --); chown nobody "$pgdir"; fi
"${as[@]}" "$bin/initdb" -D "$pgdir/data" -A trust -U tharnvale -E UTF8 --no-sync > "$work/initdb.log"
"${as[@]}" "$bin/pg_ctl" -D "$pgdir/data" -l "$pgdir/server.log" -w \
  -o "-k $pgdir -p 5432 -c listen_addresses='' -c fsync=off" start > /dev/null
conninfo="host=$pgdir port=5432 user=tharnvale dbname=postgres"
cleanup() {
  kill -9 "${spid:-}" 2>/dev/null && wait "${spid}" 2>/dev/null || true
  "${as[@]}" "$bin/pg_ctl" -D "$pgdir/data" -m immediate -w stop > /dev/null 2>&1 || true
  rm -rf "$pgdir"
}
trap cleanup EXIT
"$server" --db-port 0 --keys "$work/keys" --postgres "$conninfo" > "$work/server.out" &
spid=$!
for _ in $(seq 100); do grep -q '^db-port ' "$work/server.out" && break; sleep 0.1; done
port=$(sed -n 's/^db-port //p' "$work/server.out")
[ -n "$port" ] || { echo "the server printed no port"; exit 1; }
"$game" --quiet --profile "$work/profile" --database-server "127.0.0.1:$port" \
  --server-key "$work/keys/server.pub" --script "$scripts/db_feed_lost.txt" &
gpid=$!
while kill -0 $gpid 2>/dev/null; do
  psql=("$bin/psql" -q -X -t -d "$conninfo" -c \
    "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE query = 'LISTEN tharnvale_tree'")
  "${psql[@]}" > /dev/null 2>&1 || true
  sleep 0.5
done
status=0; wait $gpid || status=$?
[ "$status" -eq 0 ] || { echo "the game's run failed ($status)"; exit 1; }
echo "database server: a lost change feed ended the game's sign-in watch"
