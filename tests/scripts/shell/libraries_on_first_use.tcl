# The sparse LU library is opened when a solve first needs it: a timing session never maps it
# (nor the numerical libraries it brings), and a placement that solves with it (SUMF) opens it
# then and places as before.
source tests/common/script_helpers.tcl

proc mapped {name} {
  set f [open /proc/self/maps]
  set maps [read $f]
  close $f
  return [expr {[string first $name $maps] >= 0}]
}

expect_equal "the LU library at the start" [mapped libumfpack] 0
load_lef {tests/data/nangate45/NangateOpenCellLibrary.tech.lef tests/data/nangate45/NangateOpenCellLibrary.macro.mod.lef}
load_lib {{tests/data/tau2015/c17_Late.lib} {tests/data/tau2015/c17_Early.lib}}
load_verilog tests/data/tau2015/c17.v
set_input_delay 0 [all_inputs]
set_output_delay 0 [all_outputs]
report_timing -corner 0 -longest -backannotate
report_timing -corner 1 -shortest -backannotate
expect_equal "the LU library after setup and hold" [mapped libumfpack] 0

initialise_floorplan -utilisation 40 -aspectratio 1
io_place
minimise_WL_B2B -solver 2
expect_equal "the LU library after a SUMF solve" [mapped libumfpack] 1
set moved 0
foreach line [split [output_of {list_components}] \n] {
  if {[regexp {\(([-0-9.]+),\s*([-0-9.]+)\)} $line -> x y] && ($x != 0 || $y != 0)} { incr moved }
}
if {$moved == 0} { error "the SUMF solve placed no component" }
puts "libraries on first use: ok"
