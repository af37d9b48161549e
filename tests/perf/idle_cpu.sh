#!/usr/bin/env bash
# The real player on a still screen: its CPU use over 10 s in the window under
# Xvfb (software rendering), as a share of one core. Not a test: a figure for
# the README's performance table.
#
#   tests/perf/idle_cpu.sh BUILD_DIR [SETTLE_SECONDS] [MEASURE_SECONDS]
set -euo pipefail
build=$(cd "${1:?usage: idle_cpu.sh BUILD_DIR [SETTLE_SECONDS] [MEASURE_SECONDS]}" && pwd)
settle=${2:-8}
measure=${3:-10}
work=$(mktemp -d "${TMPDIR:-/tmp}/vt_idle_cpu.XXXXXX")
xvfb=""
player=""
cleanup() {
  [ -n "$player" ] && kill "$player" 2>/dev/null && wait "$player" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks its own display and tells it through a pipe.
Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp -noreset 9>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
display=":$(head -n1 "$work/display")"

cp -r "$build/demo_content" "$work/content"
# The glyph cache as a player has it after the first start (built once if missing).
[ -f "$build/demo_content/font.bin" ] || echo "note: no font.bin yet; the first start builds it" >&2
rm -rf "$work/content/save"
mkdir -p "$work/instance"
clock_ticks=$(getconf CLK_TCK)
(cd "$work/content" && DISPLAY=$display SDL_AUDIODRIVER=dummy \
  VELTRANE_INSTANCE_DIR="$work/instance" exec "$build/veltrane" >"$work/player.log" 2>&1) &
player=$!
sleep "$settle"

cpu_ticks() { awk '{print $14 + $15}' "/proc/$player/stat"; }
before=$(cpu_ticks)
start=$(date +%s%N)
sleep "$measure"
after=$(cpu_ticks)
end=$(date +%s%N)
awk -v t=$((after - before)) -v hz="$clock_ticks" -v ns=$((end - start)) \
  'BEGIN { printf "idle player: %.1f%% of one core over %.1f s\n", 100 * t / hz / (ns / 1e9), ns / 1e9 }'
