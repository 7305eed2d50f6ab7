#!/usr/bin/env bash
# The partitioners' OpenMP regions under ThreadSanitizer: builds the partitioning suites with clang++
# against LLVM's OpenMP runtime (libomp) in build-tsan-omp, runs them at 2, 4 and 8 threads with the
# runtime's Archer tool, which tells the sanitizer about the forks, joins, barriers and tasks that
# it cannot see in an uninstrumented runtime, and prints the reports. Exit 0 when there are none.
#   scripts/tsan_partitioning.sh   (from any folder; TSAN_DIR is relative to the repository)
# Not part of the tests: the three runs take about six minutes side by side (load 22), a build from
# cold about twenty minutes on 5 jobs (JOBS=5), more on the default 3.
set -u
cd "$(dirname "${BASH_SOURCE[0]}")/.." || exit 1
dir=${TSAN_DIR:-build-tsan-omp}
archer=${ARCHER_LIB:-/usr/lib/llvm-14/lib/libarcher.so}
[ -f "$archer" ] || { echo "no $archer: scripts/setup installs libomp-dev"; exit 1; }
CC=${CC:-clang} CXX=${CXX:-clang++} cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVO_TSAN=ON \
  -DTALVO_BENCH=OFF >/dev/null || exit 1
# GCC's libgomp has no such tool: a directory configured with another compiler proves nothing.
grep -qs 'CMAKE_CXX_COMPILER_ID "Clang"' "$dir"/CMakeFiles/*/CMakeCXXCompiler.cmake ||
  { echo "$dir was configured with another compiler than clang++: remove it or set TSAN_DIR"; exit 1; }
cmake --build "$dir" --target talvo_partitioning_tests -j"${JOBS:-3}" >/dev/null || exit 1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
suites=$(grep -ohE '^TEST(_F|_P)?\([A-Za-z0-9_]+' tests/unit/placement/partitioning/*.cpp | sed 's/.*(//' | sort -u |
  sed 's/$/.*/' | paste -sd:)
counts=${TSAN_THREADS:-2 4 8}
for t in $counts; do
  TALVO_TEST_MAXTHREADS=$t OMP_TOOL_LIBRARIES=$archer ARCHER_OPTIONS="verbose=1" \
    TSAN_OPTIONS="halt_on_error=0 ignore_noninstrumented_modules=1 second_deadlock_stack=1 suppressions=$PWD/scripts/tsan_partitioning.supp log_path=$tmp/tsan.$t" \
    "$dir/tests/talvo_partitioning_tests" --gtest_filter="$suites" >"$tmp/log.$t" 2>&1 &
done
wait
status=0
for t in $counts; do
  if ! grep -q '^Archer detected OpenMP application with TSan' "$tmp/log.$t"; then
    echo "$t threads: Archer did not start, the run proves nothing"
    status=1
  fi
  if ! grep -q '^\[  PASSED  \]' "$tmp/log.$t" || grep -q '^\[  FAILED  \]' "$tmp/log.$t"; then
    grep -E '^\[  FAILED  \]|Failure' "$tmp/log.$t" | head -20
    tail -5 "$tmp/log.$t"
    echo "$t threads: the suites did not pass"
    status=1
  fi
  reports=$(cat "$tmp"/tsan."$t".* 2>/dev/null)
  if [ -n "$reports" ]; then
    printf '%s\n' "$reports"
    echo "$t threads: ThreadSanitizer: $(grep -c '^WARNING: ThreadSanitizer' <<<"$reports") report(s)"
    status=1
  fi
  echo "$t threads: $(grep -E '^\[==========\] .* ran' "$tmp/log.$t")"
done
[ "$status" -eq 0 ] && echo "ThreadSanitizer: no reports at $counts threads"
exit "$status"
