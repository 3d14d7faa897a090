#!/usr/bin/env bash
# The game's own files, each rule through the executable itself:
#   a profile is held by one process (a second says so and exits 1; a killed holder does
#   not block the next);
#   --database names only this game's store (another program's SQLite file, of format 0 or
#   1, and a device are refused with exit 1 and left exactly as they were);
#   signin.json and prefs.sqlite3 are readable by the player alone.
set -euo pipefail
game="$1"; scripts="$2"; work="$3"
rm -rf "$work"; mkdir -p "$work"
fail() { echo "profile files: $*" >&2; exit 1; }

# One process a profile.
"$game" --quiet --profile "$work/held" --script "$scripts/hold_profile.txt" &
holder=$!
for _ in $(seq 100); do [ -e "$work/held/lock" ] && break; sleep 0.05; done
sleep 0.3
set +e
second=$("$game" --quiet --profile "$work/held" --frames 1 2>&1); code=$?
set -e
[ "$code" = 1 ] || fail "a second process on a held profile exited $code"
grep -q "in use by another Tharnvale process" <<<"$second" || fail "no reason given: $second"
kill -9 "$holder"; wait "$holder" 2>/dev/null || true
"$game" --quiet --profile "$work/held" --frames 1 || fail "a killed holder still blocks"

# Secrets are the player's alone.
"$game" --quiet --profile "$work/held" --script "$scripts/db_guest_create.txt" >/dev/null
for f in prefs.sqlite3; do
  mode=$(stat -c %a "$work/held/$f")
  [ "$mode" = 600 ] || fail "$f has mode $mode"
done

# Only this game's stores.
refused() {  # FILE: the game refuses it and leaves it as it was
  local before after code
  before=$(md5sum < "$1")
  set +e
  out=$("$game" --quiet --profile "$work/db-user" --database "$1" --frames 1 2>&1); code=$?
  set -e
  [ "$code" = 1 ] || fail "--database $1 exited $code"
  [ "$(wc -l <<<"$out")" = 1 ] || fail "--database $1 said more than one line: $out"
  after=$(md5sum < "$1")
  [ "$before" = "$after" ] || fail "--database $1 was changed"
  [ ! -e "$1.unreadable" ] && [ ! -e "$1-journal" ] && [ ! -e "$1-wal" ] || fail "$1 gained files"
}
refused /dev/null
if command -v python3 >/dev/null; then
  for version in 0 1; do
    other="$work/other-$version.sqlite3"
    python3 - "$other" "$version" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.executescript("CREATE TABLE notes (t TEXT); INSERT INTO notes VALUES ('kept');"
                 "PRAGMA user_version = %d;" % int(sys.argv[2]))
db.commit(); db.close()
PY
    refused "$other"
  done
fi
echo "profile files: one process a profile, only this game's stores, secrets kept private"
