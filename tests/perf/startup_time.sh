#!/usr/bin/env bash
# Start-up: from starting the program to its first presented frame, with
# font.bin present, headless and in the real window under Xvfb. Not a test:
# figures for the README's performance table (the best of RUNS starts).
#
#   tests/perf/startup_time.sh BUILD_DIR [RUNS]
set -euo pipefail
build=$(cd "${1:?usage: startup_time.sh BUILD_DIR [RUNS]}" && pwd)
runs=${2:-5}
work=$(mktemp -d "${TMPDIR:-/tmp}/vt_startup.XXXXXX")
xvfb=""
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

cp -r "$build/demo_content" "$work/content"
rm -rf "$work/content/save"
mkdir -p "$work/instance"
# The glyph cache is built once, as on a player's first start.
"$build/veltrane_headless" --frames 1 "$work/content" >/dev/null 2>&1

Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp -noreset 9>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
display=":$(head -n1 "$work/display")"

# Milliseconds from now until the program reports its first frame; it is then ended.
measure() {
  local log="$work/run.log" start pid reported
  : >"$log"
  start=$(date +%s%N)
  (cd "$work/content" && VELTRANE_STARTUP_REPORT=1 exec "$@" >"$log" 2>&1) &
  pid=$!
  for _ in $(seq 600); do grep -q "first frame presented at" "$log" && break; sleep 0.05; done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  reported=$(grep -o "first frame presented at [0-9.]*" "$log" | awk '{print $5}')
  [ -n "$reported" ] || { echo "no frame reported" >&2; return 1; }
  awk -v r="$reported" -v s="$start" 'BEGIN { printf "%.0f\n", (r * 1e9 - s) / 1e6 }'
}

best() { sort -n | head -n1; }
headless=$(for _ in $(seq "$runs"); do measure "$build/veltrane_headless" --frames 2 .; done | best)
window=$(for _ in $(seq "$runs"); do
  measure env DISPLAY="$display" SDL_AUDIODRIVER=dummy \
    VELTRANE_INSTANCE_DIR="$work/instance" "$build/veltrane"
done | best)
echo "start-up to the first presented frame (best of $runs): headless ${headless} ms, window ${window} ms"
