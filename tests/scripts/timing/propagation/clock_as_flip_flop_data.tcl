# The clock used as data into flip-flops' data pins (through an inverter, an XOR with data, the
# buffered output of a clock gate): each such pin is an end point checked against its flip-flop's
# clock pin, with the clock's arrival through the logic, each transition launched on the clock
# edge it comes from, and the data's through the gate where they are worse, as OpenSTA 2.0.17
# reports them on the same netlist and constraints. The clock walk had taken each such pin for a
# clock pin: no check, and r4's hold violation (the inverted clock at a flip-flop of the falling
# edge) went unseen.
source tests/common/script_helpers.tcl
load_lib {{tests/data/osu/osu018_stdcells.lib}}
load_verilog tests/data/verilog/clock_as_data_osu018.v
create_clock -period 10 -name clk [get_ports clk]
set_input_delay 1 -clock clk [get_ports {en d}]
set_output_delay 1 -clock clk [get_ports {q0 q1 q2 q3 q4}]
set top clock_as_data
# {en's input delay (ns), pin, what gives the worse slack, OpenSTA's setup and hold slacks (ns)},
# within 1 ps.
set cases {
  {1 r2/D {the clock through the XOR} 4.73294 0.08037}
  {1 r3/D {the clock's fall through the gate} 4.65006 0.17754}
  {1 r4/D {the inverted clock: setup from the rise, hold from the fall} 4.78025 -0.02655}
  {1 r1/D {a flip-flop behind the gate} 9.71403 0.02493}
  {1 q2 {the outputs of a flip-flop whose data pin the clock reaches} 8.85239 1.07718}
  {7 r3/D {setup: the enable, 7 ns late, through the gate; hold: the clock} 2.62548 0.17754}
}
foreach c $cases {
  lassign $c delay pin what setup hold
  set_input_delay $delay -clock clk [get_ports en]
  full_timing
  expect_near "$pin ($what), en $delay ns late, setup slack" [get_pin_slack $top/$pin -longest -min] $setup 0.001
  expect_near "$pin ($what), en $delay ns late, hold slack" [get_pin_slack $top/$pin -shortest -min] $hold 0.001
}
# The hold violation counts in the total negative slack; a second full timing (the clock network
# kept) and an incremental update give the same figures.
set_input_delay 1 -clock clk [get_ports en]
full_timing
expect_near "hold TNS" [get_TNS -shortest] -0.02655 0.001
foreach side {-longest -shortest} { set first($side) [endpoint_slacks $side] }
full_timing
foreach side {-longest -shortest} { expect_equal "$side, timed again" [endpoint_slacks $side] $first($side) }
set_input_delay 2 -clock clk [get_ports d]
expect_incremental_equals_full "d 2 ns late"
puts "clock as flip-flop data: ok"
