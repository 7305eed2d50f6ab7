# Two clocks (clka 10 ns, clkb 8 ns), each through a clock gate whose enable is data (ea on
# clka's falling edge, the input enb on clkb), the gated clocks also used as data at the outputs
# ga and gb. The clock network's timing stays from one run to the next: the pins it feeds outside
# it (ga, gb) got their launch clocks from the clock walk, which a second run does not repeat.
# They lost them at the second run's reset: no end point there, then a slack from the wrong
# clock edge (ga setup 8.7133, gb 6.2133). A second full timing gives the first one's slacks.
# OpenSTA 2.0.17 on the same netlist and constraints with propagated clocks (report_checks):
# gb setup 2.21327, hold 1.75860; ga setup 3.48532, hold 1.25893. ga's worst setup path comes
# through the gate's enable, launched on clka's falling edge: the data through a clock gate are
# timed with their own launch clock and edge, as with one clock (they were left out: 3.71327, the
# clock's own fall); gb's stays the clock's fall, not the enable's, launched by clkb's rise.
source tests/common/script_helpers.tcl
load_lib {{tests/data/osu/osu035_stdcells.lib}}
load_verilog tests/data/verilog/two_clock_gates_osu035.v
create_clock -period 10 -name clka [get_ports clka]
create_clock -period 8 -name clkb [get_ports clkb]
set_input_delay 1 -clock clka [get_ports {ena d}]
set_input_delay 2 -clock clkb [get_ports enb]
set_output_delay 1 -clock clka [get_ports {qa ga}]
set_output_delay 1.5 -clock clkb [get_ports {qb gb}]
set top two_clock_gates
full_timing
foreach side {-longest -shortest} { set first($side) [endpoint_slacks $side] }
#        pin  setup    hold
set cases {
  {gb  2.21327  1.75860}
  {ga  3.48532  1.25893}
}
foreach run {first second third} {
  if {$run ne "first"} {
    full_timing
    foreach side {-longest -shortest} {
      expect_equal "$run full timing $side against the first" [endpoint_slacks $side] $first($side)
    }
  }
  foreach c $cases {
    lassign $c pin setup hold
    expect_near "$run: $pin setup slack" [get_pin_slack $top/$pin -longest -min] $setup 0.001
    expect_near "$run: $pin hold slack" [get_pin_slack $top/$pin -shortest -min] $hold 0.001
  }
}
# An incremental update of either analysis gives a full timing's slacks, also at ra2/Q, whose
# other end point rb1/D the update does not check again (the setup update read the hold
# analysis' references there: ra2/Q setup 1.7016 against 1.6029).
set pins {}
foreach p {ra2/Q ba/A ba/Y ra2/D rb1/D qa ga gb} { lappend pins $top/$p }
expect_edit_equals_full {set_output_delay 2 -clock clka [get_ports qa]} $pins
expect_edit_equals_full {set_output_delay 0.5 -clock clkb [get_ports qb]} [concat $pins $top/bb/A $top/rb2/Q]
expect_edit_equals_full {set_output_delay 2 -clock clka [get_ports ga]} $pins
puts "two clocks, clock gates: ok"
