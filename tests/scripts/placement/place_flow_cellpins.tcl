# The recommended flow's detailed placement shortens the wires between cells, as the independent
# checker counts them (cell pins at their LEF pin centres, top-level pins left out), and never
# lengthens them: on the EPFL i2c at 70 %, where 289 top-level pins ring 803 cells, a measure
# that counted those pins drew cells towards the core's edges and the cell-pin wirelength grew
# by 2.1 % while the placer's own measure shrank.
source tests/common/script_helpers.tcl
i2c_flow_inputs tests/data/osu/osu018_stdcells.lef
set pin_layers {metal1 metal2}
set step_defs 1
set threads 4
source examples/place_flow.tcl
expect_equal "legal" $place_flow(legal) legal
proc cellpin_hpwl {lef def} {
  set check [exec python3 tests/tools/check_legal_placement.py --lef $lef $def]
  if {![regexp {\nhpwl: ([0-9.]+)} $check -> hpwl]} { error "no hpwl in:\n$check" }
  return $hpwl
}
set legal [cellpin_hpwl $lef [file rootname $def_out].legal.def]
set detailed [cellpin_hpwl $lef $def_out]
puts "cell-pin HPWL: legal $legal um, detailed $detailed um"
if {$detailed > $legal} { error "detailed placement lengthened the cell-pin wirelength: $legal -> $detailed um" }
if {$detailed == $legal} { error "detailed placement moved nothing" }

exit
