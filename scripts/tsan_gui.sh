#!/usr/bin/env bash
# The layout painter under ThreadSanitizer: builds the binary with -DTALVO_TSAN=ON in
# build-tsan, runs scripts/tsan_gui.tcl (loads, redraws and netlist edits while the painter
# paints) under a virtual display, and prints the sanitizer's reports. Exit 0 when there are none.
#   scripts/tsan_gui.sh   (from any folder; TSAN_DIR is relative to the repository)
set -u
cd "$(dirname "${BASH_SOURCE[0]}")/.." || exit 1
dir=${TSAN_DIR:-build-tsan}
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVO_TSAN=ON -DTALVO_BENCH=OFF >/dev/null || exit 1
cmake --build "$dir" --target Talvo -j"${JOBS:-3}" >/dev/null || exit 1
TALVO_TSAN_TMP=$(mktemp -d)
export TALVO_TSAN_TMP
trap 'rm -rf "$TALVO_TSAN_TMP"' EXIT
log=$TALVO_TSAN_TMP/log.txt
# The OpenMP runtime is not instrumented: its workers are kept out (one thread), so that every
# report is about the program's own threads.
OMP_NUM_THREADS=1 TSAN_OPTIONS="halt_on_error=0 report_signal_unsafe=0 second_deadlock_stack=1 suppressions=$PWD/scripts/tsan_gui.supp log_path=$TALVO_TSAN_TMP/tsan" \
  scripts/xvfb_run.sh "$dir/Talvo" -qamode -f scripts/tsan_gui.tcl </dev/null >"$log" 2>&1
status=$?
reports=$(cat "$TALVO_TSAN_TMP"/tsan.* 2>/dev/null)
if [ -n "$reports" ]; then
  printf '%s\n' "$reports"
  echo "ThreadSanitizer: $(grep -c '^WARNING: ThreadSanitizer' <<<"$reports") report(s)"
  exit 1
fi
if [ "$status" -ne 0 ]; then
  tail -20 "$log"
  echo "the run ended with status $status"
  exit 1
fi
echo "ThreadSanitizer: no reports"
