# A hierarchical netlist as yosys writes two instances of one parameterised module: each instance
# its own module, named "\$paramod\stage\K=..." (a name that opens with a backslash). Timed with the
# SDC a designer writes, edited inside both submodules (buffers, a resize, a cell change) and timed
# incrementally: no edit reports an ERROR it did not have (the buffer behind a pin of such a
# module printed "Could not determine the Module Port name" and succeeded), and every endpoint has
# the slack of a full timing and of OpenSTA.
#
# Reference: OpenSTA 2.0.17 (sta), read_liberty of the same library, read_verilog of the netlist this
# script writes after the edits, link_design paramod_hier, read_sdc of the constraints below,
# set_propagated_clock [all_clocks]; report_checks -path_delay max and min, slack of each endpoint
# in ns.
source tests/common/script_helpers.tcl
load_lef tests/data/osu/osu018_stdcells.lef
load_lib tests/data/osu/osu018_stdcells.lib
load_verilog tests/data/verilog/paramod_hier_osu018.v
create_clock -name clk -period 1 [get_ports clk]
set_input_delay 0.2 -clock clk [get_ports {x[0] x[1] y[0] y[1]}]
set_output_delay 0.1 -clock clk [get_ports {z[0] z[1]}]
set_load 0.02 [get_ports {z[0] z[1]}]
full_timing

set m1 {\$paramod\stage\K=s32'00000000000000000000000000000001}
set m2 {\$paramod\stage\K=s32'00000000000000000000000000000010}
# Each buffer's name is printed by its insertion; the edits after it use it.
proc edit_and_time {edit} {
  set log [output_of $edit]
  if {[string first ERROR $log] >= 0} { error "$edit:\n$log" }
  expect_incremental_equals_full [lindex $edit 0]
  regexp {Buffer (\S+) added to netlist} $log -> ::buffer
}
edit_and_time [list eco_insert_buffer BUFX2 -from $m1/_05_/Y]
edit_and_time [list eco_upsize_component $buffer]
edit_and_time [list eco_insert_buffer BUFX2 -from $m2/_08_/Y]
edit_and_time [list eco_set_component_libcell_type -component $buffer -type BUFX4 -overlapsmethod 0]
# Endpoint, OpenSTA's setup and hold slack (ns); the submodules' pins by their instances there.
set reference {
  {u1 _11_/D 0.361041 0.272087} {u1 _12_/D 0.223322 0.405644}
  {u2 _11_/D 0.286060 0.239945} {u2 _12_/D 0.124142 0.410564}
}
foreach c $reference {
  lassign $c instance pin setup hold
  set module [expr {$instance eq "u1" ? $m1 : $m2}]
  expect_near "$instance/$pin setup slack" [get_pin_slack $module/$pin -longest -min] $setup 1e-5
  expect_near "$instance/$pin hold slack" [get_pin_slack $module/$pin -shortest -min] $hold 1e-5
}
foreach {port setup hold} {{z[0]} 0.521207 0.366655 {z[1]} 0.534021 0.366658} {
  expect_near "$port setup slack" [get_pin_slack paramod_hier/$port -longest -min] $setup 1e-5
  expect_near "$port hold slack" [get_pin_slack paramod_hier/$port -shortest -min] $hold 1e-5
}
