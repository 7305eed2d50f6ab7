# Row legalisation of the EPFL adder from a random placement of a 95 % full core, checked by the
# independent checker (rows, site grid, overlaps, displacement, Tetris comparison), in each single
# order and in all three. Then density bins, a blockage, and the row-contents replay.
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
set lef tests/data/osu/osu018_stdcells.lef
load_lef $lef
load_verilog examples/adder_osu018.v
initialise_floorplan -utilisation 95 -aspectratio 1
io_place
random_placement_def $lef $tmp/floorplan.def $tmp/random.def 7

proc check {args} {
  global lef tmp
  save_def -nets $tmp/legal.def
  puts [exec python3 tests/tools/check_legal_placement.py --lef $lef $tmp/legal.def --reference $tmp/random.def {*}$args]
}

foreach order {1 2 3 0} {
  clear_design_data
  load_def $tmp/random.def
  set_placementstate 9 {1 0 0 0 0}
  legalise_components -order $order -blockagesmethod 0
  check_placement_is_legal
  check --tetris
}
report_design

# Density bins: no bin over its target.
clear_design_data
load_def $tmp/random.def
set_legalisation_density_bins_constraints -horizontal 4 -vertical 4 -target 0.97
set_legalisation_density_bins 1
legalise_components -order 1 -blockagesmethod 0
set_legalisation_density_bins 0
check --density 4 4 0.97

# A blockage over part of the core: cells keep clear of it.
clear_design_data
load_def $tmp/random.def
create_placement_blockage -bbox {20 20 40 40}
legalise_components -order 0 -blockagesmethod 0
check_placement_is_legal
save_def -nets $tmp/blocked.def
puts [exec python3 tests/tools/check_legal_placement.py --lef $lef $tmp/blocked.def]

# The checker itself refuses the random placement it started from.
if {![catch {exec python3 tests/tools/check_legal_placement.py --lef $lef $tmp/random.def} out]} {
  error "the checker passed an illegal placement"
}
if {![string match "*violations: 710*" $out] || ![string match "*on no row*" $out]} { error "checker: $out" }
