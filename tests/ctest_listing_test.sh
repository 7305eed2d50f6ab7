#!/usr/bin/env bash
# A build tree where only the program is built (make program, make demo) lists no test that runs
# an executable it does not have: configured afresh and nothing built, ctest lists the script
# tests and no unit test, no placeholder of one.
#   tests/ctest_listing_test.sh
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
cmake -S "$root" -B "$work" -DCMAKE_BUILD_TYPE=Release -DTALVO_BENCH=OFF >"$work/configure.log" 2>&1 ||
  { tail -20 "$work/configure.log"; echo "FAIL: the configuration failed"; exit 1; }
listed=$(ctest --test-dir "$work" -N 2>&1 | sed -n 's/^ *Test *#[0-9]*: //p')
grep -q '^script\.' <<<"$listed" || { echo "FAIL: no script test listed"; exit 1; }
unbuilt=$(grep -E 'NOT_BUILT|^[A-Z][A-Za-z0-9_]*\.|^cellgroup_bipartite_matching_reference$' <<<"$listed")
if [ -n "$unbuilt" ]; then
  printf '%s\n' "$unbuilt" | head -10
  echo "FAIL: tests of the unit-test executable listed without it"
  exit 1
fi
echo "$(wc -l <<<"$listed") tests listed, none needing the unit-test executable"
