#!/usr/bin/env bash
# Runs the threaded tests of a ThreadSanitizer build: the suites listed in
# tests/tsan_suites.txt. Every listed suite must name at least one test of the
# build (a plain one, Suite.Test, or a parameterised one, Prefix/Suite.Test/N),
# else the run fails before any test runs: a renamed suite cannot drop out of
# the thread checks unseen.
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
ctest --output-on-failure --no-tests=error -j "$jobs" -R "$pattern"
