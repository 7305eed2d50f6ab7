#!/usr/bin/env bash
# A session started without the window opens it from the console (show_gui) and goes on: the
# command returns, hide_gui and show_gui again, and the window then draws a placed design as a
# session started with the window draws it (the same screenshot, byte for byte). Under a virtual
# display; skipped (77) without Xvfb.
#   tests/show_gui_test.sh <Talvo binary>
set -u
talvo=$1
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
load="load_lef $root/tests/data/osu/osu018_stdcells.lef
load_def $root/tests/data/def/adder_qflow.def"
cat >"$work/late.tcl" <<TCL
$load
show_gui
puts "AFTER SHOW"
hide_gui
show_gui
redraw
export_screenshot $work/late.png
puts "SHOWN AGAIN"
exit
TCL
cat >"$work/start.tcl" <<TCL
$load
redraw
export_screenshot $work/start.png
exit
TCL
cd "$work" || exit 1
run() {  # script log [program switches...]
  local script=$1 log=$2
  shift 2
  timeout 60 bash "$root/scripts/xvfb_run.sh" "$talvo" "$@" -qamode -f "$script" </dev/null >"$log" 2>&1
}
run "$work/late.tcl" "$work/late.txt" -no_gui
status=$?
[ "$status" -eq 77 ] && { cat "$work/late.txt"; exit 77; }
[ "$status" -eq 124 ] && { tail -5 "$work/late.txt"; echo "FAIL: the session hung (show_gui did not return)"; exit 1; }
[ "$status" -eq 0 ] || { tail -20 "$work/late.txt"; echo "FAIL: status $status"; exit 1; }
grep -qx "AFTER SHOW" "$work/late.txt" || { tail -20 "$work/late.txt"; echo "FAIL: show_gui did not return"; exit 1; }
grep -qx "SHOWN AGAIN" "$work/late.txt" || { tail -20 "$work/late.txt"; echo "FAIL: no second show"; exit 1; }
run "$work/start.tcl" "$work/start.txt" || { tail -20 "$work/start.txt"; echo "FAIL: the session with the window"; exit 1; }
[ -s "$work/late.png" ] && [ -s "$work/start.png" ] || { echo "FAIL: a screenshot is missing"; exit 1; }
cmp -s "$work/late.png" "$work/start.png" || { echo "FAIL: the window opened late draws another picture"; exit 1; }
echo "show_gui from a session without the window: ok"
