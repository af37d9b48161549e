#!/usr/bin/env bash
# Runs every fuzz target of a fuzzing build on its seeds for a number of seconds
# each, two at a time. New inputs collect in <build>/corpus/<target>; a crash,
# leak, time-out or sanitizer report fails the run and leaves its input there.
#   scripts/run-fuzz.sh <fuzz build folder> <seconds per target> [target ...]
set -uo pipefail
build=${1:?fuzz build folder}
seconds=${2:?seconds per target}
shift 2
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for exe in "$build"/fuzz_*; do [ -f "$exe" ] && [ -x "$exe" ] && targets+=("$(basename "$exe")"); done
fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
mkdir -p "$build/corpus" "$build/fuzz_logs"

run_one() {
  local name=$1
  local corpus="$build/corpus/$name" seeds="$build/fuzz_seeds/$name" log="$build/fuzz_logs/$name.log"
  mkdir -p "$corpus" "$seeds"
  # -timeout: one input running 2 minutes is a hang (the script target starts the whole
  # program for every input, several seconds on a busy machine).
  "$build/$name" "$corpus" "$seeds" -max_total_time="$seconds" -timeout=120 -rss_limit_mb=2560 \
    -artifact_prefix="$corpus/" -print_final_stats=1 >"$log" 2>&1
  local rc=$?
  local runs
  runs=$(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
  if [ $rc -eq 0 ]; then
    echo "fuzz $name: ok, ${runs:-?} runs in ${seconds} s"
  else
    echo "fuzz $name: FAILED (exit $rc), log $log"
    tail -n 40 "$log"
  fi
  return $rc
}

failed=0
pids=()
names=()
for name in "${targets[@]}"; do
  run_one "$name" &
  pids+=($!)
  names+=("$name")
  if [ ${#pids[@]} -ge 2 ]; then
    wait "${pids[0]}" || failed=$((failed + 1))
    pids=("${pids[@]:1}")
  fi
done
for pid in "${pids[@]}"; do wait "$pid" || failed=$((failed + 1)); done
echo "fuzz: ${#targets[@]} targets, $failed failed"
[ $failed -eq 0 ]
