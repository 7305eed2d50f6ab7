# Two clocks (clka 10 ns, clkb 8 ns); the enable of a gate of clka's clock network is data of
# launch clocks or edges apart. The gated clock times ga (for hold the clock's own path) and
# clocks ra1, whose data reach qa.
# - two_clock_gate_launch_edges: the enable is data of clka's falling edge and of clkb. The data's
#   launch clocks stayed on the gate's output after the data were timed through it, so that the
#   clock walk of the next run gave them to ra1 (qa hold 1.26699, launched by clkb); and at ga
#   the clock's own arrival, from clka's rising edge, was written into the entry of the data of
#   clka's falling edge (ga hold 1.11122).
# - two_clock_gate_inverted_edges: the enable is data of both of clka's edges, the gate's clock
#   clka's inversion, whose own arrival at ga, from clka's falling edge, was written into the
#   entry of the data of clka's rising edge (ga hold 1.31351).
# The expected slacks (ns) are OpenSTA 2.0.17's on the same netlist and constraints with
# propagated clocks, the worst through each pin (report_checks -through); a second full timing
# gives the first one's, and edits timed incrementally a full timing's.
source tests/common/script_helpers.tcl
load_lib {{tests/data/osu/osu035_stdcells.lib}}
set designs {
  {two_clock_gate_edges tests/data/verilog/two_clock_gate_launch_edges_osu035.v {
    {ra1/D  {d, clkb to the gated clka}                                -0.13910  1.93330}
    {ba/Y   {ra1, clocked by the gated clka, to qa}                     0.47564  1.41467}
    {qa     {ra1, clocked by the gated clka, to qa}                     0.47564  1.41467}
    {bga/Y  {ea's falling-edge data (setup), clka's rise (hold) to ga} -0.65493  1.25891}
    {ga     {ea's falling-edge data (setup), clka's rise (hold) to ga} -0.65493  1.25891}
  }}
  {two_clock_gate_inverted_edges tests/data/verilog/two_clock_gate_inverted_edges_osu035.v {
    {ra1/D  {d, clkb to the gated inverted clka}                       -1.08449  2.87874}
    {ba/Y   {ra1, clocked by the gated inverted clka, to qa}           -0.57896  2.46928}
    {qa     {ra1, clocked by the gated inverted clka, to qa}           -0.57896  2.46928}
    {bga/Y  {ea's falling-edge data (setup), clka's fall (hold) to ga} -0.65479  1.34878}
    {ga     {ea's falling-edge data (setup), clka's fall (hold) to ga} -0.65479  1.34878}
  }}
}
foreach design $designs {
  lassign $design top netlist cases
  output_of clear_design_data
  load_verilog $netlist
  create_clock -period 10 -name clka [get_ports clka]
  create_clock -period 8 -name clkb [get_ports clkb]
  set_input_delay 1 -clock clka [get_ports {ena enb}]
  set_input_delay 2 -clock clkb [get_ports d]
  set_output_delay 1 -clock clkb [get_ports {qa ga}]
  full_timing
  expect_pin_slack_cases $top $cases
  foreach side {-longest -shortest} { set first($side) [endpoint_slacks $side] }
  full_timing
  foreach side {-longest -shortest} {
    expect_equal "$top: second full timing $side against the first" [endpoint_slacks $side] $first($side)
  }
  expect_pin_slack_cases $top $cases
  set pins {}
  foreach c $cases { lappend pins $top/[lindex $c 0] }
  foreach edit {
    {set_output_delay 2 -clock clkb [get_ports qa]}
    {set_output_delay 2 -clock clkb [get_ports ga]}
    {set_input_delay 1.5 -clock clkb [get_ports d]}
  } { expect_edit_equals_full $edit $pins }
}
puts "two clocks, launch edges through a clock gate: ok"
