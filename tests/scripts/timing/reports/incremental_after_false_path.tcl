# A false path declared after a full timing, then compute_delay and compute_slack with
# -incremental: at every end point the slack of a full timing with the false path, setup and
# hold. The updates walked on only where arrivals changed, and a false path changes none: the
# slacks of before stayed, the output port's included, and the TNS with them.
source tests/common/script_helpers.tcl
load_lib {{tests/data/tau2015/c17_Late.lib}}
load_verilog tests/data/tau2015/s27.v
create_clock clk_net -period 300 -name clk
foreach port {G0 G1 G2 G3 reset_net} { set_input_delay 100 -clock clk [get_ports $port] }
set_output_delay 50 -clock clk [get_ports G17]
foreach change {
  {set_false_path -to s27/G17}
  {set_false_path -from s27/G2}
  {set_false_path -through s27/inst_9/ZN}
} {
  full_timing
  output_of $change
  expect_incremental_equals_full $change
}
# The port is out of the setup analysis; the worst end point left is inst_15/D.
expect_equal "G17 setup slack" [get_pin_slack s27/G17 -longest -min] 1.7976931348623157e308
expect_near "setup TNS" [get_TNS -longest] [get_pin_slack s27/inst_15/D -longest -min] 1e-6
