#!/bin/bash
# Every command that the flow files call, and every command of the cell-group, clustering and
# partitioning groups of the command table, has an example on its manual page; and every example of
# the manual runs: from a folder of its own outside the repository, with its setup (man/pages.txt),
# to its end without an ERROR line. An example that needs the window runs under a virtual display.
# Usage: tests/man_examples_test.sh <Talvo binary>   (from the repository root)
set -u
talvo=$(readlink -f "$1")
generator=scripts/make_man_pages.py
tmp=$(mktemp -d) || { echo "cannot make a scratch directory" >&2; exit 1; }
trap 'rm -rf "$tmp"' EXIT
"$talvo" -no_gui -f scripts/command_usages.tcl </dev/null >"$tmp/usages" 2>&1

# The flows a user runs: the recommended placement flow, the demo and its constraints, any other flow
# under examples/, and the partition and clustered-placement comparisons.
flows=(examples/*.tcl examples/*/*.tcl bench/compare_partitioners.sh bench/compare_cluster_flow.sh)
commands=$(python3 $generator --usages "$tmp/usages" --flow-commands "${flows[@]}") || exit 1
python3 $generator --usages "$tmp/usages" --examples "$tmp/examples" >/dev/null || exit 1
[ -n "$commands" ] || { echo "FAIL: no command found in the flow files"; exit 1; }
# The groups of src/shell/command_names.inc (those of doc/commands.md) whose every command shows
# an example.
groups=("Cell groups and clustered placement" "Multi-level clustering" "Partitioning")
grouped=$(python3 $generator --group-commands "${groups[@]}") || exit 1
[ -n "$grouped" ] || { echo "FAIL: no command found in the groups ${groups[*]}"; exit 1; }

failures=0
count=0
for c in $commands; do
  if [ ! -f "$tmp/examples/$c.tcl" ]; then
    echo "FAIL: $c (called by the flow files) has no example on its page"
    failures=$((failures + 1))
  fi
done
for c in $grouped; do
  if [ ! -f "$tmp/examples/$c.tcl" ]; then
    echo "FAIL: $c (cell groups, clustering or partitioning) has no example on its page"
    failures=$((failures + 1))
  fi
done
# The groups that show at least one example among their commands' pages.
for g in "Netlist edits" "Floorplan and placement infrastructure" "Power analysis"; do
  found=0
  for c in $(python3 $generator --group-commands "$g"); do
    [ -f "$tmp/examples/$c.tcl" ] && found=1
  done
  if [ $found -eq 0 ]; then
    echo "FAIL: no command of the group \"$g\" has an example on its page"
    failures=$((failures + 1))
  fi
done
# The clustered placement's trials draw random numbers: the same ones every run.
export TALVO_TEST_SEED=1
# Each example in a folder of its own, its exit status beside its output. The examples without
# the window run side by side (TALVO_TEST_JOBS at a time, 4 unless set); those with it one after
# the other, each on a virtual display of its own.
run_example() {
  local script=$1 run=$2
  if [ "$(head -1 "$script")" = "# window" ]; then
    (cd "$run" && bash "$OLDPWD/scripts/xvfb_run.sh" "$talvo" -qamode -f "$script" </dev/null >out.txt 2>&1)
  else
    (cd "$run" && "$talvo" -no_gui -qamode -f "$script" </dev/null >out.txt 2>&1)
  fi
  echo $? >"$run/status"
}
jobs=${TALVO_TEST_JOBS:-4}
for script in "$tmp"/examples/*.tcl; do
  run=$tmp/run/$(basename "$script" .tcl)
  mkdir -p "$run"
  if [ "$(head -1 "$script")" = "# window" ]; then
    run_example "$script" "$run"
  else
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
    run_example "$script" "$run" &
  fi
done
wait
for script in "$tmp"/examples/*.tcl; do
  c=$(basename "$script" .tcl)
  run=$tmp/run/$c
  status=$(cat "$run/status" 2>/dev/null || echo "none")
  if [ "$status" = 77 ] && [ "$(head -1 "$script")" = "# window" ]; then
    echo "SKIP: $c: its example needs the window and Xvfb is not installed"
    continue
  fi
  count=$((count + 1))
  error=$(grep -m1 '^ERROR' "$run/out.txt")
  if [ "$status" != 0 ] || [ -n "$error" ]; then
    echo "FAIL: the example of $c ends with status $status${error:+: $error}"
    tail -5 "$run/out.txt"
    failures=$((failures + 1))
  fi
done

[ $failures -eq 0 ] && echo "man examples: all $count examples ran, those of the $(wc -w <<<"$commands") commands of the flows and the $(wc -w <<<"$grouped") of the cell-group, clustering and partitioning groups among them"
exit $((failures > 0))
