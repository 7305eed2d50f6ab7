# An SDC file as a synthesis flow writes it, on TAU 2015 s1494: "current_design <top>" first, the
# clock queried back with get_clocks / all_clocks, the inputs without the clock port made with the
# collection commands, design rules on [current_design]. Each line is applied, or a WARNING names
# what is left out, and the file goes on. A clock shares its name with its port: a clock given to
# a command that takes pins or ports is never constrained as that port.
source tests/common/script_helpers.tcl
source tests/common/opensta_endpoints.tcl
set data tests/data/tau2015
load_lib [list [list $data/c17_Late.lib] [list $data/c17_Early.lib]]
load_verilog $data/s1494.v

# The whole file (tests/data/tau2015/s1494_flow.sdc): every endpoint's setup and hold slack is
# OpenSTA's on the same file. OpenSTA 2.0.17 has no remove_from_collection: it is given one over
# its own objects. Run here when sta is on the PATH, else OpenSTA's figures of that run
# (tests/data/opensta/s1494_flow_sdc_endpoints.txt).
set log [output_of [list source $data/s1494_flow.sdc]]
if {[string first ERROR $log] >= 0} { error "s1494_flow.sdc: $log" }
foreach warned {set_driving_cell set_max_transition set_propagated_clock group_path all_registers set_max_fanout} {
  expect_in $log "WARNING: $warned"
}
report_timing -corner 0 -longest -backannotate
report_timing -corner 1 -shortest -backannotate
set prologue {proc remove_from_collection {c o} {
  set r {}
  foreach x $c { if {[lsearch -exact $o $x] < 0} { lappend r $x } }
  return $r
}}
expect_opensta_endpoints s1494 [opensta_endpoints s1494 $data/s1494.v $data/s1494_flow.sdc \
  tests/data/opensta/s1494_flow_sdc_endpoints.txt $prologue] 25

set clock blif_clk_net
set inputs {s1494/v4 s1494/v3 s1494/CLR s1494/v5 s1494/v1 s1494/v0 s1494/v2 s1494/v6 s1494/blif_reset_net}
set not_applied "is a clock, not a pin or port; the clock is not applied."
set no_false_path "is a clock; false paths of a clock's domain are not supported, this false path is not applied."
proc constrained {} { output_of {list_constrained_gatepins -longest} }
proc false_path_pins {} { output_of {list_false_path_gatepins} }
proc constants {} { output_of {list_case_analysis_constants} }

# The commands one by one, after the file: {lines} {printed} {check script} {its value}; the
# lines print no ERROR unless the printed text is one.
set cases [list \
  [list {current_design s1494} {INFO: Top-Level Module is "s1494"} {set ok 1} 1] \
  [list {catch {current_design s27}} \
     {ERROR: current_design: s27 is not the loaded design; its top module is "s1494".} {set ok 1} 1] \
  [list {set r [get_clocks blif*]} {} {set r} $clock] \
  [list {set r [get_clocks -regexp {^blif_c}]} {} {set r} $clock] \
  [list {set r [get_clocks nothing]} {WARNING: get_clocks: no clock matches nothing.} {set r} {}] \
  [list {set r [all_clocks]} {} {set r} $clock] \
  [list {set r [remove_from_collection [all_inputs] [get_ports $clock]]} {} {set r} $inputs] \
  [list {set r [remove_from_collection -intersect [all_inputs] [get_ports {v1 clk}]]} {} {set r} s1494/v1] \
  [list {set r [add_to_collection [get_ports v1] [get_ports {v3 v1}] -unique]} {} {set r} {s1494/v1 s1494/v3}] \
  [list {set r [all_inputs -no_clocks]} {} {set r} $inputs] \
  [list {set r [get_ports -filter "direction == output" v*]} {} {llength $r} 19] \
  [list {set r [get_ports -filter {direction==in} *]} {} {llength $r} 10] \
  [list {remove_gatepin_constraints s1494/v1 -longest
    set_input_delay 0.5 -clock [get_clocks $clock] [list [get_clocks $clock] s1494/v1]} \
     "WARNING: set_input_delay: $clock $not_applied" \
     {expr {[string first "s1494/v1 (1)" [constrained]] >= 0}} 1] \
  [list {set_input_transition 0.1 [all_clocks]} "WARNING: set_input_transition: $clock $not_applied" {set ok 1} 1] \
  [list {set_load 0.01 [get_clocks $clock]} "WARNING: set_load: $clock $not_applied" {set ok 1} 1] \
  [list {set_delay_uncertainty 5 [get_clocks $clock]} "WARNING: set_delay_uncertainty: $clock $not_applied" \
     {set ok 1} 1] \
  [list {set_case_analysis 0 [get_clocks $clock]} "WARNING: set_case_analysis: $clock $not_applied" \
     {string first $clock [constants]} -1] \
  [list {set_false_path -from [get_clocks $clock]} "WARNING: set_false_path: -from $clock $no_false_path" \
     {string first s1494/$clock [false_path_pins]} -1] \
  [list {set_false_path -from [get_ports v1] -to [all_clocks]} "WARNING: set_false_path: -to $clock $no_false_path" \
     {string first s1494/v1 [false_path_pins]} -1] \
  [list {set_max_fanout 20 [current_design]} \
     "WARNING: set_max_fanout 20 {}: the fanout limit of a constraint file is not applied" {set ok 1} 1] \
  [list {set_case_analysis 1 v2} {INFO: Set PI v2 Constant Value as 1.} {expr {[string first v2 [constants]] >= 0}} 1] \
  [list {create_clock -name other -period 2 [get_ports CLR]
    set_case_analysis 0 CLR} {WARNING: Skipping PI CLR, as is defined as a Clock.} {string first CLR [constants]} -1] \
]
foreach case $cases {
  lassign $case lines printed check want
  set log [output_of $lines]
  if {$printed ne ""} { expect_in $log $printed }
  if {[string first ERROR $printed] < 0 && [string first ERROR $log] >= 0} { error "$lines: $log" }
  expect_equal $lines [eval $check] $want
}
puts "sdc flow written s1494: ok"
