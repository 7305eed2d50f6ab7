# Listings and setters run before the data they act on exists are refused (ERROR line, Tcl
# error); the legality check answers 1 or 0 for a script to test; words from a fixed set that
# are none of it are refused before anything runs, leaving the mode set before as it was.
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
set lef tests/data/osu/osu018_stdcells.lef
proc expect_equal {what got want} { if {$got ne $want} { error "$what: $got, expected $want" } }

# The commands that need rows, at each step before rows exist: no design, a netlist, a floorplan.
set needrows {
  {list_row_contents}
  {list_row_contents -row 0}
  {set_detail_place_density_bins_constraints -horizontal 2 -vertical 2 -target 1.0}
  {check_placement_is_legal}
}
foreach command $needrows { refused $command }
load_lef $lef
load_verilog examples/adder_osu018.v
foreach command $needrows { refused $command }
initialise_floorplan -utilisation 95 -aspectratio 1
io_place
foreach command $needrows { refused $command }

# A core whose rows hold less than the cells (the adder's 23,520 um2 in 130.4 x 130 um): the
# floorplan takes it, global placement refuses it at once with both areas, and places nothing.
initialise_floorplan -corewidth 130 -coreheight 130
io_place
expect_in [refused {global_place -solver 4 -gradient 3}] \
  "ERROR: The Cells' Area (23520.000 um^2) is larger than the Core's Rows' Area (16952.000 um^2, a 130.400 x 130.000 Core"
refused {check_placement_is_legal}
# A core kept as given (-exactcore) holds the cells where its rows do not: 181 um is 226 sites
# of 0.8 (180.8 um), and 129 um takes 12 rows of 10, as a 13th would reach past the die. Its
# rows' area is what is compared; a core whose rows hold the cells is placed.
foreach {size rows percent} {
  {181 130} 23504.000 100
  {184 129} 22080.000 107
  {188 129} 22560.000 104
} {
  lassign $size w h
  initialise_floorplan -corewidth $w -coreheight $h -exactcore
  io_place
  expect_in [refused {global_place -solver 4 -gradient 3}] [format "ERROR: The Cells' Area (23520.000 um^2) is larger\
    than the Core's Rows' Area (%s um^2, a %.3f x %.3f Core at %s%% Utilisation)" $rows $w $h $percent]
  refused {check_placement_is_legal}
}
initialise_floorplan -corewidth 200 -coreheight 129 -exactcore
io_place
global_place -solver 4 -gradient 3 -iterations 5
initialise_floorplan -utilisation 95 -aspectratio 1
io_place

random_placement_def $lef $tmp/floorplan.def $tmp/random.def 5
load_def $tmp/random.def
set_placementstate 9 {1 0 0 0 0}

# The random placement is illegal, the legalised one legal, as the checker apart from the
# program also finds.
expect_equal "verdict on the random placement" [check_placement_is_legal] 0

# Words outside the set, an empty one included: refused, the mode left by a run before kept.
set_legalisation_displacementweight 0.5
foreach word {bogus {} Longest -htmlreport} {
  refused [list legalise_components -order 0 -blockagesmethod 0 -timingdriven $word]
  refused [list legalise_MRHC_components -order 0 -timingdriven $word]
}
refused {set_placementlocationreference middle}

legalise_components -order 0 -blockagesmethod 0
expect_equal "verdict after legalisation" [check_placement_is_legal] 1
save_def -nets $tmp/legal.def
puts [exec python3 tests/tools/check_legal_placement.py --lef $lef $tmp/legal.def]

# A table that holds no entries lists nothing and succeeds: the rows exist.
list_row_contents -row 0
report_design
