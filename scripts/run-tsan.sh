#!/usr/bin/env bash
# Runs the threaded tests of a ThreadSanitizer build: the suites listed in
# tests/tsan_suites.txt. Every listed suite must name at least one test of the
# build (a plain one, Suite.Test, or a parameterised one, Prefix/Suite.Test/N),
# else the run fails before any test runs: a renamed suite cannot drop out of
# the thread checks unseen. After the run every listed suite must have had at
# least one test that really ran, one test by its gtest filter, and passed:
# a suite whose tests were all disabled, skipped or matched by no filter fails
# the run too. Single tests that did not run are named.
#   scripts/run-tsan.sh <tsan build folder> [jobs]
set -euo pipefail
build=${1:?tsan build folder}
jobs=${2:-$(nproc)}
list="$(cd "$(dirname "$0")/.." && pwd)/tests/tsan_suites.txt"

suites=()
while read -r suite; do
  [ -n "$suite" ] || continue
  if [[ ! $suite =~ ^[A-Za-z][A-Za-z0-9_]*$ ]]; then
    echo "tsan: $list: '$suite' is not a suite name" >&2
    exit 1
  fi
  suites+=("$suite")
done < <(sed -e 's/#.*//' -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//' "$list")
if [ ${#suites[@]} -eq 0 ]; then
  echo "tsan: $list names no suite" >&2
  exit 1
fi

cd "$build"
tests=$(ctest -N | sed -n 's/^ *Test *#[0-9]*: //p')
missing=()
for suite in "${suites[@]}"; do
  grep -Eq "^([A-Za-z0-9_]+/)?$suite\." <<<"$tests" || missing+=("$suite")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "tsan: suites in $list with no test in $build: ${missing[*]}" >&2
  exit 1
fi

pattern="^([A-Za-z0-9_]+/)?($(IFS='|'; echo "${suites[*]}"))\\."
echo "tsan: ${#suites[@]} suites, $(grep -Ec "$pattern" <<<"$tests") tests"
junit=$(mktemp)
trap 'rm -f "$junit"' EXIT
# The end of each test's output is kept: it holds gtest's count of the tests it ran.
ctest --output-on-failure --no-tests=error -j "$jobs" -R "$pattern" \
  --output-junit "$junit" --test-output-truncation head

# One line per test: its name, then "ran" when it passed having run exactly one
# gtest test, else what it was (disabled, skipped, no test).
outcomes=$(awk '
  /<testcase / {
    match($0, /name="[^"]*"/); name = substr($0, RSTART + 6, RLENGTH - 7)
    match($0, /status="[^"]*"/); status = substr($0, RSTART + 8, RLENGTH - 9)
    one = 0
  }
  /(^|<system-out>)\[==========\] 1 test from 1 test suite ran\./ { one = 1 }
  /<\/testcase>/ {
    if (status == "run" && one) outcome = "ran"
    else if (status == "run") outcome = "no test by its filter"
    else if (status == "notrun") outcome = "skipped"
    else outcome = status
    print name "\t" outcome
  }' "$junit")
unrun=$(grep -v $'\tran$' <<<"$outcomes" || true)
if [ -n "$unrun" ]; then
  echo "tsan: tests that did not run:" >&2
  sed 's/^/  /' <<<"$unrun" >&2
fi
unseen=()
for suite in "${suites[@]}"; do
  grep -Eq "^([A-Za-z0-9_]+/)?$suite\..*"$'\tran$' <<<"$outcomes" || unseen+=("$suite")
done
if [ ${#unseen[@]} -gt 0 ]; then
  echo "tsan: suites in $list none of whose tests ran: ${unseen[*]}" >&2
  exit 1
fi
