# The recommended flow on a core asked for at 99.9 %, with every flip-flop of picorv32 a set/reset
# flip-flop (DFFSR, 22 sites, the widest OSU 0.18 um cell; 1,597 of its 11,301 cells), as a
# design with an asynchronous reset synthesises: the floorplan's core holds the cells (whole rows
# round the core up where rounding to the nearest would leave it too small) and the placement ends
# legal with every cell placed, by the flow's own check and by the independent one.
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
set_tempoutputdirectory $tmp/
set lef tests/data/osu/osu018_stdcells.lef
exec python3 tests/tools/reset_flops.py data/picorv32/picorv32_osu018.v.gz resetn > $tmp/picorv32_dffsr.v 2> $tmp/reset_flops.log
set verilog $tmp/picorv32_dffsr.v
set corewidth ""; set pin_layers {metal1 metal2}
set utilisation 99.9
set threads 4
set def_out $tmp/picorv32_dffsr.def
source examples/place_flow.tcl
expect_equal "legal" $place_flow(legal) legal
set components [def_components $def_out]
expect_equal "placed cells" [llength [regexp -all -inline {\+ PLACED} $components]] 11301
expect_equal "set/reset flip-flops" [llength [regexp -all -inline {\n- \S+ DFFSR\M} $components]] 1597
# The core, rounded up to whole rows: under 100 % and within a row of what was asked for.
if {$place_flow(utilisation) > 100 || $place_flow(utilisation) < 98} { error "utilisation $place_flow(utilisation) %" }
set check [exec python3 tests/tools/check_legal_placement.py --lef $lef $def_out]
expect_in $check "\noverlaps: 0"
expect_in $check "\nviolations: 0"
expect_in $check "cells: 11301\n"
puts $check
exit
