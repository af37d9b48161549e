#!/usr/bin/env bash
# Runs the whole test binary in shards, each shard one process holding many
# tests in a shuffled order, the shards side by side: state that one test
# leaves for the next fails the run, as it would fail a developer's
# `./veltrane_tests`. The seed is printed; VT_TEST_SEED=N repeats an order.
#   scripts/run-test-shards.sh BUILD_DIR SHARDS
set -uo pipefail

build=${1:?build folder}
shards=${2:?number of shards}
seed=${VT_TEST_SEED:-$(( (RANDOM * 32768 + RANDOM) % 99999 + 1 ))}
logs=$(mktemp -d "${TMPDIR:-/tmp}/vt_test_shards.XXXXXX")
trap 'rm -rf "$logs"' EXIT

echo "Test shards: $shards processes, shuffled with seed $seed (VT_TEST_SEED=$seed repeats this order)"
start=$SECONDS
pids=()
for ((i = 0; i < shards; ++i)); do
    # As ctest runs each test: in the build folder.
    (cd "$build" && GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$i \
        exec ./veltrane_tests --gtest_shuffle --gtest_random_seed="$seed") >"$logs/$i.log" 2>&1 &
    pids+=($!)
done

failed=0
for ((i = 0; i < shards; ++i)); do
    if wait "${pids[$i]}"; then
        summary=$(grep -E '^\[  PASSED  \]' "$logs/$i.log" | tail -n 1)
        echo "shard $i: ${summary:-passed}"
    else
        status=$?
        failed=1
        echo "=== shard $i failed (exit $status); its whole output:"
        cat "$logs/$i.log"
        echo "=== end of shard $i"
    fi
done
echo "Test shards took $((SECONDS - start)) s"
if ((failed)); then
    echo "Failed tests (seed $seed):"
    grep -h '^\[  FAILED  \] ' "$logs"/*.log | grep -v 'listed below' | sed 's/ ([0-9]* ms)$//' | sort -u
    echo "Rerun one shard's order: cd $build && GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=<shard>" \
         "./veltrane_tests --gtest_shuffle --gtest_random_seed=$seed"
    exit 1
fi
