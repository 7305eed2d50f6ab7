# Cells of two and three row heights (twins of the OSU cells, 5 % and 1 % of the adder's cells)
# from a random placement: legalised first, each in every row it spans, then the others;
# the independent checker finds every cell legal. Rows whose origin is off the x = 0 site grid
# keep their own grid.
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
set lef tests/data/osu/osu018_stdcells.lef
# The twin library first (any placed DEF serves to write it).
exec python3 tests/tools/mrhc_twins.py $lef tests/data/def/legal_names.def $tmp/twins.lef $tmp/unused.def
load_lef [list $lef $tmp/twins.lef]
mrhc_adder_placement $lef $tmp
legalise_components -order 0 -blockagesmethod 0
check_placement_is_legal
save_def -nets $tmp/legal.def
puts [exec python3 tests/tools/check_legal_placement.py --lef $lef --lef $tmp/twins.lef $tmp/legal.def --reference $tmp/mrhc.def]

# The same with displacement and wirelength weighted equally.
clear_design_data
load_def $tmp/mrhc.def
set_legalisation_displacementweight 0.5
legalise_components -order 0 -blockagesmethod 0
set_legalisation_displacementweight 1
save_def -nets $tmp/weighted.def
puts [exec python3 tests/tools/check_legal_placement.py --lef $lef --lef $tmp/twins.lef $tmp/weighted.def]

# Rows 0.3 um right of the x = 0 grid.
clear_design_data
set f [open tests/data/def/legal_names.def]
set text [read $f]
close $f
regsub -all {ROW (ROW_\d) core 0 } $text {ROW \1 core 30 } text
set f [open $tmp/offset.def w]
puts $f $text
close $f
load_def $tmp/offset.def
legalise_components -order 0 -blockagesmethod 0
save_def $tmp/offset_legal.def
puts [exec python3 tests/tools/check_legal_placement.py --lef $lef --lef $tmp/twins.lef $tmp/offset_legal.def]

# Only the multi-row-height cells: they move, every other cell keeps its place, the placement
# state stays that of the global placement, and the moved cells are legal in every row they span.
clear_design_data
load_def $tmp/mrhc.def
set_placementstate 9 {1 0 0 0 0}
legalise_MRHC_components -order 0
report_design
save_def -nets $tmp/mrhc_only.def
puts [exec python3 -c {
import re, sys
twins = set(re.findall(r"MACRO (\S+)", open(sys.argv[1]).read()))
def comps(f):
    return {n: (m, x, y) for n, m, x, y in re.findall(r"- (\S+) (\S+)\s+\+ PLACED \( (-?\d+) (-?\d+) \)", open(f).read())}
a, b = comps(sys.argv[2]), comps(sys.argv[3])
moved = [n for n in a if a[n][1:] != b[n][1:]]
assert moved and all(a[n][0] in twins for n in moved), moved[:5]
print("moved only multi-row-height cells:", len(moved) > 0)
} $tmp/twins.lef $tmp/mrhc.def $tmp/mrhc_only.def]
