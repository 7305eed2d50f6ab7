# Two clocks (clka 10 ns, clkb 8 ns); the enable of a gate of clka's clock network is data of
# clka's falling edge and of clkb. The gated clock times ga (clka's rise, the clock's own path,
# for hold) and clocks ra1, whose data reach qa. The data's launch clocks stayed on the gate's
# output after the data were timed through it, so that the clock walk of the next run gave them
# to ra1 (qa hold 1.26699, launched by clkb); and at ga the clock's own arrival, from clka's
# rising edge, was written into the entry of the data of clka's falling edge (ga hold 1.11122).
# The expected slacks (ns) are OpenSTA 2.0.17's on the same netlist and constraints with
# propagated clocks, the worst through each pin (report_checks -through); a second full timing
# gives the first one's.
source tests/common/script_helpers.tcl
load_lib {{tests/data/osu/osu035_stdcells.lib}}
load_verilog tests/data/verilog/two_clock_gate_launch_edges_osu035.v
create_clock -period 10 -name clka [get_ports clka]
create_clock -period 8 -name clkb [get_ports clkb]
set_input_delay 1 -clock clka [get_ports {ena enb}]
set_input_delay 2 -clock clkb [get_ports d]
set_output_delay 1 -clock clkb [get_ports {qa ga}]
set top two_clock_gate_edges
#        pin    its paths                                              setup     hold
set cases {
  {ra1/D  {d, clkb to the gated clka}                                -0.13910  1.93330}
  {ba/Y   {ra1, clocked by the gated clka, to qa}                     0.47564  1.41467}
  {qa     {ra1, clocked by the gated clka, to qa}                     0.47564  1.41467}
  {bga/Y  {ea's falling-edge data (setup), clka's rise (hold) to ga} -0.65493  1.25891}
  {ga     {ea's falling-edge data (setup), clka's rise (hold) to ga} -0.65493  1.25891}
}
full_timing
expect_pin_slack_cases $top $cases
foreach side {-longest -shortest} { set first($side) [endpoint_slacks $side] }
full_timing
foreach side {-longest -shortest} {
  expect_equal "second full timing $side against the first" [endpoint_slacks $side] $first($side)
}
expect_pin_slack_cases $top $cases
# Edits timed incrementally: every pin has a full timing's slacks.
set pins {}
foreach c $cases { lappend pins $top/[lindex $c 0] }
foreach edit {
  {set_output_delay 2 -clock clkb [get_ports qa]}
  {set_output_delay 2 -clock clkb [get_ports ga]}
  {set_input_delay 1.5 -clock clkb [get_ports d]}
} { expect_edit_equals_full $edit $pins }
puts "two clocks, launch edges through a clock gate: ok"
