# Constraints changed after a full timing, then compute_delay and compute_slack with -incremental:
# at every endpoint the slack of a full timing with the changed constraints, setup and hold. The
# full timing takes the pins behind an unconstrained output out of the constrained set; a later
# output delay on that port must bring its whole fan-in back (the arrival at the port included),
# and a later input delay must time the pins it reaches from the inputs' own arrivals (an input
# whose paths end nowhere included).
source tests/common/script_helpers.tcl
load_lib {{tests/data/tau2015/c17_Late.lib}}
load_verilog tests/data/tau2015/s27.v
create_clock clk_net -period 300 -name clk
foreach port {G1 G2 G3 reset_net} { set_input_delay 100 -clock clk [get_ports $port] }
set_input_transition 20 -rise [all_inputs]
set_input_transition 25 -fall [all_inputs]

set changed 0
foreach change {
  {set_output_delay 50 -clock clk [get_ports G17]; set_load 4 -pin_load [get_ports G17]}
  {set_input_delay 180 -clock clk [get_ports G0]}
  {set_input_delay 260 -clock clk [get_ports G1]}
  {set_input_delay 20 -clock clk [get_ports G1]}
  {set_output_delay 120 -clock clk [get_ports G17]}
} {
  full_timing
  set before [list [endpoint_slacks -longest] [endpoint_slacks -shortest]]
  output_of $change
  expect_incremental_equals_full $change
  if {$before ne [list [endpoint_slacks -longest] [endpoint_slacks -shortest]]} { incr changed }
}
# Each change is felt but the input delay on G0, whose paths end at no endpoint.
expect_equal "changes that moved the slacks" $changed 4
