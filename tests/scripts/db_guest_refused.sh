#!/usr/bin/env bash
# A stored guest the database refuses (its secret no longer matches the one the account was
# claimed with): the player presses "continue as guest" once, the refusal is shown once as
# the error pop-up, and the game waits at the login; it does not loop login -> disconnect ->
# login by itself, and the refused proof is sent once.
set -euo pipefail
game="$1"; scripts="$2"; work="$3"
rm -rf "$work"; mkdir -p "$work"
command -v python3 >/dev/null || { echo "no python3: skipped"; exit 0; }
db="$work/shared.sqlite3"
"$game" --quiet --profile "$work/guest" --database "$db" --script "$scripts/db_guest_create.txt"
# Another secret for the stored guest, as a profile restored from an old copy would have.
python3 - "$work/guest/prefs.sqlite3" <<'PY'
import secrets, sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("UPDATE prefs SET value = ? WHERE key = ?",
           (secrets.token_hex(32).encode(), b"Qelt_Cashed_Guid_Secret"))
db.commit(); db.close()
PY
"$game" --quiet --profile "$work/guest" --database "$db" --log "$work/run.log" \
  --script "$scripts/db_guest_refused.txt"
proofs=$(grep -c "proof of account .* failed" "$work/run.log" || true)
[ "$proofs" = 1 ] || { echo "the refused proof was sent $proofs times" >&2; exit 1; }
starts=$(grep -c "Application start-up" "$work/run.log" || true)
[ "$starts" = 1 ] || { echo "the application started $starts times" >&2; exit 1; }
echo "refused guest: told once, no loop"
