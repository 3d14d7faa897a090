#!/usr/bin/env bash
# The game on a tharnvale-server: two profiles on one server, as two profiles on one file:
# each guest sees only its own account, one social identity in two profiles reaches one
# account. A game given another key refuses the server. SIGTERM drains it with status 0.
set -euo pipefail
game="$1"; server="$2"; scripts="$3"; work="$4"
rm -rf "$work"; mkdir -p "$work"
"$server" --db-port 0 --keys "$work/keys" --store "$work/tree.sqlite3" > "$work/server.out" &
pid=$!
trap 'kill -9 $pid 2>/dev/null || true' EXIT
for _ in $(seq 100); do grep -q '^db-port ' "$work/server.out" && break; sleep 0.1; done
port=$(sed -n 's/^db-port //p' "$work/server.out")
[ -n "$port" ] || { echo "the server printed no port"; exit 1; }
run() {
  "$game" --quiet --profile "$work/$1" --database-server "127.0.0.1:$port" \
    --server-key "$work/keys/server.pub" --script "$scripts/$2"
}
run guest-a db_guest_create.txt
run guest-b db_guest_list.txt
secret=$(head -c 32 /dev/urandom | od -An -tx1 | tr -d ' \n')
for p in social-a social-b; do
  mkdir -p "$work/$p"
  printf '{"social": {"userId": "shared-user-1", "secret": "%s"}}\n' "$secret" > "$work/$p/signin.json"
done
run social-a db_social_create.txt
run social-b db_social_list.txt
# Another server's key.
mkdir -p "$work/other"
"$server" --help > /dev/null
head -c 32 /dev/urandom | od -An -tx1 | tr -d ' \n' > "$work/other/server.pub"; echo >> "$work/other/server.pub"
"$game" --quiet --profile "$work/wrong-key" --database-server "127.0.0.1:$port" \
  --server-key "$work/other/server.pub" --script "$scripts/db_server_wrong_key.txt"
kill -TERM $pid
status=0; wait $pid || status=$?
trap - EXIT
[ "$status" -eq 0 ] || { echo "the server exited $status after SIGTERM"; exit 1; }
echo "database server: accounts kept apart, one identity one account, a wrong key refused"
