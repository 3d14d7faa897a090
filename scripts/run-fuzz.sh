#!/usr/bin/env bash
# Runs each libFuzzer target for its whole time even when it finds something (fork mode,
# crashes and time-outs noted and passed over), then prints one line a target and exits 1
# when any target found anything.
#   scripts/run-fuzz.sh BUILD_DIR SECONDS TARGET...
# What a target finds is kept as build/fuzz/found/TARGET/{crash,timeout,oom,leak}-*; what
# it finds new for its corpus in build/fuzz/corpus/TARGET.
set -uo pipefail
build="$1"; seconds="$2"; shift 2
found_any=0
summary=()
for t in "$@"; do
  corpus="$build/corpus/$t"; found="$build/found/$t"; log="$build/found/$t.log"
  mkdir -p "$corpus" "$found"
  before=$(find "$found" -type f | wc -l)
  "$build/tests/fuzz_$t" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -max_total_time="$seconds" -timeout=10 -artifact_prefix="$found/" \
    "$corpus" "tests/fuzz/corpus/$t" >"$log" 2>&1
  status=$?
  after=$(find "$found" -type f | wc -l)
  new=$((after - before))
  if [ "$new" -gt 0 ]; then
    found_any=1
    summary+=("$(printf '%-16s %d new finding(s) in %s (log %s)' "$t" "$new" "$found" "$log")")
  elif [ "$status" -ne 0 ]; then
    found_any=1
    summary+=("$(printf '%-16s stopped with status %d (log %s)' "$t" "$status" "$log")")
  else
    summary+=("$(printf '%-16s nothing found in %ss' "$t" "$seconds")")
  fi
done
echo "fuzz summary:"
printf '  %s\n' "${summary[@]}"
exit "$found_any"
