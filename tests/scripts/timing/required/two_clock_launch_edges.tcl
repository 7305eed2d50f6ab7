# Two clocks (clka 10 ns, clkb 8 ns); pins reached by data of several launch edges: g's output by
# clka's rise (pa, through b1) and its fall (na), captured by clkb at cz and at the output qz; h's
# output by clka's fall (na) and clkb (pb), captured by clkb at cy. Each launch clock and edge
# that reaches a pin keeps its own arrival and is paired with its own capture edge. The data of
# clka's two edges had one arrival, the worse of both, paired from the edge found back along it:
# cz/D setup 1.18602, hold 1.45769, qz setup 0.34564, hold 2.44995; those of clka's fall and
# clkb were paired from the rising edges: cy/D setup 1.42383.
# The expected slacks (ns) are OpenSTA 2.0.17's on the same netlist and constraints with
# propagated clocks: the worst slack through the pin (report_checks -through).
source tests/common/script_helpers.tcl
load_lib {{tests/data/osu/osu035_stdcells.lib}}
load_verilog tests/data/verilog/two_clock_launch_edges_osu035.v
create_clock -period 10 -name clka [get_ports clka]
create_clock -period 8 -name clkb [get_ports clkb]
set_input_delay 1 -clock clka [get_ports d]
set_input_delay 2 -clock clkb [get_ports e]
set_input_delay 1.5 -clock clkb [get_ports f]
set_output_delay 1 -clock clkb [get_ports qz]
set_output_delay 1 -clock clka [get_ports qy]
set top two_clock_launch_edges
#        pin    its paths                                              setup     hold
set cases {
  {b1/Y  {clka's rise to clkb at cz and at qz}                         0.34563  0.50669}
  {g/B   {clka's fall to clkb at cz and at qz, to cy}                 -0.51188  1.45769}
  {g/Y   {clka's rise and its fall to clkb at cz and at qz}           -0.51188  0.50669}
  {cz/D  {clka's rise and its fall to clkb}                            0.32851  0.50669}
  {o1/A  {clka's rise and its fall to qz}                             -0.51188  1.49895}
  {qz    {clka's rise and its fall to qz}                             -0.51188  1.49895}
  {h/A   {clka's fall to clkb at cy}                                   0.42383  1.33195}
  {h/B   {clkb to clkb at cy}                                          7.40393  0.26564}
  {h/Y   {clka's fall and clkb to clkb at cy}                          0.42383  0.26564}
  {cy/D  {clka's fall and clkb to clkb}                                0.42383  0.26564}
  {o2/A  {clkb to qy, required from clka}                              0.63115  1.24884}
}
full_timing
expect_pin_slack_cases $top $cases
# Edits timed incrementally, each after the one before: every pin has a full timing's slacks,
# and those are OpenSTA's on the edited constraints ({pin setup hold} of the pins that move).
# The output's check in a setup update reads the setup arrivals per launch clock, not those the
# hold timing wrote after them.
set pins {}
foreach c $cases { lappend pins $top/[lindex $c 0] }
set edits {
  {{set_output_delay 2 -clock clkb [get_ports qz]}
   {b1/Y -0.65437 0.50669 g/B -1.51188 1.45769 g/Y -1.51188 0.50669 o1/A -1.51188 2.49895 qz -1.51188 2.49895}}
  {{set_output_delay 1 -clock clka -clock_fall [get_ports qz]}
   {b1/Y 1.18602 0.50669 g/B 0.32851 1.44995 g/Y 0.32851 0.50669 o1/A 3.34564 1.44995 qz 3.34564 1.44995}}
  {{set_output_delay 0.5 -clock clka -clock_fall [get_ports qy]} {o2/A 0.13115 1.74884}}
  {{set_output_delay 1 -clock clkb [get_ports qz]}
   {b1/Y 0.34563 0.50669 g/B -0.51188 1.45769 g/Y -0.51188 0.50669 o1/A -0.51188 1.49895 qz -0.51188 1.49895}}
}
foreach e $edits {
  lassign $e edit moved
  expect_edit_equals_full $edit $pins
  foreach {pin setup hold} $moved {
    expect_near "$edit: $pin setup slack" [get_pin_slack $top/$pin -longest -min] $setup 0.001
    expect_near "$edit: $pin hold slack" [get_pin_slack $top/$pin -shortest -min] $hold 0.001
  }
}
# Netlist edits that take a launch clock away from a pin's fan-in, timed incrementally: h's
# inputs swapped, h/A then driven by clkb's pb alone, h/B by clka's na; swapped back, each again
# by its first launch clock. A pin keeps no launch clock its fan-in lost, so each has a full
# timing's slacks; those of the swapped netlist are OpenSTA's (the fixture with h's A and B
# exchanged, report_checks -through each pin).
set swap "eco_swap_component_pins $top/h/A $top/h/B"
expect_edit_equals_full $swap $pins
foreach {pin setup hold} {h/A 7.38715 0.26387 h/B 0.44012 1.33496 h/Y 0.44012 0.26387 cy/D 0.44012 0.26387} {
  expect_near "swapped h: $pin setup slack" [get_pin_slack $top/$pin -longest -min] $setup 0.001
  expect_near "swapped h: $pin hold slack" [get_pin_slack $top/$pin -shortest -min] $hold 0.001
}
expect_edit_equals_full $swap $pins
# A buffer inserted after a gate reached by several launch edges, timed incrementally: its pins,
# which no run has timed, take the launch clocks of the data that reach them, and every pin has
# a full timing's slacks.
foreach from {g/Y h/Y} { expect_edit_equals_full "eco_insert_buffer BUFX2 -from $top/$from" $pins }
# A top-level input with delays from two clocks, one of them given from clka's falling edge:
# each clock's data are launched on the edge its delay names (they were paired from clka's
# rising edge, pb/D setup -3.79297). f's arrival, 5.5 ns, is 5.5 ns after clkb's rising edge and
# 0.5 ns after clka's falling one; given from clka's rising edge again, 5.5 ns after that. Timed
# incrementally, each pin has a full timing's slacks, and pb/D OpenSTA's on
#   set_input_delay 5.5 -clock clkb [get_ports f]
#   set_input_delay 0.5 -clock clka -clock_fall -add_delay [get_ports f]   (then 5.5, rising)
# with report_checks -through pb/D.
set launchpins [concat $pins $top/pb/D $top/f]
foreach {edit setup hold} {
  {set_input_delay 4 -clock clka -clock_fall -add_delay [get_ports f]} 0.20703 1.57031
  {set_input_delay 0 -clock clka -add_delay [get_ports f]} -3.79297 5.57031
} {
  expect_edit_equals_full $edit $launchpins
  expect_near "$edit: pb/D setup slack" [get_pin_slack $top/pb/D -longest -min] $setup 0.001
  expect_near "$edit: pb/D hold slack" [get_pin_slack $top/pb/D -shortest -min] $hold 0.001
}
puts "two clocks, launch edges: ok"
