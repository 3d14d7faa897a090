#!/usr/bin/env bash
# Quitting with database answers still due, several times: each run starts the application
# once. An answer arriving while the engine tears down once looked the application object
# up from the database worker and, finding it gone, made a second one there.
set -euo pipefail
game="$1"; scripts="$2"; work="$3"
rm -rf "$work"; mkdir -p "$work"
for run in 1 2 3 4 5; do
  "$game" --quiet --profile "$work/p$run" --log "$work/run$run.log" \
    --script "$scripts/db_quit_pending.txt"
  starts=$(grep -c "Application start-up" "$work/run$run.log" || true)
  [ "$starts" = 1 ] || { echo "run $run started the application $starts times" >&2; exit 1; }
done
echo "quit with answers due: one start-up a run"
