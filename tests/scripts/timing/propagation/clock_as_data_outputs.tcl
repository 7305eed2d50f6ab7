# A clock that reaches top-level outputs through gates (its net also feeds an AND gate beside a
# flip-flop's clock pin) arrives there as data: the outputs' slacks are those of the clock's
# edges through the gates, as OpenSTA 2.0.17 reports them on the same netlist and constraints
# (setup 3.8540 ns at both, from the falling edge at 5 ns; hold 1.1386 and 1.1390 ns), instead of
# an arrival of 0.
source tests/common/script_helpers.tcl
load_lib {{tests/data/osu/osu018_stdcells.lib}}
load_verilog tests/data/verilog/clock_and_data_gates_osu018.v
create_clock clk -period 10 -name clk
set_input_delay 1 -clock clk [get_ports d]
set_output_delay 1 -clock clk [get_ports {o o2}]
full_timing
# {port, OpenSTA's setup and hold slacks (ns)}, within 1 ps.
foreach case {{o 3.8540 1.1386} {o2 3.8540 1.1390}} {
  lassign $case port setup hold
  expect_near "$port setup slack" [get_pin_slack clock_and_data_gates/$port -longest -min] $setup 0.001
  expect_near "$port hold slack" [get_pin_slack clock_and_data_gates/$port -shortest -min] $hold 0.001
  expect_near "$port arrival" [get_pin_AT clock_and_data_gates/$port -longest -max] 5.1460 0.001
}
puts "clock as data: ok"
