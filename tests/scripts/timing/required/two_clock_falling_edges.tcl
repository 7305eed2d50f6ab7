# Two clocks (clka 10 ns, clkb 8 ns) with flip-flops of both edges: each clock pair is checked
# from the edge the data are launched on to the edge they are captured on (a falling-edge
# flip-flop of clka captures and launches on clka's falling edge, at 5 ns), as OpenSTA 2.0.17
# reports them on the same netlist and constraints with propagated clocks. Only the clocks'
# rising edges were paired: those checks were half a period (5 ns) off.
source tests/common/script_helpers.tcl
load_lib {{tests/data/osu/osu018_stdcells.lib}}
load_verilog tests/data/verilog/two_clock_edges_osu018.v
create_clock -period 10 -name clka [get_ports clka]
create_clock -period 8 -name clkb [get_ports clkb]
set_input_delay 1 -clock clka [get_ports d]
set_output_delay 1.5 -clock clkb [get_ports qb]
set top two_clock_edges
# {qa's output delay from clka, pin, its paths, OpenSTA's setup and hold slacks (ns)}, within 1 ps.
set cases {
  {{} na1/D {input from clka's rise, captured on its fall} 3.81250 5.91797}
  {{} pb1/D {clka's fall to clkb's rise} 0.68788 1.12107}
  {{} na2/D {clkb's rise to clka's fall} 0.65575 1.04276}
  {{} pb2/D {clka's fall to clkb's rise, behind clkb's rise} 0.67854 1.13236}
  {{} qa {launched on clka's fall, required from its rise} 3.79589 6.19991}
  {{} qb {clkb to clkb} 6.26314 1.65779}
  {-clock_fall qa {launched on clka's fall, required from its fall} 8.79589 1.19991}
}
# Each case: qa's output delay given from clka's edge, a full timing, the pin's setup and hold slacks.
proc expect_cases {label cases} {
  global top
  foreach c $cases {
    lassign $c edge pin what setup hold
    set_output_delay 1 -clock clka {*}$edge [get_ports qa]
    full_timing
    expect_near "$label$pin ($what) qa delay $edge, setup slack" [get_pin_slack $top/$pin -longest -min] $setup 0.001
    expect_near "$label$pin ($what) qa delay $edge, hold slack" [get_pin_slack $top/$pin -shortest -min] $hold 0.001
  }
}
expect_cases "" $cases
# The pins inside the paths take the required times of the paths through them, each from the
# edges its paths are launched and captured on: the worst slack through the pin, as OpenSTA
# 2.0.17 reports it (report_checks -through, the worst over its path groups) on the same netlist
# and constraints. Their required times were paired from the clocks' rising edges, half a period
# off where a falling-edge flip-flop launches (ba/A setup 8.79589 with qa required from clka's
# rise, na1/Q 1.68788).
set inner {
  {{} na1/Q {clka's fall to clkb's rise} 0.68788 1.12107}
  {{} pb1/Q {clkb's rise to clka's fall} 0.65575 1.04276}
  {{} na2/Q {clka's fall to clkb's rise and to qa} 0.67854 1.13236}
  {{} ba/A {launched on clka's fall, required from its rise} 3.79589 6.19991}
  {{} ba/Y {launched on clka's fall, required from its rise} 3.79589 6.19991}
  {{} bb/A {clkb to clkb} 6.26314 1.65779}
  {-clock_fall ba/A {launched on clka's fall, required from its fall} 8.79589 1.19991}
  {-clock_fall na2/Q {clka's fall to clkb's rise and to qa} 0.67854 1.13236}
}
expect_cases "inside: " $inner
# An incremental update gives the figures of a full timing.
set_output_delay 1 -clock clka [get_ports qa]
full_timing
set_input_delay 2 -clock clka [get_ports d]
expect_incremental_equals_full "d 2 ns late"
# Also on the pins inside the paths: an output delay that moves, or moves to the clock's other
# edge (the entry of the edge it left must not stay behind the port: ba/A setup 6.79589 after the
# move), gives a full timing's slacks. The pins checked lie on the paths the edit changes; na2/Q
# has another end point, pb2/D, that the update does not check again: each analysis keeps its
# own references there (the setup update read those the hold analysis had left: na2/Q 0.8622
# against 0.6785).
set pins {}
foreach p {na1/Q pb1/Q na2/Q ba/A ba/Y bb/A} { lappend pins $top/$p }
set_output_delay 1 -clock clka [get_ports qa]
full_timing
expect_edit_equals_full {set_output_delay 2 -clock clka [get_ports qa]} $pins
expect_edit_equals_full {set_output_delay 1 -clock clka -clock_fall [get_ports qa]} $pins
# Buffers inserted on the paths, timed incrementally: the pins of each, which no run has timed,
# take the launch clocks of the data that reach them, and every pin has a full timing's slacks.
foreach from {na1/Q ba/Y pb2/Q} { expect_edit_equals_full "eco_insert_buffer BUFX2 -from $top/$from" $pins }
puts "two clocks, falling edges: ok"
