# SDC commands this program does not have, in a constraint file written for another tool: each
# is named in a WARNING once in the file, its constraint left out, and the file goes on, so the
# lines after it are applied. The object queries among them answer no objects, with the same
# WARNING. SDC's fanout limit on the design is named so too. A name that is no SDC command stays
# an error.
source tests/common/script_helpers.tcl
set data tests/data/tau2015
set tmp $::env(TALVO_TEST_TMP)
load_lib [list [list $data/c17_Late.lib] [list $data/c17_Early.lib]]
load_verilog $data/c17.v
create_clock -name vclk -period 100

set not_applied "is not supported; its constraint is not applied."
set no_objects "is not supported; it finds no objects."
# {line of the file} {the command named} {the rest of its WARNING}
set cases [list \
  [list {set_units -time ns -capacitance pF} set_units \
     "is not supported; times and capacitances are read in the library's units."] \
  [list {set_propagated_clock vclk} set_propagated_clock \
     "is not supported; every clock is timed through its tree."] \
  [list {create_generated_clock -name g -source [get_ports nx1] -divide_by 2 [get_ports nx2]} \
     create_generated_clock $not_applied] \
  [list {set_clock_uncertainty -setup 0.05 vclk} set_clock_uncertainty $not_applied] \
  [list {set_clock_latency -source 0.03 vclk} set_clock_latency $not_applied] \
  [list {set_clock_transition 0.02 vclk} set_clock_transition $not_applied] \
  [list {set_clock_groups -asynchronous -group vclk} set_clock_groups $not_applied] \
  [list {set_driving_cell -lib_cell INV_X1 [get_ports nx1]} set_driving_cell $not_applied] \
  [list {set_max_delay 20 -from [get_ports nx1] -to [get_ports nx22]} set_max_delay $not_applied] \
  [list {set_min_delay 2 -from [get_ports nx1]} set_min_delay $not_applied] \
  [list {set_multicycle_path 2 -setup -end -to [get_ports nx22]} set_multicycle_path $not_applied] \
  [list {set_max_transition 0.5 [get_ports nx22]} set_max_transition $not_applied] \
  [list {set_max_capacitance 0.2 [get_ports nx22]} set_max_capacitance $not_applied] \
  [list {set_disable_timing -from A1 -to ZN NAND2_X1} set_disable_timing $not_applied] \
  [list {group_path -name ins -from [all_inputs]} group_path $not_applied] \
  [list {set_operating_conditions typical} set_operating_conditions $not_applied] \
  [list {set_wire_load_model -name small} set_wire_load_model $not_applied] \
  [list {set_clock_uncertainty 0.01 [get_clocks vclk]} set_clock_uncertainty $not_applied] \
  [list {set_propagated_clock [all_clocks]} set_propagated_clock \
     "is not supported; every clock is timed through its tree."] \
  [list {set_disable_timing [get_cells *]} get_cells $no_objects] \
  [list {set_load 0.01 [get_nets *]} get_nets $no_objects] \
  [list {set_false_path -from [all_registers -clock_pins]} all_registers $no_objects] \
  [list {set_driving_cell -lib_cell [get_lib_cells */INV_X1] [all_inputs]} get_lib_cells $no_objects] \
]
set i 0
foreach case $cases {
  lassign $case line name rest
  incr i
  # The command twice, a constraint after each: an output delay of i and 2i ps, added.
  set file $tmp/case$i.sdc
  set f [open $file w]
  puts $f "# written for another tool\n$line\nset_output_delay $i -clock vclk \[get_ports nx23\] \\\n  -add_delay"
  puts $f "$line\nset_output_delay [expr {2 * $i}] -clock vclk -add_delay \[get_ports nx23\]"
  close $f
  remove_gatepin_constraints c17/nx23 -longest
  set log [output_of [list source $file]]
  set warning "WARNING: $name $rest"
  expect_in $log $warning
  expect_equal "$name warned once" [llength [lsearch -all -exact [split $log \n] $warning]] 1
  if {[string first ERROR $log] >= 0} { error "$line: $log" }
  regexp {Rise Output Delay: ([-0-9.e]+)} [output_of {list_gatepin_constraints c17/nx23 -longest}] -> delay
  expect_near "the lines after $name" $delay [expr {3 * $i * 0.001}] 1e-9
}
expect_equal "no cells" [llength [get_cells *]] 0
# The clock queries answer the clocks, by the names -clock takes.
expect_equal "the clocks" [all_clocks] vclk
expect_equal "a clock" [get_clocks v*] vclk
# Anything else unknown is still refused, and so is a command the program has, misused.
expect_equal "unknown" [refused {set_max_latency 3 vclk}] {invalid command name "set_max_latency"}
refused {set_max_fanout 20 c17/nx1 BUF_X1}
# SDC's fanout limit on the design is not the fanout repair: named as not applied, no ERROR.
set log [output_of {set_max_fanout 20 [current_design]}]
expect_in $log "WARNING: set_max_fanout 20 {}: the fanout limit of a constraint file is not applied"
if {[string first ERROR $log] >= 0} { error "set_max_fanout 20 \[current_design\]: $log" }
puts "sdc commands not supported: ok"
