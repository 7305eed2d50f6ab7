#!/usr/bin/env bash
# Runs the demo flow (examples/demo.tcl, picorv32) without a window and checks its summary against
# the placement it wrote, read apart from the program by tests/tools/check_legal_placement.py:
# legal, every cell placed, and the wirelength after detailed placement as the checker recounts
# the placer's measure from the DEF. KLayout reads the DEF with its LEF and finds the die, every
# cell and every pin where the program's own report at the end of the demo puts them
# (tests/tools/klayout_def_compare.py).
#   tests/demo_test.sh <Talvo binary>
set -u
bin=$1
root=$(cd "$(dirname "$0")/.." && pwd)
lef=/usr/share/qflow/tech/osu018/osu018_stdcells.lef
[ -r "$lef" ] || { echo "SKIP: $lef is not installed"; exit 77; }
work=$(mktemp -d) || { echo "cannot make a scratch directory" >&2; exit 1; }
trap 'rm -rf "$work"' EXIT
cd "$root" || exit 1
# The demo as it stands; its closing exit first writes the program's report of the placed design.
cat >"$work/demo.tcl" <<'TCL'
source tests/common/layout_report.tcl
rename exit demo_exit
proc exit {args} {
  layout_report [file join $::out picorv32.report]
  demo_exit {*}$args
}
source examples/demo.tcl
TCL
TALVO_DEMO_OUT=$work timeout 900 "$bin" -no_gui -qamode -f "$work/demo.tcl" </dev/null >"$work/out.txt" 2>&1
status=$?
fail() {
  sed -n '/^Talvo demo/,$p' "$work/out.txt"
  echo "FAIL: $*"
  exit 1
}
[ "$status" -eq 0 ] || { tail -30 "$work/out.txt"; fail "exit status $status"; }
summary=$(sed -n '/^Summary/,$p' "$work/out.txt")
echo "$summary"
field() { sed -n "s/^  $1  *//p" <<<"$summary" | head -1; }

# The summary stays short: no line of hundreds of names.
awk 'length > 160 { bad = 1 } END { exit bad }' <<<"$summary" || fail "a summary line longer than 160 characters"
[ "$(field placement)" = legal ] || fail "the summary does not call the placement legal"
for f in picorv32.def picorv32.v; do [ -s "$work/$f" ] || fail "$f not written"; done

check=$(python3 tests/tools/check_legal_placement.py --lef "$lef" --corner-hpwl "$work/picorv32.def") ||
  fail "the checker finds the placement illegal: $check"
echo "$check"
grep -q '^violations: 0$' <<<"$check" || fail "violations in the written placement"

# Every cell of the netlist, buffers included, is in the DEF.
read -r asread buffered <<<"$(field cells | sed -n 's/^\([0-9]*\) as read, \([0-9]*\) after buffering.*/\1 \2/p')"
[ -n "${buffered:-}" ] || fail "no cell counts in the summary"
[ "$asread" = 11301 ] || fail "cells as read: $asread, expected 11301"
placed=$(sed -n 's/^cells: //p' <<<"$check")
[ "$placed" = "$buffered" ] || fail "the DEF holds $placed cells, the summary $buffered"

# The placer classes the nets of ports with several drivers' outputs a little differently from
# the recount, and the nets of 65 to 128 receivers that the demo leaves unbuffered or a buffer
# drives: the recount keeps every net below 128 pins, the placer's measure leaves most of those
# out as special nets. Within 2 %, far closer than one placement step changes.
# "<placer> placer, <cell pins> cell pins": the n-th number of a summary line.
number() { field "$1" | tr -d , | grep -o '[0-9][0-9.]*' | sed -n "${2}p"; }
dp=$(number "HPWL after detailed placement (um)" 1)
recount=$(sed -n 's/^corner hpwl: //p' <<<"$check")
awk -v a="$dp" -v b="$recount" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(b > 0 && d / b < 0.02) }' ||
  fail "HPWL after detailed placement $dp, the checker's recount $recount"
# The cell pins' wirelength is the checker's, rounded to the micron; the buffers keep a positive
# slack.
shown=$(number "HPWL after detailed placement (um)" 2)
counted=$(sed -n 's/^hpwl: //p' <<<"$check")
awk -v a="$shown" -v b="$counted" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(b > 0 && d <= 0.5) }' ||
  fail "cell pins $shown in the summary, $counted by the checker"
wns=$(field "WNS \/ TNS, placed (ns)" | sed 's/ .*//')
awk -v w="$wns" 'BEGIN { exit !(w >= 0) }' || fail "WNS of the placed design $wns"

if command -v klayout >/dev/null; then
  [ -s "$work/picorv32.report" ] || fail "no report of the placed design"
  klayout=$(python3 tests/tools/klayout_def_compare.py "$lef" "$work/picorv32.def" "$work/picorv32.report") ||
    fail "KLayout reads the DEF differently: $klayout"
  echo "$klayout"
else
  echo "no klayout: the DEF is not read by a layout viewer"
fi
echo "PASS"
