#!/usr/bin/env bash
# The offline playthrough in a window on a virtual display (Xvfb, Mesa's software OpenGL, at
# 1280x720), with a screenshot after each of its steps (the "step:" lines of
# playthrough_offline_first.txt), kept in WORK/shots. Skips (77) without xvfb-run.
set -euo pipefail
game="$1"; scripts="$2"; work="$3"
command -v xvfb-run >/dev/null || { echo "playthrough window: xvfb-run is missing (scripts/install-deps.sh installs xvfb)"; exit 77; }
rm -rf "$work"; mkdir -p "$work/shots"
# Each step line is followed by a screenshot named after its number and words. A camera
# that sees the fighters turns their feet and hands to the ground and their foes, so the
# fight runs apart from the headless one: its random gold is not checked here.
awk -v shots="$work/shots" '
  /^player-check gold / { next }
  { print }
  /^log "step: / {
    n++; name = $0; sub(/^log "step: /, "", name); sub(/"$/, "", name)
    gsub(/[^A-Za-z0-9]+/, "-", name)
    printf "screenshot %s/%02d-%s.png\n", shots, n, name
  }' "$scripts/playthrough_offline_first.txt" > "$work/playthrough_window.txt"
steps=$(grep -c '^log "step: ' "$scripts/playthrough_offline_first.txt")
start=$(date +%s.%N)
# Mesa and SDL's D-Bus link keep allocations of their own at exit, which a sanitized game
# would report as its leaks (as the window tests, tests/engine/desktop/leak_check_options.cpp).
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
xvfb-run -a -s "-screen 0 1280x720x24" "$game" --window --frame-time 0.02 --quiet --seed 2 \
  --profile "$work/profile" --log "$work/window.log" --script "$work/playthrough_window.txt"
end=$(date +%s.%N)
shots=$(find "$work/shots" -name '*.png' -size +1k | wc -l)
if [ "$shots" -ne "$steps" ]; then
  echo "playthrough window: $shots screenshots of $steps steps in $work/shots"; exit 1
fi
frames=$(sed -n 's/.*Script asked to quit after \([0-9]*\) frames.*/\1/p' "$work/window.log" | tail -1)
seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }')
echo "playthrough window: $steps steps, a screenshot of each in $work/shots;" \
  "$frames frames in $seconds s, $(awk -v f="${frames:-0}" -v s="$seconds" 'BEGIN { printf "%.1f", (s > 0 ? f / s : 0) }') frames a second"
