#!/usr/bin/env bash
# Runs the shard runner (scripts/run-test-shards.sh) for COUNT seeds in a row,
# one line a seed, and at the end names each failing seed with its failed
# tests and the commands that rerun them. The seeds follow one another from a
# random first one; VT_TEST_SEED=N starts at N, so that a row of seeds can be
# run again. The output of each failing seed is kept, its path printed.
#   scripts/run-test-seeds.sh BUILD_DIR SHARDS COUNT
set -uo pipefail

build=${1:?build folder}
shards=${2:?number of shards}
count=${3:?number of seeds}
first=${VT_TEST_SEED:-$(( (RANDOM * 32768 + RANDOM) % 99999 + 1 ))}
runner="$(cd "$(dirname "$0")" && pwd)/run-test-shards.sh"
logs=$(mktemp -d "${TMPDIR:-/tmp}/vt_test_seeds.XXXXXX")

echo "Test seeds: $count seeds from $first, $shards shards each (VT_TEST_SEED=$first repeats them)"
failing=()
for ((k = 0; k < count; ++k)); do
    # Seeds stay within GoogleTest's 1 to 99999.
    seed=$(( (first - 1 + k) % 99999 + 1 ))
    log=$logs/seed_$seed.log
    if VT_TEST_SEED=$seed bash "$runner" "$build" "$shards" >"$log" 2>&1; then
        echo "seed $seed: passed ($(sed -n 's/^Test shards took //p' "$log"))"
        rm -f "$log"
    else
        failing+=("$seed")
        echo "seed $seed: FAILED, output kept in $log"
    fi
done

if ((${#failing[@]} == 0)); then
    echo "All $count seeds passed"
    rm -rf "$logs"
    exit 0
fi
echo "${#failing[@]} of $count seeds failed:"
for seed in "${failing[@]}"; do
    echo "seed $seed:"
    # The runner's own account of the failure: the failed tests and the rerun commands.
    sed -n '/^Failed tests (seed /,$p; /^The run executed no test/p' "$logs/seed_$seed.log" | sed 's/^/  /'
done
exit 1
