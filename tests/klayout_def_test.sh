#!/usr/bin/env bash
# KLayout reads the DEF files of two placement flows with their LEF and finds what the program's
# own report of the placed design says (tests/common/layout_report.tcl): the die, every cell at
# its corner in its orientation, every top-level pin on its layer where its side puts it
# (tests/tools/klayout_def_compare.py). The flows: the recommended one on the OSU 0.35 um cells
# (i2c), and on a hierarchical register bank (a top and two submodules, OSU 0.18 um), whose
# placement then has a cell in each of the eight orientations written again; and cells and pins
# whose Verilog names are escaped. And another tool's file (tests/data/def/other_tool.def: a die
# off (0, 0), a row in two parts): KLayout reads the file written of it as it reads the file itself
# moved so that the die starts at (0, 0), and its legalised placement is legal to
# tests/tools/check_legal_placement.py. The demo's DEF is
# read by KLayout in the demo's own test.
#   tests/klayout_def_test.sh <Talvo binary>
set -u
bin=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
root=$(cd "$(dirname "$0")/.." && pwd)
lef035=$root/tests/data/osu/osu035_stdcells.lef
lef018=/usr/share/qflow/tech/osu018/osu018_stdcells.lef
command -v klayout >/dev/null || { echo "SKIP: no klayout"; exit 77; }
[ -r "$lef018" ] || { echo "SKIP: $lef018 is not installed"; exit 77; }
work=$(mktemp -d) || { echo "cannot make a scratch directory" >&2; exit 1; }
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}
cd "$root" || exit 1

cat >"$work/osu035.tcl" <<'TCL'
source tests/common/script_helpers.tcl
source tests/common/layout_report.tcl
i2c_flow_inputs tests/data/osu/osu035_stdcells.lef
set pin_layers {metal1 metal2}
set threads 2
source examples/place_flow.tcl
layout_report $env(TALVO_TEST_TMP)/i2c.report
exit
TCL

cat >"$work/hierarchy.tcl" <<TCL
source tests/common/layout_report.tcl
set tmp \$env(TALVO_TEST_TMP)
set_tempoutputdirectory \$tmp/
set lef $lef018
set verilog tests/data/cellgroups/regbank_hier.v
set corewidth ""
set def_out \$tmp/regbank.def
set threads 2
source examples/place_flow.tcl
layout_report \$tmp/regbank.report
# A cell of the top and cells of both submodules in each orientation, above the core.
set cells {}
foreach {m n} {regbank 3 bank_c 3 bank_d 2} {
  lappend cells {*}[lrange [lsort [get_components -module \$m]] 0 [expr {\$n - 1}]]
}
set x 0.8
foreach o {N S FN FS W E FW FE} c \$cells {
  set_component_location -coordinate [list \$x 80.0] -orientation \$o \$c
  set x [expr {\$x + 10.4}]
}
save_def -nets \$tmp/turned.def
layout_report \$tmp/turned.report
exit
TCL

# Names that Verilog escapes, holding / . ( , ; = [ ]: the file must escape them so that KLayout
# reads each as one name. Too few cells for the flow: set side by side, one in each orientation.
cat >"$work/escaped.tcl" <<TCL
source tests/common/layout_report.tcl
set tmp \$env(TALVO_TEST_TMP)
set_tempoutputdirectory \$tmp/
load_lef $lef018
set_lefsitename core
set_toplevelpinlayers {metal1 metal2}
load_verilog tests/data/verilog/escaped_names.v
initialise_floorplan -utilisation 30 -aspectratio 1
io_place
set x 0.0
foreach c [lsort [get_components]] o {N S FN FS W E FW} {
  set_component_location -coordinate [list \$x 20.0] -orientation \$o \$c
  set x [expr {\$x + 12.0}]
}
save_def -nets \$tmp/escaped.def
layout_report \$tmp/escaped.report
exit
TCL

# Another tool's file (a die off (0, 0), a row in two parts, pins with USE and COVER): KLayout
# reads the file written as it reads the file read moved to the die's corner, and the legalised
# file is legal to a check apart from the program.
cat >"$work/other.tcl" <<TCL
set tmp \$env(TALVO_TEST_TMP)
load_lef $lef018
set_toplevelpinlayers {metal1 metal2}
load_def tests/data/def/other_tool.def
save_def -nets \$tmp/other.def
legalise_components -order 0 -blockagesmethod 0
save_def -legal -nets \$tmp/other_legal.def
exit
TCL

run() {
  TALVO_TEST_TMP=$work timeout 300 "$bin" -no_gui -qamode -f "$work/$1.tcl" </dev/null >"$work/$1.out" 2>&1 ||
    { tail -30 "$work/$1.out"; fail "$1 flow: exit status $?"; }
}
compare() {
  echo "$2:"
  python3 tests/tools/klayout_def_compare.py "$1" "$work/$2.def" "$work/$2.report" || fail "KLayout reads $2.def differently"
}

run osu035
compare "$lef035" i2c
run hierarchy
compare "$lef018" regbank
compare "$lef018" turned
run escaped
compare "$lef018" escaped
run other
dump() {
  klayout -b -rd lef="$lef018" -rd def_file="$1" -rd out="$2" -r tests/tools/klayout_def_dump.py >"$2.log" 2>&1 ||
    { cat "$2.log"; fail "KLayout cannot read $1"; }
  sort -o "$2" "$2"
}
dump tests/data/def/other_tool.def "$work/other_read.dump"
# The file read as the die's corner at (0, 0) puts it: every point less the die's lower-left corner.
python3 - "$work/other_read.dump" <<'PY' || fail "the dump of other_tool.def cannot be moved"
import sys
lines = open(sys.argv[1]).read().split("\n")
die = next(l.split() for l in lines if l.startswith("die "))
ox, oy = float(die[1]), float(die[2])
first = {"die": 1, "inst": 4, "pin": 3}  # the first coordinate's field; x and y alternate from it
out = []
for l in lines:
    f = l.split()
    if f and f[0] in first:
        for i in range(first[f[0]], len(f)):
            f[i] = "%.4f" % (float(f[i]) - (ox if (i - first[f[0]]) % 2 == 0 else oy))
        l = " ".join(f)
    out.append(l)
open(sys.argv[1], "w").write("\n".join(out))
PY
sort -o "$work/other_read.dump" "$work/other_read.dump"
dump "$work/other.def" "$work/other_written.dump"
echo "other_tool:"
diff "$work/other_read.dump" "$work/other_written.dump" || fail "KLayout reads other_tool.def and the file written differently"
python3 tests/tools/check_legal_placement.py --lef "$lef018" "$work/other_legal.def" >"$work/other_legal.check" ||
  { cat "$work/other_legal.check"; fail "other_tool.def legalised is not legal"; }
for o in S FN W E FW FE; do
  grep -q "^comp .* $o " "$work/turned.report" || fail "no cell in orientation $o in turned.def"
done
echo "PASS"
