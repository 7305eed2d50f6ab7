# Data entering a gate of the clock network (an enable ANDed with the clock, an input NANDed with
# it) reaches the top-level outputs the gate drives: each output's slack is the worse of the
# clock's edges through the gates and the data's path, as OpenSTA 2.0.17 reports them on the same
# netlist and constraints. The clock's own arrivals at the flip-flops behind the gates are not
# changed by the data.
source tests/common/script_helpers.tcl
source tests/data/verilog/clock_gates_with_data_osu018.tcl
set top clock_gates_with_data
# {pin, what gives the worse slack, OpenSTA's setup and hold slacks (ns)}, within 1 ps.
set cases {
  {gout {setup: the enable launched on the falling edge; hold: the clock} 3.67910 1.17045}
  {o2 {setup: the input d2, 7 ns late; hold: the clock} 1.73171 1.24401}
  {o3 {setup: the clock's fall; hold: the input d3, earlier than the buffered clock} 3.76157 1.05800}
  {qout {a flip-flop clocked by the gated clock} 8.64237 1.27950}
  {r1/D {clocked by the enable's gate} 8.90939 0.90302}
  {e0/D {the enable flip-flop} 3.81250 5.91797}
}
full_timing
expect_pin_slack_cases $top $cases
# The clock's latest and earliest arrivals at the clock pins behind the gates (ns): those the clock
# has there when no data reach the gates.
foreach {pin late early} {r1/CLK 5.098597 0.100242 r2/CLK 5.179897 0.174385 r3/CLK 5.153502 0.135955} {
  expect_near "$pin latest clock arrival" [get_pin_AT $top/$pin -longest -max] $late 1e-6
  expect_near "$pin earliest clock arrival" [get_pin_AT $top/$pin -shortest -min] $early 1e-6
}
# Timed again with d2 1 ns late, o2 takes the clock's fall again (OpenSTA: 3.74060 ns), not the
# worse of both runs.
set_input_delay 1 -clock clk [get_ports d2]
full_timing
expect_near "o2 setup slack with d2 1 ns late" [get_pin_slack $top/o2 -longest -min] 3.74060 0.001
# An output the gates make late enough is a violation counted in the total negative slack, by the
# clock's fall (d2 1 ns late) or by the data (d2 7 ns late), 5 ns less than above.
set_output_delay 6 -clock clk [get_ports o2]
foreach {delay slack} {1 -1.25940 7 -3.26829} {
  set_input_delay $delay -clock clk [get_ports d2]
  full_timing
  expect_near "o2 setup slack, d2 $delay ns late, 6 ns output delay" [get_pin_slack $top/o2 -longest -min] $slack 0.001
  expect_near "setup TNS, d2 $delay ns late" [get_TNS -longest] $slack 0.001
}
# An incremental update after a change of the data gives the full run's figures (d2 3 ns late:
# the clock's fall again).
set_input_delay 3 -clock clk [get_ports d2]
incremental_update
expect_near "o2 setup slack, incremental, d2 3 ns late" [get_pin_slack $top/o2 -longest -min] -1.25940 0.001
expect_near "setup TNS, incremental, d2 3 ns late" [get_TNS -longest] -1.25940 0.001
puts "clock gate data: ok"
