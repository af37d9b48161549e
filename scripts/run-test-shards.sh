#!/usr/bin/env bash
# Runs the whole test binary in shards, each shard one process holding many
# tests in a shuffled order, the shards side by side: state that one test
# leaves for the next fails the run, as it would fail a developer's
# `./veltrane_tests`. Each shard runs its tests twice, in two orders (the
# second repetition draws a new one), so that every run meets more orders.
# The seed is printed; VT_TEST_SEED=N repeats an order.
#
# The run fails when a shard fails, when a shard or the whole run executed no
# test (a GTEST_FILTER that matches nothing, or fewer tests than shards), and
# when a shard ended without a GoogleTest summary for each repetition (a test
# that ended the process early). The summary names the skipped tests; on a
# failure, commands are printed that rerun the failed shard's order and each
# failed test alone.
#   scripts/run-test-shards.sh BUILD_DIR SHARDS
set -uo pipefail

build=${1:?build folder}
shards=${2:?number of shards}
repeat=2
seed=${VT_TEST_SEED:-$(( (RANDOM * 32768 + RANDOM) % 99999 + 1 ))}
logs=$(mktemp -d "${TMPDIR:-/tmp}/vt_test_shards.XXXXXX")
trap 'rm -rf "$logs"' EXIT

# The lines of GoogleTest's own output that the run reads.
summary_line='^\[==========\] [0-9]+ tests? from [0-9]+ test suites? ran\.'
passed_line='^\[  PASSED  \] [0-9]+ tests?\.'

# The tests a log names on lines beginning with tag (FAILED, SKIPPED), one a
# line, without GoogleTest's times and parameter values: the lines of each
# test's end and those of the list below a summary.
tests_tagged() {
    local tag=$1
    shift
    sed -n -E "s/^\[  $tag *\] ([A-Za-z_][A-Za-z0-9_/.]*)(, where .*| \([0-9]+ ms\))?\$/\1/p" "$@" | sort -u
}

# Sums the first number of each line matching pattern in a log.
count_of() {
    grep -E -- "$2" "$1" | sed -E 's/^[^0-9]*([0-9]+).*/\1/' | awk '{ n += $1 } END { print n + 0 }'
}

# The test that was running when a log ended: its last start without an end.
unfinished_test() {
    awk '$1 == "[" && $3 == "]" {
             name = $4; sub(/,$/, "", name)
             if ($2 == "RUN") test = name
             else if (($2 == "OK" || $2 == "FAILED" || $2 == "SKIPPED") && name == test) test = ""
         }
         END { if (test != "") print test }' "$1"
}

# A command line, each word quoted so that it runs as printed.
quoted() {
    local word line=""
    for word in "$@"; do line+="${line:+ }$(printf '%q' "$word")"; done
    printf '%s\n' "$line"
}

test_flags=(--gtest_shuffle --gtest_random_seed="$seed" --gtest_repeat="$repeat")

echo "Test shards: $shards processes, each running its tests $repeat times, shuffled with seed $seed" \
     "(VT_TEST_SEED=$seed repeats this order)"
start=$SECONDS
pids=()
for ((i = 0; i < shards; ++i)); do
    # As ctest runs each test: in the build folder.
    (cd "$build" && GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$i exec ./veltrane_tests "${test_flags[@]}") \
        >"$logs/$i.log" 2>&1 &
    pids+=($!)
done

failed_shards=()
total_ran=0
for ((i = 0; i < shards; ++i)); do
    log=$logs/$i.log
    wait "${pids[$i]}"
    status=$?
    summaries=$(grep -c -E -- "$summary_line" "$log")
    ran=$(count_of "$log" "$summary_line")
    total_ran=$((total_ran + ran))
    problem=""
    if ((status != 0)); then
        problem="exit $status"
    elif ((summaries < repeat)); then
        problem="it ended with $summaries of $repeat GoogleTest summaries: a test ended the process early"
    elif ((ran == 0)); then
        problem="it ran no test"
    fi
    if [[ -z $problem ]]; then
        echo "shard $i: $ran tests ran in $repeat repetitions, $(count_of "$log" "$passed_line") passed," \
             "$(count_of "$log" '^\[  SKIPPED \] [0-9]+ tests?, listed below:') skipped"
    else
        failed_shards+=("$i")
        echo "=== shard $i failed ($problem); its whole output:"
        cat "$log"
        echo "=== end of shard $i"
    fi
done
echo "Test shards took $((SECONDS - start)) s"

skipped=$(tests_tagged SKIPPED "$logs"/*.log)
if [[ -n $skipped ]]; then
    echo "Skipped tests:"
    sed 's/^/  /' <<<"$skipped"
fi
if ((total_ran == 0)); then
    echo "The run executed no test${GTEST_FILTER:+ (GTEST_FILTER=$GTEST_FILTER)}"
    exit 1
fi
if ((${#failed_shards[@]} == 0)); then exit 0; fi

filter=()
if [[ -n ${GTEST_FILTER:-} ]]; then filter=("GTEST_FILTER=$GTEST_FILTER"); fi
echo "Failed tests (seed $seed):"
failed_tests=()
for i in "${failed_shards[@]}"; do
    tests=$(tests_tagged FAILED "$logs/$i.log")
    unfinished=$(unfinished_test "$logs/$i.log")
    if [[ -z $tests && -z $unfinished ]]; then echo "  (none named in shard $i)"; fi
    if [[ -n $tests ]]; then
        while read -r test; do
            echo "  $test"
            failed_tests+=("$test")
        done <<<"$tests"
    fi
    if [[ -n $unfinished ]]; then
        echo "  $unfinished (running when shard $i ended)"
        failed_tests+=("$unfinished")
    fi
done
for i in "${failed_shards[@]}"; do
    echo "Rerun shard $i's order: cd $(printf '%q' "$build") && $(quoted env "${filter[@]}" \
        GTEST_TOTAL_SHARDS="$shards" GTEST_SHARD_INDEX="$i" ./veltrane_tests "${test_flags[@]}")"
done
for test in "${failed_tests[@]}"; do
    echo "Rerun one failed test alone: cd $(printf '%q' "$build") && $(quoted ./veltrane_tests --gtest_filter="$test")"
done
exit 1
