#!/usr/bin/env bash
# Two profiles given one --database file: each guest sees only its own account; one
# social-network identity used in two profiles reaches one account.
set -euo pipefail
game="$1"; scripts="$2"; work="$3"
rm -rf "$work"; mkdir -p "$work"
db="$work/shared.sqlite3"
run() { "$game" --quiet --profile "$work/$1" --database "$db" --script "$scripts/$2"; }
run guest-a db_guest_create.txt
run guest-b db_guest_list.txt
secret=$(head -c 32 /dev/urandom | od -An -tx1 | tr -d ' \n')
for p in social-a social-b; do
  mkdir -p "$work/$p"
  printf '{"social": {"userId": "shared-user-1", "secret": "%s"}}\n' "$secret" > "$work/$p/signin.json"
done
run social-a db_social_create.txt
run social-b db_social_list.txt
echo "shared database: accounts kept apart, one identity one account"
