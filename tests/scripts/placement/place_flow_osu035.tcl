# The recommended flow on the OSU 0.35 um cells, whose LEF declares a 300 x 300 um corner site
# and a pad site before its core site: with no site named, the rows are of the core site (20 um
# high), the core is 70 % full and the placement ends legal, by the flow's own check and by the
# independent one.
source tests/common/script_helpers.tcl
i2c_flow_inputs tests/data/osu/osu035_stdcells.lef
set pin_layers {metal1 metal2}
set threads 2
source examples/place_flow.tcl
expect_equal "legal" $place_flow(legal) legal
expect_equal "row height" $place_flow(rowheight) 20.000
if {abs($place_flow(utilisation) - 70) > 1} { error "utilisation $place_flow(utilisation) %" }
set def [read_text $def_out]
set rows [regexp -all -inline {\nROW \S+ (\S+)} $def]
if {[llength $rows] == 0} { error "no rows in $def_out" }
foreach {- site} $rows { expect_equal "row site" $site core }
expect_equal "placed cells" [llength [regexp -all -inline {\+ PLACED} [def_components $def_out]]] 803
# Exit status 1 (an exec error) on any row or overlap violation.
set check [exec python3 tests/tools/check_legal_placement.py --lef $lef $def_out]
expect_in $check "\noverlaps: 0"
expect_in $check "\nviolations: 0"
puts $check
exit
